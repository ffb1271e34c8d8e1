/*
 * Turns settings-file and dialog text into values: blank trimming, the threshold kept from what a
 * person types, and colour fields parsed as whole numbers. A colour field must be exactly one
 * decimal number, possibly with fraction or exponent; it is parsed as a double and rounded to the
 * nearest 32-bit integer, and ColorField falls back to a given colour when that fails.
 */
#include "SettingsValues.h"

#include <charconv>
#include <cmath>
#include <string>

namespace halvik {

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString TypedThreshold(QStringView typed)
{
    QString kept;
    for (QChar c : typed) {
        // A comma becomes a decimal point and every character but digits and points is dropped,
        // e.g. "1,5 cps" gives "1.5".
        if (c == u',')
            kept += u'.';
        else if ((c >= u'0' && c <= u'9') || c == u'.')
            kept += c;
    }
    return kept;
}

QString TrimBlanks(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only spaces and tabs are trimmed; other whitespace stays in the text.
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first).toString();
}

std::optional<std::int32_t> ColorFieldValue(QStringView field)
{
    const QString text = TrimBlanks(field);
    // The whole text must be the number: [sign] digits [. digits] [E [sign] digits],
    // with at least one digit in the mantissa.
    qsizetype i = 0;
    const qsizetype n = text.size();
    std::string number;
    // A plus sign is dropped because std::from_chars does not accept a leading plus.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    bool digits = false;
    for (; i < n && IsDigit(text[i]); ++i, digits = true)
        number += char(text[i].unicode());
    if (i < n && text[i] == u'.') {
        number += '.';
        for (++i; i < n && IsDigit(text[i]); ++i, digits = true)
            number += char(text[i].unicode());
    }
    // A sign or point with no digit fails, e.g. "-."; ".5" and "5." pass.
    if (!digits)
        return std::nullopt;
    // The marker is written as 'e' for from_chars; an E with no digits after it fails the whole
    // field.
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        number += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            number += char(text[i++].unicode());
        bool exponentDigits = false;
        for (; i < n && IsDigit(text[i]); ++i, exponentDigits = true)
            number += char(text[i].unicode());
        if (!exponentDigits)
            return std::nullopt;
    }
    // Anything left after the number fails the field, e.g. "12px".
    if (i != n)
        return std::nullopt;

    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size())
        return std::nullopt; // out of a double's range: far out of 32 bits too
    // The default rounding mode is to nearest, ties to even.
    const double whole = std::nearbyint(value);
    // A value rounded beyond the int32 range, e.g. 2147483648, fails here instead of reaching the
    // cast.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

ChartColor ColorField(QStringView field, ChartColor kept)
{
    const std::optional<std::int32_t> value = ColorFieldValue(field);
    return value ? ChartColor(*value) : kept;
}

Rgb SplitColor(QStringView field)
{
    return ColorField(field).Components();
}

} // namespace halvik
