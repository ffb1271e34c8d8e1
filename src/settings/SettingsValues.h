#pragma once

#include "common/ColorValue.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace halvik {

// How the readers of the settings file interpret its fields. Comparisons
// with the expected words are exact and case-sensitive, after trimming.

// What the threshold box keeps of a typed or pasted text: digits and the
// decimal point, a comma taken as the point (a comma typed under a German
// locale must not turn 1,2 into 12), everything else dropped.
[[nodiscard]] QString TypedThreshold(QStringView typed);

// The text without blanks (spaces and tabs) at either end.
[[nodiscard]] QString TrimBlanks(QStringView text);

// A colour field as a whole number: the field, blanks at either end allowed,
// must be one decimal number (sign, digits, an optional fraction and
// exponent), rounded half to even, that fits a 32-bit signed integer.
// nullopt otherwise, an empty field included.
[[nodiscard]] std::optional<std::int32_t> ColorFieldValue(QStringView field);

// The colour of a colour field: the low 24 bits of its number (a negative
// number counts in two's complement, so -1 is white); `kept` when the field
// is not such a number.
[[nodiscard]] ChartColor ColorField(QStringView field, ChartColor kept = ChartColor::Keep());

// The red, green and blue of a colour field; -1, -1, -1 when the field is not
// a number. The chart leaves a colour as it was when given -1.
[[nodiscard]] Rgb SplitColor(QStringView field);

} // namespace halvik
