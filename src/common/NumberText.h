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
// The value is first rounded half to even at `decimals`.
[[nodiscard]] QString NumberText(double value, int decimals);

// Decimal text of an integer, no separators.
[[nodiscard]] QString IntegerText(std::int64_t value);

// The numeric value of a text: its longest leading part that forms a decimal
// number (optional blanks, optional sign, digits with at most one ".", an
// optional exponent), 0 when the text does not begin with one. "12abc" is 12,
// "abc" is 0, "1,5" is 1: the comma is never a decimal separator.
[[nodiscard]] double NumericValue(QStringView text);

} // namespace halvik
