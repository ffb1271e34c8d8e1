#include "NumberText.h"

#include <array>
#include <charconv>
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

namespace halvik {

namespace {

constexpr std::array<double, 16> kPowersOfTen{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

double PowerOfTen(int decimals)
{
    return decimals >= 0 && decimals < int(kPowersOfTen.size()) ? kPowersOfTen[std::size_t(decimals)]
                                                                 : std::pow(10.0, decimals);
}

// nearbyint honours the current rounding mode; the default is to nearest,
// ties to even, which is the rounding every number text uses.
double NearestEven(double x)
{
    return std::nearbyint(x);
}

} // namespace

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = PowerOfTen(decimals);
    const double scaled = value * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e15)
        return value; // already beyond the precision asked for
    return NearestEven(scaled) / scale;
}

QString IntegerText(std::int64_t value)
{
    return QString::number(static_cast<qlonglong>(value));
}

QString NumberText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (decimals < 0)
        decimals = 0;
    const double scale = PowerOfTen(decimals);
    const double scaled = NearestEven(value * scale);
    if (std::isfinite(scaled) && std::fabs(scaled) < 9.0e15) {
        // Exact: the digits of the scaled integer with the point put back in.
        auto units = static_cast<std::int64_t>(scaled);
        const bool negative = units < 0;
        std::string digits = std::to_string(negative ? -units : units);
        if (int(digits.size()) <= decimals)
            digits.insert(0, std::size_t(decimals + 1 - int(digits.size())), '0');
        std::string whole = digits.substr(0, digits.size() - std::size_t(decimals));
        std::string fraction = digits.substr(digits.size() - std::size_t(decimals));
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        std::string text = whole;
        if (!fraction.empty())
            text += '.' + fraction;
        if (negative && text != "0")
            text.insert(0, 1, '-');
        return QString::fromStdString(text);
    }
    // Beyond 2^53 every double is whole: plain fixed digits, no exponent.
    std::array<char, 400> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::fixed, 0);
    if (ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer.data(), int(end - buffer.data()));
}

double NumericValue(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string number;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number += char(text[i++].unicode());
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            number += char(c.unicode());
            digits = true;
        } else if (c == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    // An exponent counts only when digits follow it ("2E3" is 2000, "2E" is 2).
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exponent += char(text[j++].unicode());
        const qsizetype firstDigit = j;
        while (j < n && text[j] >= u'0' && text[j] <= u'9')
            exponent += char(text[j++].unicode());
        if (j > firstDigit)
            number += exponent;
    }
    const char* first = number.data();
    if (*first == '+')
        ++first;
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range)
        return number.front() == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    if (ec != std::errc())
        return 0.0;
    (void)ptr;
    return value;
}

} // namespace halvik
