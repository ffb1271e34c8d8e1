/*
 * Works out where each part of one chart drawing goes for a given size, style and pair of value
 * ranges. Compute eats into the widget from the edges inward: the title at the top, each value
 * axis's title and widest tick label at the sides, then the category labels and title at the
 * bottom; what remains is the plot. In 3-D it gives up a strip at the top and right for the back
 * wall. The mapping methods then turn rows and values into pixels on that result.
 */
#include "ChartLayout.h"

#include "ChartStyle.h"
#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvik {

namespace {

// How far beyond the plot a value may be placed before it is pinned; the
// plot is clipped anyway, this only keeps huge values off the raster engine.
constexpr double kReach = 10.0;

// Keeps vertical grid lines apart from the ten value lines' mesh.
constexpr double kGridGap = 45.0;

double WidestLabel(const QFontMetricsF& metrics, const QVector<ChartScale::Tick>& ticks)
{
    // Zero for an axis with no ticks, so its side keeps only the gap and tick length.
    double width = 0.0;
    for (const auto& tick : ticks)
        width = std::max(width, metrics.horizontalAdvance(tick.text));
    return width;
}

} // namespace

ChartLayout ChartLayout::Compute(QSize size, const ChartStyle& style, const QFont& labelFont, bool threeD, int rows,
                                 ChartScale::Range primary, ChartScale::Range secondary)
{
    ChartLayout layout;
    layout.primary = primary;
    layout.secondary = secondary;
    layout.labelFont = labelFont;
    layout.rows = rows;
    layout.primaryTicks = ChartScale::Ticks(primary, style.primary.divisions, style.primary.automatic);
    layout.secondaryTicks = ChartScale::Ticks(secondary, style.secondary.divisions, style.secondary.automatic);

    const QFontMetricsF labels(labelFont);
    const double width = size.width();
    const double height = size.height();
    double top = kPad;
    if (!style.title.isEmpty()) {
        const double titleHeight = QFontMetricsF(style.titleFont).height();
        layout.titleRect = QRectF(kPad, top, width - 2 * kPad, titleHeight);
        top += titleHeight + 4.0;
    }
    // Half a label height, so the top tick label, centred on the top grid line, is not cut off.
    top += labels.height() / 2; // the top tick label is centred on the top line

    double left = kPad;
    if (style.primary.TitleShown()) {
        const double titleHeight = QFontMetricsF(style.primary.titleFont).height();
        layout.primaryTitleX = left + titleHeight / 2;
        left += titleHeight + 4.0;
    }
    left += WidestLabel(labels, layout.primaryTicks) + kLabelGap + kTick;

    double right = width - kPad;
    if (style.secondary.TitleShown()) {
        const double titleHeight = QFontMetricsF(style.secondary.titleFont).height();
        layout.secondaryTitleX = right - titleHeight / 2;
        right -= titleHeight + 4.0;
    }
    right -= WidestLabel(labels, layout.secondaryTicks) + kLabelGap + kTick;

    double bottom = height - kPad;
    if (style.category.TitleShown()) {
        const double titleHeight = QFontMetricsF(style.category.titleFont).height();
        bottom -= titleHeight;
        layout.categoryTitleTop = bottom;
        bottom -= 2.0;
    }
    bottom -= labels.height();
    layout.categoryLabelTop = bottom;
    bottom -= kTick + 1.0;

    QRectF area(QPointF(left, top), QPointF(right, bottom));
    // The plot stays empty and drawable false, so RowAt gives 0 and only the title (its rect
    // already set) is drawn.
    if (area.width() < 8.0 || area.height() < 8.0)
        return layout; // too small to hold a plot; only the title is drawn

    if (threeD) {
        // For example, an area 500 wide gives dx = 20 and dy = min(15, height / 4); one 100 wide
        // gives 4, raised to 6.
        const double dx = std::clamp(area.width() * 0.04, 6.0, 22.0);
        const double dy = std::min(dx * 0.75, area.height() / 4);
        layout.depth = QPointF(dx, -dy);
        area.adjust(0.0, dy, -dx, 0.0);
    }
    layout.plot = area;
    layout.drawable = area.width() >= 4.0 && area.height() >= 4.0;

    // At least one division, so a zero or negative count cannot divide by zero.
    const double tickSpacing = layout.plot.height() / std::max(style.primary.divisions, 1);
    layout.valueLabelEvery = ChartScale::ValueLabelEvery(tickSpacing, labels.height());

    if (rows > 0) {
        layout.slot = layout.plot.width() / rows;
        // The room for a label is the last row's number, the one with the most digits, plus 8
        // pixels.
        const double room = labels.horizontalAdvance(IntegerText(rows)) + 8.0;
        layout.labelEvery = ChartScale::CategoryLabelEvery(rows, layout.slot, room);
        layout.gridEvery = ChartScale::GridEvery(layout.labelEvery, layout.slot, rows, kGridGap);
    }

    double lastRight = -1e9;
    for (int row = 1; row <= rows; ++row) {
        if (!ChartScale::CategoryRowLabelled(row, layout.labelEvery))
            continue;
        // On a pixel centre, where the category tick mark will be drawn.
        const double x = std::floor(layout.X(row)) + 0.5;
        QString text = IntegerText(row);
        const double textWidth = labels.horizontalAdvance(text);
        const QRectF box(x - textWidth / 2 - 2, layout.categoryLabelTop, textWidth + 4, labels.height());
        // A label starting within 4 pixels of the last one kept is dropped.
        if (box.left() < lastRight + 4)
            continue; // a wide label next to row 1
        lastRight = box.right();
        layout.categoryLabels.append({x, box, std::move(text)});
    }
    return layout;
}

int ChartLayout::RowAt(double x) const
{
    // Outside the half-open span from the plot's left to its right edge, or with no slots, no row
    // is hit.
    if (!drawable || rows <= 0 || slot <= 0.0 || x < plot.left() || x >= plot.right())
        return 0;
    // For example, with the plot's left at 50 and a slot of 10, x = 75 gives int(2.5) + 1 = row 3;
    // the clamp holds rounding at the right edge to the last row.
    return std::clamp(int((x - plot.left()) / slot) + 1, 1, rows);
}

double ChartLayout::Y(const ChartScale::Range& range, double value) const
{
    const double span = range.maximum - range.minimum;
    double fraction = 0.0;
    // With a zero or infinite span a value above the minimum goes past the top, one below it past
    // the bottom, and the minimum itself sits on the bottom.
    if (!std::isfinite(span) || span == 0.0)
        fraction = value > range.minimum ? 1.0 + kReach : (value < range.minimum ? -kReach : 0.0);
    else
        fraction = (value - range.minimum) / span;
    // A NaN value, or infinity over infinity, sits on the bottom.
    if (std::isnan(fraction))
        fraction = 0.0;
    fraction = std::clamp(fraction, -kReach, 1.0 + kReach);
    // For example, range 0..100, value 25, plot bottom 300 and height 200 gives 300 − 0.25 × 200 =
    // 250.
    return plot.bottom() - fraction * plot.height();
}

double ChartLayout::Baseline(const ChartScale::Range& range) const
{
    // When zero lies outside the range, as for 10..100, bars start at the nearer end, here the
    // bottom.
    return std::clamp(Y(range, 0.0), plot.top(), plot.bottom());
}

QPainterPath ChartLayout::Hull() const
{
    const QRectF& p = plot;
    const QPointF d = depth;
    QPainterPath hull;
    // Six corners, from the front bottom left up to the back wall's top and down to the front
    // bottom right, each pushed a pixel outward.
    hull.addPolygon(QPolygonF{p.bottomLeft() + QPointF(-1, 1), p.topLeft() + QPointF(-1, -1),
                              p.topLeft() + d + QPointF(-1, -1), p.topRight() + d + QPointF(1, -1),
                              p.bottomRight() + d + QPointF(1, 0), p.bottomRight() + QPointF(1, 1)});
    hull.closeSubpath();
    return hull;
}

} // namespace halvik
