#pragma once

#include "ChartScale.h"

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QVector>

namespace halvik {

struct ChartStyle;

// Where everything of one drawing goes: the title, the plot (its front face
// in the 3-D types), the axis labels and titles, and how the rows and values
// map to pixels.
class ChartLayout {
public:
    static constexpr double kPad = 6.0;      // around the whole chart
    static constexpr double kTick = 4.0;     // length of a tick mark
    static constexpr double kLabelGap = 3.0; // between a tick mark and its label

    // `labelFont` is the font of the tick labels; `primary` and `secondary`
    // are the value ranges as the axes hold them now.
    [[nodiscard]] static ChartLayout Compute(QSize size, const ChartStyle& style, const QFont& labelFont, bool threeD,
                                             int rows, ChartScale::Range primary, ChartScale::Range secondary);

    bool drawable = false; // false when the chart is too small for a plot: only the title is drawn
    QRectF titleRect;
    QRectF plot;   // front face of the plot
    QPointF depth; // offset of the back wall: right and up; zero in 2-D
    ChartScale::Range primary;
    ChartScale::Range secondary;
    QVector<ChartScale::Tick> primaryTicks;
    QVector<ChartScale::Tick> secondaryTicks;
    double primaryTitleX = 0.0; // centre line of the vertical titles
    double secondaryTitleX = 0.0;
    double categoryLabelTop = 0.0;
    double categoryTitleTop = 0.0;
    QFont labelFont;
    int rows = 0;
    double slot = 0.0; // width of one row
    int labelEvery = 1;
    int gridEvery = 1;       // rows between vertical grid lines, a multiple of labelEvery
    int valueLabelEvery = 1; // value ticks between labels on a short plot

    // A labelled row of the category axis: its tick mark on the pixel
    // centre `x`, its label in `box`.
    struct CategoryLabel {
        double x = 0.0;
        QRectF box;
        QString text;
    };
    QVector<CategoryLabel> categoryLabels;

    [[nodiscard]] bool ThreeD() const { return depth != QPointF(); }
    // Centre of a row's slot.
    [[nodiscard]] double X(int row) const { return plot.left() + (row - 0.5) * slot; }
    // The edge between a row's slot and the next one's.
    [[nodiscard]] double Boundary(int afterRow) const { return plot.left() + afterRow * slot; }
    // The slots of rows first..last: on the front face in 2-D, on the back
    // wall in 3-D (behind the series, which stands between the two).
    [[nodiscard]] QRectF ShadedRect(int first, int last) const
    {
        return QRectF(QPointF(Boundary(first - 1), plot.top()), QPointF(Boundary(last), plot.bottom())).translated(depth);
    }
    // The row whose slot holds `x`; 0 outside the plot.
    [[nodiscard]] int RowAt(double x) const;
    // Height of a value on the front face; pinned a few plot heights beyond
    // the ends of the axis.
    [[nodiscard]] double Y(const ChartScale::Range& range, double value) const;
    // Where bars start: zero, or the end of the axis nearest to it.
    [[nodiscard]] double Baseline(const ChartScale::Range& range) const;
    // The outline of the 3-D box seen from the front, a pixel wider all round.
    [[nodiscard]] QPainterPath Hull() const;
};

} // namespace halvik
