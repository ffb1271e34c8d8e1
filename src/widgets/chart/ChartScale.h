#pragma once

#include <QString>
#include <QVector>

namespace halvik {

// The arithmetic of the chart's axes, kept apart from the widget so it can be
// checked without drawing anything.
namespace ChartScale {

// The span of a value axis, bottom to top. A fixed axis may have equal ends.
struct Range {
    double minimum = 0.0;
    double maximum = 1.0;

    friend bool operator==(const Range&, const Range&) = default;
};

// One mark on a value axis: where it sits and what its label reads.
struct Tick {
    double value = 0.0;
    QString text;
};

// The smallest "round" number of the form 1, 2, 2.5 or 5 times a power of
// ten that is not below `value` (0.3 -> 0.5, 7 -> 10, 100 -> 100,
// 101 -> 200). Values that are not positive and finite come back as they
// are: there is no round number for them.
[[nodiscard]] double NiceCeiling(double value);

// Decimals that show every label of an axis whose labels are `step`
// apart (0.25 -> labels like "0.75"); the label text drops trailing zeros.
[[nodiscard]] int LabelDecimals(double step);

// Label text of one tick: plain decimal, "." whatever the locale.
[[nodiscard]] QString LabelText(double value, int decimals);

// The marks of a value axis, bottom to top. Normally the span split in
// `divisions` equal steps, both ends marked. An automatic axis that reaches
// below zero has round ends whose span is not round when split, so it is
// marked in round steps counted from zero instead, and its ends need not
// carry a mark. Equal ends (or a span beyond a double) carry one mark.
[[nodiscard]] QVector<Tick> Ticks(Range range, int divisions, bool automatic);

// Rows between category labels: 1, 2, 5, 10, 20, 50, ... whichever first
// gives each label `room` pixels when a row is `slot` pixels wide; the
// largest step tried when none does.
[[nodiscard]] int CategoryLabelEvery(int rows, double slot, double room);

// Whether a row carries a category label when labels are `every` rows
// apart. Row 1 does too once labels are 5 or more rows apart ("1 5 10 ...");
// closer, it would crowd the first multiple.
[[nodiscard]] bool CategoryRowLabelled(int row, int every);

// Rows between vertical grid lines: the label step, doubled until the lines
// are at least `minimumGap` pixels apart (or one line spans all rows).
// Lines as close as the labels make a dense mesh with the value lines.
[[nodiscard]] int GridEvery(int labelEvery, double slot, int rows, double minimumGap);

// Value ticks between labels: 1, 2, 5 or 10, the first that leaves
// `labelHeight` between two labels on ticks `tickSpacing` apart. Every tick
// keeps its grid line; only its label is dropped.
[[nodiscard]] int ValueLabelEvery(double tickSpacing, double labelHeight);

} // namespace ChartScale

} // namespace halvik
