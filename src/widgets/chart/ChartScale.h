#pragma once

#include <QString>

namespace halvik {

// The arithmetic of a value axis, kept apart from the widget so it can be
// checked without drawing anything.
class ChartScale {
public:
    // The smallest "round" number of the form 1, 2, 2.5 or 5 times a power of
    // ten that is not below `value` (0.3 -> 0.5, 7 -> 10, 100 -> 100,
    // 101 -> 200). Values that are not positive and finite come back as they
    // are: there is no round number for them.
    [[nodiscard]] static double NiceCeiling(double value);

    // Decimals that show every label of an axis whose labels are `step`
    // apart (0.25 -> labels like "0.75"); the label text drops trailing zeros.
    [[nodiscard]] static int LabelDecimals(double step);

    // Label text of one tick: plain decimal, "." whatever the locale.
    [[nodiscard]] static QString LabelText(double value, int decimals);
};

} // namespace halvik
