#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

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
