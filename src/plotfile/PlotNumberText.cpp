#include "PlotNumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace halvik {

std::string PlotNumberText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return "0";

    // 15 significant digits, rounded from the exact binary value: d.dddddddddddddde±x
    std::array<char, 40> scientific{};
    const auto [end, ec] = std::to_chars(scientific.data(), scientific.data() + scientific.size(),
                                         value, std::chars_format::scientific, 14);
    if (ec != std::errc())
        return "0";

    std::string digits;
    const char* p = scientific.data();
    const bool negative = *p == '-';
    p += negative;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    int exponent = 0;
    if (p < end) {
        const char* first = p + 1;
        first += *first == '+'; // from_chars takes no plus sign
        std::from_chars(first, static_cast<const char*>(end), exponent);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // The digits read as 0.ddd x 10^(point): point is the number of whole digits.
    const int point = exponent + 1;
    const int count = int(digits.size());
    std::string text;
    if (negative)
        text += '-';
    if (point <= 0) {
        text += '.';
        text.append(std::size_t(-point), '0');
        text += digits;
    } else if (point >= count) {
        text += digits;
        text.append(std::size_t(point - count), '0');
    } else {
        text.append(digits, 0, std::size_t(point));
        text += '.';
        text.append(digits, std::size_t(point));
    }
    return text;
}

} // namespace halvik
