#include "NumberText.h"

#include "FieldValue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace halvik {

namespace {

constexpr std::array<double, 16> kPowersOfTen{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A double holds 17 significant digits; past them its exact binary
// expansion shows, up to these.
constexpr int kMostSignificantDigits = 40;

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

// "-whole.fraction" with the fraction's trailing zeros dropped, the point only
// before a fraction, and no sign on zero.
std::string JoinNumber(bool negative, const std::string& whole, std::string fraction)
{
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string text = whole;
    if (!fraction.empty())
        text += '.' + fraction;
    if (negative && text.find_first_not_of("0.") != std::string::npos)
        text.insert(0, 1, '-');
    return text;
}

// The text of a value whose digits at `decimals` run past the 15 to 17
// significant digits a double holds, or whose scaling overflowed. Its exact
// binary expansion would show noise there ("0.10000000000000001" for 0.1), so
// the text starts from the shortest fixed text that reads back as the same
// double and rounds that half to even at `decimals`. A whole value fills its
// places with its exact digits, as the shortest fixed text has no fewer.
std::string WideNumberText(double value, int decimals)
{
    // The longest shortest-form text is the smallest subnormal: "-0." and 324 digits.
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed);
    if (ec != std::errc())
        return "0";
    const std::string_view text(buffer.data(), std::size_t(end - buffer.data()));
    const bool negative = text.front() == '-';
    const std::string_view magnitude = text.substr(negative ? 1 : 0);
    const std::size_t point = magnitude.find('.');
    std::string whole(magnitude.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view() : magnitude.substr(point + 1));

    if (fraction.size() > std::size_t(decimals)) {
        const std::string_view dropped = std::string_view(fraction).substr(std::size_t(decimals));
        const char last = decimals > 0 ? fraction[std::size_t(decimals) - 1] : whole.back();
        const bool beyondHalf = dropped.find_first_not_of('0', 1) != std::string_view::npos;
        const bool up = dropped.front() > '5' ||
                        (dropped.front() == '5' && (beyondHalf || (last - '0') % 2 == 1));
        fraction.resize(std::size_t(decimals));
        if (up) {
            std::string digits = whole + fraction;
            auto i = digits.size();
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0)
                digits.insert(0, 1, '1');
            else
                ++digits[i - 1];
            whole = digits.substr(0, digits.size() - fraction.size());
            fraction = digits.substr(whole.size());
        }
    }
    return JoinNumber(negative, whole, fraction);
}

// NumberText's digits.
std::string DecimalText(double value, int decimals)
{
    if (!std::isfinite(value))
        return "0";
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
        return JoinNumber(negative, whole, fraction);
    }
    return WideNumberText(value, decimals);
}

// The decimals at which the `digits`-th significant digit of value stands,
// at least none.
int SignificantDecimals(double value, int digits)
{
    if (value == 0 || !std::isfinite(value))
        return 0;
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    return std::clamp(digits - 1 - magnitude, 0, 400);
}

// `digits` significant digits rounded from the exact binary value.
std::string ExactSignificantText(double value, int digits)
{
    if (!std::isfinite(value) || value == 0)
        return "0";

    // d.ddd…e±x, correctly rounded from the exact value.
    std::array<char, kMostSignificantDigits + 16> scientific{};
    const auto [end, ec] = std::to_chars(scientific.data(), scientific.data() + scientific.size(), value,
                                         std::chars_format::scientific, digits - 1);
    if (ec != std::errc())
        return "0";

    std::string significant;
    const char* p = scientific.data();
    const bool negative = *p == '-';
    p += negative;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            significant += *p;
    int exponent = 0;
    if (p < end) {
        const char* first = p + 1;
        first += *first == '+'; // from_chars takes no plus sign
        std::from_chars(first, static_cast<const char*>(end), exponent);
    }
    while (significant.size() > 1 && significant.back() == '0')
        significant.pop_back();

    // The digits read as 0.ddd x 10^point: point is the number of whole digits.
    const int point = exponent + 1;
    const int count = int(significant.size());
    std::string text;
    if (negative)
        text += '-';
    if (point <= 0) {
        text += "0.";
        text.append(std::size_t(-point), '0');
        text += significant;
    } else if (point >= count) {
        text += significant;
        text.append(std::size_t(point - count), '0');
    } else {
        text.append(significant, 0, std::size_t(point));
        text += '.';
        text.append(significant, std::size_t(point));
    }
    return text;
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
    return QString::fromStdString(DecimalText(value, decimals));
}

std::string SignificantText(double value, int digits, SignificantRounding rounding, LeadingZero zero)
{
    digits = std::clamp(digits, 1, kMostSignificantDigits);
    std::string text = rounding == SignificantRounding::Exact ? ExactSignificantText(value, digits)
                                                              : DecimalText(value, SignificantDecimals(value, digits));
    if (zero == LeadingZero::Dropped) {
        const std::size_t sign = text.starts_with('-') ? 1 : 0;
        if (text.compare(sign, 2, "0.") == 0)
            text.erase(sign, 1);
    }
    return text;
}

double NumericValue(QStringView text)
{
    FieldValue value;
    for (const QChar c : text) {
        // Only ASCII characters can be part of a number. Anything else ends
        // it, and must not be narrowed into one ("\u0131" would become '1').
        if (c.unicode() > 0x7F || !value.Feed(char(c.unicode())))
            break;
    }
    return value.Value();
}

} // namespace halvik
