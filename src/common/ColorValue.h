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

// One colour of the settings on its way from the file to a chart or a colour
// button: a colour (the low 24 bits of a colour value), or Keep, which leaves
// the colour where it lands as it was. A colour line that is not a number
// gives Keep.
class ChartColor {
public:
    constexpr ChartColor() = default; // black
    constexpr explicit ChartColor(std::int32_t colorValue)
        : m_value(colorValue & 0xFFFFFF)
    {
    }
    [[nodiscard]] static constexpr ChartColor FromRgb(int red, int green, int blue)
    {
        return ChartColor(ColorValue(red, green, blue));
    }
    [[nodiscard]] static constexpr ChartColor Keep()
    {
        ChartColor keep;
        keep.m_value = kKeep;
        return keep;
    }

    [[nodiscard]] constexpr bool IsKeep() const { return m_value == kKeep; }
    // The colour value, 0 to 16777215; -1 for Keep.
    [[nodiscard]] constexpr std::int32_t Value() const { return m_value; }
    // Red, green and blue, 0 to 255 each; -1 in all three for Keep, which a
    // chart takes as "leave the colour as it is".
    [[nodiscard]] constexpr Rgb Components() const
    {
        return IsKeep() ? Rgb{-1, -1, -1} : SplitColor(m_value);
    }

    friend constexpr bool operator==(ChartColor, ChartColor) = default;

private:
    static constexpr std::int32_t kKeep = -1;
    std::int32_t m_value = 0;
};

} // namespace halvik
