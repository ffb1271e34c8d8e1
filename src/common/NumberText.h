#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>

namespace halvik {

// Rounds to the given number of decimals, a half going to the even digit
// (0.0125 -> 0.012, 0.0135 -> 0.014 when the double holds the half exactly).
[[nodiscard]] double RoundHalfEven(double value, int decimals);

// Plain decimal text: "." as separator whatever the locale, no thousands
// separators, no trailing zeros, no exponent ("15.028", "0.052", "104", "0").
// The value is first rounded half to even at `decimals`. Where `decimals` asks
// for more digits than a double holds, the text keeps the digits that the
// double does hold ("12345678.5" at 9 decimals stays "12345678.5").
[[nodiscard]] QString NumberText(double value, int decimals);

// How SignificantText rounds a value to its significant digits.
enum class SignificantRounding {
    // From the double's exact binary value to the nearest, half to even on an
    // exact half; whole digits past the last significant one are written as
    // zeros (123456789012345678 at 15 digits: "123456789012346000").
    Exact,
    // NumberText at the decimal place of the last significant digit (from
    // log10 of the value), never left of the point, so a whole value keeps
    // every digit ("123456789012345680"). NumberText rounds the value scaled
    // by a power of ten, so a half-way digit beyond the 15th may go the other
    // way than Exact takes it (62.551623242103851: "62.5516232421038").
    AtDecimals,
};

// Whether a magnitude below 1 has its zero before the point: "0.052", or
// ".052" as a plot file writes it.
enum class LeadingZero { Kept, Dropped };

// Plain decimal text of `value` to `digits` significant digits (1 to 40; a
// double holds 17): "." as separator whatever the locale, no exponent, no
// trailing zeros, a whole number without a point, no sign on zero. A value
// that is not finite is "0". Bytes, as files and messages take them.
[[nodiscard]] std::string SignificantText(double value, int digits,
                                          SignificantRounding rounding = SignificantRounding::Exact,
                                          LeadingZero zero = LeadingZero::Kept);

// Decimal text of an integer, no separators.
[[nodiscard]] QString IntegerText(std::int64_t value);

// The numeric value of a text, by the same rule as a field of a plot file (see
// FieldValue): its longest leading part that forms a number, 0 when the text
// does not begin with one. Blanks, tabs and line feeds anywhere are passed over
// ("1 000" is 1000); "." is the only decimal separator ("1,5" is 1); the
// exponent is introduced by E or D ("1.5D3" is 1500); "&H" and "&O" start a
// hexadecimal or octal integer ("&HFF" is 255). "12abc" is 12, "abc" is 0; too
// large is the largest double of its sign, too small ("1e-400") is 0.
[[nodiscard]] double NumericValue(QStringView text);

} // namespace halvik
