#pragma once

#include <cstdint>

namespace halvik {

// A 24-bit RGB colour kept in one 32-bit signed integer: red in bits 0-7,
// green in bits 8-15, blue in bits 16-23 (so 11382189 is R 173, G 173, B 173).
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

[[nodiscard]] constexpr std::int32_t ColorValue(int red, int green, int blue)
{
    return std::int32_t((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

[[nodiscard]] constexpr Rgb SplitColor(std::int32_t value)
{
    return Rgb{value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF};
}

} // namespace halvik
