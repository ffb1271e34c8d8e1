#include "ChartPainter.h"

#include "ChartData.h"
#include "ChartLayout.h"
#include "ChartStyle.h"
#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace halvik {

namespace {

using Tick = ChartScale::Tick;
using AxisSettings = ChartStyle::AxisSettings;

// Lines one pixel wide stay crisp when they run through pixel centres.
double Crisp(double coordinate)
{
    return std::floor(coordinate) + 0.5;
}

void PaintWalls(QPainter& painter, const ChartLayout& layout, const ChartStyle& style)
{
    const QRectF& p = layout.plot;
    painter.save();
    painter.setPen(Qt::NoPen);
    if (!layout.ThreeD()) {
        if (style.backdropFill)
            painter.fillRect(p, ChartStyle::Blend(style.backdropColor, Qt::white, 0.55));
        painter.restore();
        return;
    }
    const QPointF d = layout.depth;
    const QPolygonF back{p.topLeft() + d, p.topRight() + d, p.bottomRight() + d, p.bottomLeft() + d};
    const QPolygonF side{p.topLeft(), p.topLeft() + d, p.bottomLeft() + d, p.bottomLeft()};
    const QPolygonF floor{p.bottomLeft(), p.bottomLeft() + d, p.bottomRight() + d, p.bottomRight()};
    if (style.backdropFill) {
        painter.setBrush(ChartStyle::Blend(style.backdropColor, Qt::white, 0.55));
        painter.drawPolygon(back);
        painter.setBrush(ChartStyle::Blend(style.backdropColor, Qt::white, 0.3));
        painter.drawPolygon(side);
        painter.setBrush(ChartStyle::Blend(style.backdropColor, Qt::black, 0.12));
        painter.drawPolygon(floor);
    }
    // The edges of the box that no axis line draws.
    QColor edge = style.primary.lineColor;
    edge.setAlpha(90);
    painter.setPen(QPen(edge, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(p.topLeft(), p.topLeft() + d);
    painter.drawLine(p.topLeft() + d, p.topRight() + d);
    painter.drawLine(p.topLeft() + d, p.bottomLeft() + d);
    painter.drawLine(p.bottomLeft() + d, p.bottomRight() + d);
    painter.drawLine(p.bottomRight(), p.bottomRight() + d);
    painter.restore();
}

QPen GridPen(const AxisSettings& axis)
{
    QColor color = axis.gridColor;
    // Full-strength grid lines (the settings default to black) would
    // drown the series; the hue stays the user's.
    color.setAlpha(110);
    return QPen(color, 1.0);
}

void PaintGrid(QPainter& painter, const ChartLayout& layout, const ChartStyle& style)
{
    const QRectF& p = layout.plot;
    const QPointF d = layout.depth;
    const bool threeD = layout.ThreeD();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, threeD); // 2-D grid lines sit on pixel centres

    // Secondary first: with equal divisions both sets coincide and the
    // primary one, which the series is read against, stays on top.
    struct ValueGrid {
        const AxisSettings& axis;
        const ChartScale::Range& range;
        const QVector<Tick>& ticks;
    };
    const std::array<ValueGrid, 2> valueGrids{ValueGrid{style.secondary, layout.secondary, layout.secondaryTicks},
                                              ValueGrid{style.primary, layout.primary, layout.primaryTicks}};
    for (const auto& grid : valueGrids) {
        if (grid.ticks.size() < 2)
            continue; // a degenerate axis has no divisions to draw
        painter.setPen(GridPen(grid.axis));
        for (const auto& tick : grid.ticks) {
            const double y = threeD ? layout.Y(grid.range, tick.value) : Crisp(layout.Y(grid.range, tick.value));
            if (threeD) {
                const QPointF front(p.left(), y);
                painter.drawPolyline(QPolygonF{front, front + d, QPointF(p.right(), y) + d});
            } else {
                painter.drawLine(QPointF(p.left(), y), QPointF(p.right(), y));
            }
        }
    }

    if (layout.rows > 0) {
        painter.setPen(GridPen(style.category));
        for (int row = layout.gridEvery; row <= layout.rows; row += layout.gridEvery) {
            const double x = threeD ? layout.X(row) : Crisp(layout.X(row));
            if (threeD) {
                const QPointF front(x, p.bottom());
                painter.drawPolyline(QPolygonF{front, front + d, QPointF(x, p.top()) + d});
            } else {
                painter.drawLine(QPointF(x, p.top()), QPointF(x, p.bottom()));
            }
        }
    }
    painter.restore();
}

// The axes are drawn in two parts: their lines and tick marks over the
// series, which may touch them with its first and last points or its
// baseline, and their labels with the backdrop, clear of the series.
enum class AxisPart { Lines, Labels };

// Where a value axis's line stands and how far its tick marks reach out.
struct ValueAxisPlace {
    double lineX = 0.0;
    double outerX = 0.0;
    double lift = 0.0; // the dose axis stands on the back wall in 3-D
};

ValueAxisPlace PlaceOf(const ChartLayout& layout, bool left)
{
    using L = ChartLayout;
    const QRectF& p = layout.plot;
    ValueAxisPlace place;
    place.lift = left ? 0.0 : layout.depth.y();
    place.lineX = left ? Crisp(p.left()) - 0.5 : Crisp(p.right() + layout.depth.x());
    place.outerX = left ? place.lineX - L::kTick : place.lineX + L::kTick;
    return place;
}

// A value axis: the count axis on the front left edge, the dose axis on the
// right edge of the back wall (the front one in 2-D), labels outside.
enum class Side { Left, Right };

void PaintValueAxis(QPainter& painter, const ChartLayout& layout, const ChartStyle& style, Side side, AxisPart part)
{
    using L = ChartLayout;
    const bool left = side == Side::Left;
    const AxisSettings& axis = left ? style.primary : style.secondary;
    const ChartScale::Range& range = left ? layout.primary : layout.secondary;
    const QVector<Tick>& ticks = left ? layout.primaryTicks : layout.secondaryTicks;
    const QRectF& p = layout.plot;
    const auto [lineX, outerX, lift] = PlaceOf(layout, left);

    if (part == AxisPart::Lines) {
        QVarLengthArray<QLineF, 32> lines;
        lines.append(QLineF(QPointF(lineX, p.top() + lift), QPointF(lineX, p.bottom() + lift)));
        for (const auto& tick : ticks) {
            const double y = Crisp(layout.Y(range, tick.value) + lift);
            lines.append(QLineF(QPointF(std::min(lineX, outerX), y), QPointF(std::max(lineX, outerX), y)));
        }
        painter.setPen(QPen(axis.lineColor, 1.0));
        DrawAxisLines(painter, lines.constData(), int(lines.size()));
        return;
    }

    const QFontMetricsF metrics(layout.labelFont);
    painter.setPen(style.TextColor());
    for (qsizetype i = 0; i < ticks.size(); i += layout.valueLabelEvery) {
        const double y = Crisp(layout.Y(range, ticks[i].value) + lift);
        if (left) {
            const QRectF box(0.0, y - metrics.height() / 2, outerX - L::kLabelGap, metrics.height());
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, ticks[i].text);
        } else {
            const QRectF box(outerX + L::kLabelGap, y - metrics.height() / 2, 1000.0, metrics.height());
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, ticks[i].text);
        }
    }
}

// The category axis: the front bottom edge, numbered by row.
void PaintCategoryAxis(QPainter& painter, const ChartLayout& layout, const ChartStyle& style, AxisPart part)
{
    const QRectF& p = layout.plot;
    const double bottomY = Crisp(p.bottom());
    if (part == AxisPart::Lines) {
        QVarLengthArray<QLineF, 32> lines;
        lines.append(QLineF(QPointF(p.left(), bottomY), QPointF(p.right(), bottomY)));
        for (const auto& label : layout.categoryLabels)
            lines.append(QLineF(QPointF(label.x, bottomY), QPointF(label.x, bottomY + ChartLayout::kTick)));
        painter.setPen(QPen(style.category.lineColor, 1.0));
        DrawAxisLines(painter, lines.constData(), int(lines.size()));
        return;
    }
    painter.setPen(style.TextColor());
    for (const auto& label : layout.categoryLabels)
        painter.drawText(label.box, Qt::AlignHCenter | Qt::AlignTop, label.text);
}

void PaintAxes(QPainter& painter, const ChartLayout& layout, const ChartStyle& style, AxisPart part)
{
    painter.save();
    painter.setFont(layout.labelFont);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The value axes' labels are a layer of their own (PaintValueLabels).
    if (part == AxisPart::Lines) {
        PaintValueAxis(painter, layout, style, Side::Left, part);
        PaintValueAxis(painter, layout, style, Side::Right, part);
    }
    PaintCategoryAxis(painter, layout, style, part);
    painter.restore();
}

void PaintVerticalTitle(QPainter& painter, const ChartLayout& layout, const AxisSettings& axis, double centreX)
{
    if (!axis.TitleShown())
        return;
    const QRectF& p = layout.plot;
    const QFontMetricsF metrics(axis.titleFont);
    const double length = p.height() - layout.depth.y();
    const QString text = metrics.elidedText(axis.title, Qt::ElideRight, length);
    painter.save();
    painter.setFont(axis.titleFont);
    painter.translate(centreX, p.center().y() + layout.depth.y() / 2);
    painter.rotate(-90.0);
    painter.drawText(QRectF(-length / 2, -metrics.height() / 2, length, metrics.height()), Qt::AlignCenter, text);
    painter.restore();
}

void PaintTitles(QPainter& painter, const ChartLayout& layout, const ChartStyle& style)
{
    painter.save();
    painter.setPen(style.TextColor());
    if (!style.title.isEmpty() && !layout.titleRect.isEmpty()) {
        painter.setFont(style.titleFont);
        const QString text =
            QFontMetricsF(style.titleFont).elidedText(style.title, Qt::ElideRight, layout.titleRect.width());
        painter.drawText(layout.titleRect, Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
    if (!layout.drawable) {
        painter.restore();
        return;
    }
    PaintVerticalTitle(painter, layout, style.primary, layout.primaryTitleX);
    PaintVerticalTitle(painter, layout, style.secondary, layout.secondaryTitleX);

    const auto& category = style.category;
    if (category.TitleShown()) {
        const QRectF& p = layout.plot;
        const QFontMetricsF metrics(category.titleFont);
        const QRectF box(p.left(), layout.categoryTitleTop, p.width(), metrics.height());
        painter.setFont(category.titleFont);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(category.title, Qt::ElideRight, box.width()));
    }
    painter.restore();
}

// The marks where the series breaks in time: thin dashed lines on the
// edges between two rows' slots, over the series so that no bar hides them;
// in 3-D they run on along the floor and up the back wall, as grid lines do.
void PaintGapMarks(QPainter& painter, const ChartLayout& layout, const ChartStyle& style, const ChartData& data)
{
    if (data.GapMarks().isEmpty() || layout.rows <= 0)
        return;
    const QRectF& p = layout.plot;
    const QPointF d = layout.depth;
    const bool threeD = layout.ThreeD();
    painter.save();
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, threeD);
    QPen pen(style.TextColor(), 1.0, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({4.0, 3.0});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const int row : data.GapMarks()) {
        if (!data.GapMarkShown(row) || row >= layout.rows)
            continue;
        const double x = threeD ? layout.Boundary(row) : Crisp(layout.Boundary(row));
        painter.drawLine(QPointF(x, p.bottom()), QPointF(x, p.top()));
        if (threeD)
            painter.drawPolyline(QPolygonF{QPointF(x, p.bottom()), QPointF(x, p.bottom()) + d, QPointF(x, p.top()) + d});
    }
    painter.restore();
}

// The shaded runs of rows (an alarm's span): a light red band behind the
// series, see-through so the grid still shows. In 3-D it covers the back
// wall and the floor under those rows, behind bars and lines alike.
void PaintShading(QPainter& painter, const ChartLayout& layout, const ChartData& data)
{
    if (data.ShadedSpans().isEmpty() || layout.rows <= 0)
        return;
    const QRectF& p = layout.plot;
    const QPointF d = layout.depth;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 30, 30, 48));
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ChartData::RowSpan& span : data.ShadedSpans()) {
        const std::optional<ChartData::RowSpan> onGrid = data.ShadedOnGrid(span);
        if (!onGrid)
            continue;
        painter.drawRect(layout.ShadedRect(onGrid->first, onGrid->last));
        if (layout.ThreeD()) {
            const double left = layout.Boundary(onGrid->first - 1);
            const double right = layout.Boundary(onGrid->last);
            painter.drawPolygon(QPolygonF{QPointF(left, p.bottom()), QPointF(right, p.bottom()),
                                          QPointF(right, p.bottom()) + d, QPointF(left, p.bottom()) + d});
        }
    }
    painter.restore();
}

} // namespace

// Draws one pixel wide, unsmoothed lines; those that run along a row or a
// column are filled as the rectangles of pixels they cover, for a fraction
// of what stroking costs. Such a line from a to b (a < b) at c covers the
// pixels floor(a) to floor(b) of row (or column) floor(c): what the raster
// engine draws for a line a pixel long or longer. A slanted or shorter line,
// a see-through colour, and a painter that is not a raster one at whole
// device pixels (a printer, an SVG file, a scaled picture) get the lines.
void DrawAxisLines(QPainter& painter, const QLineF* lines, int count)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QTransform transform = painter.deviceTransform();
    const auto whole = [](double value) { return value == std::floor(value); };
    const QColor color = painter.pen().color();
    const bool fill = engine && engine->type() == QPaintEngine::Raster &&
                      !painter.testRenderHint(QPainter::Antialiasing) && painter.pen().style() == Qt::SolidLine &&
                      painter.pen().widthF() == 1.0 && color.alpha() == 255 &&
                      transform.type() <= QTransform::TxTranslate && whole(transform.dx()) && whole(transform.dy());
    const auto pixel = [](double coordinate) { return int(std::floor(coordinate)); };
    for (int i = 0; i < count; ++i) {
        const QLineF& line = lines[i];
        const bool across = line.y1() == line.y2() && std::abs(line.x2() - line.x1()) >= 1.0;
        const bool down = line.x1() == line.x2() && std::abs(line.y2() - line.y1()) >= 1.0;
        if (fill && across)
            painter.fillRect(QRect(QPoint(pixel(std::min(line.x1(), line.x2())), pixel(line.y1())),
                                   QPoint(pixel(std::max(line.x1(), line.x2())), pixel(line.y1()))),
                             color);
        else if (fill && down)
            painter.fillRect(QRect(QPoint(pixel(line.x1()), pixel(std::min(line.y1(), line.y2()))),
                                   QPoint(pixel(line.x1()), pixel(std::max(line.y1(), line.y2())))),
                             color);
        else
            painter.drawLine(line);
    }
}

void PaintPlate(QPainter& painter, QSize size, const ChartLayout& layout, const ChartStyle& style)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (style.backdropFill)
        painter.fillRect(QRect(QPoint(0, 0), size), style.backdropColor);

    if (layout.drawable) {
        PaintWalls(painter, layout, style);
        PaintGrid(painter, layout, style);
        PaintAxes(painter, layout, style, AxisPart::Labels);
    }
    PaintTitles(painter, layout, style);
}

void PaintValueLabels(QPainter& painter, const ChartLayout& layout, const ChartStyle& style, ValueAxis axis)
{
    if (!layout.drawable)
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(layout.labelFont);
    PaintValueAxis(painter, layout, style, axis == ValueAxis::Primary ? Side::Left : Side::Right, AxisPart::Labels);
    painter.restore();
}

QRectF ValueLabelArea(const ChartLayout& layout, QSize size, ValueAxis axis)
{
    // A pixel to spare for the labels' antialiased edges.
    constexpr double kSpare = 2.0;
    const bool left = axis == ValueAxis::Primary;
    const ValueAxisPlace place = PlaceOf(layout, left);
    const double labelEdge = left ? place.outerX - ChartLayout::kLabelGap : place.outerX + ChartLayout::kLabelGap;
    if (left)
        return QRectF(0.0, 0.0, std::max(labelEdge + kSpare, 0.0), size.height());
    const double from = std::min(labelEdge - kSpare, double(size.width()));
    return QRectF(from, 0.0, size.width() - from, size.height());
}

void PaintBackdrop(QPainter& painter, QSize size, const ChartLayout& layout, const ChartStyle& style)
{
    PaintPlate(painter, size, layout, style);
    PaintValueLabels(painter, layout, style, ValueAxis::Primary);
    PaintValueLabels(painter, layout, style, ValueAxis::Secondary);
}

void PaintSeries(QPainter& painter, const ChartLayout& layout, const ChartStyle& style, const ChartData& data,
                 SeriesPainter series)
{
    if (!layout.drawable)
        return;
    PaintShading(painter, layout, data);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    series(painter, layout, data, style.seriesColor);
    painter.restore();
    PaintGapMarks(painter, layout, style, data);
    PaintAxes(painter, layout, style, AxisPart::Lines);
}

void PaintChart(QPainter& painter, QSize size, const ChartLayout& layout, const ChartStyle& style,
                const ChartData& data, SeriesPainter series)
{
    PaintBackdrop(painter, size, layout, style);
    PaintSeries(painter, layout, style, data, series);
}

} // namespace halvik
