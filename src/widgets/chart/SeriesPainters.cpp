#include "SeriesPainters.h"

#include "ChartData.h"
#include "ChartLayout.h"
#include "ChartStyle.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace halvik {

namespace {

double BarHalfWidth(const ChartLayout& layout)
{
    return std::max(layout.slot * 0.35, 0.5);
}

// The front face of a row's bar, from the baseline `base` to the value, on
// whole pixels and at least one pixel wide.
QRectF BarFace(const ChartLayout& layout, int row, double value, double base)
{
    const double x = layout.X(row);
    const double half = BarHalfWidth(layout);
    const double left = std::round(x - half);
    const double right = std::max(std::round(x + half), left + 1.0);
    const double y = layout.Y(layout.primary, value);
    return {QPointF(left, std::round(std::min(y, base))), QPointF(right, std::round(std::max(y, base)))};
}

// The 3-D series are clipped to the box. Under a clip path every shape is
// blended span by span against the path's coverage, which costs more than
// the shapes themselves; values on the axis keep the series inside the box,
// where the rectangle around the box clips the same but for the antialiased
// rim of its bottom edge.
void ClipToBox(QPainter& painter, const ChartLayout& layout, const ChartData& data)
{
    const ChartScale::Range& range = layout.primary;
    for (int row = 1; row <= data.RowCount(); ++row) {
        const auto number = data.Number(row);
        if (number && (*number < range.minimum || *number > range.maximum)) {
            painter.setClipPath(layout.Hull());
            return;
        }
    }
    painter.setClipRect(layout.Hull().boundingRect());
}

} // namespace

void PaintLine2D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color)
{
    // Room for the point markers that sit on the ends of the axis.
    painter.setClipRect(layout.plot.adjusted(-5, -5, 5, 5));
    QVector<QPointF> points;
    points.reserve(data.RowCount());
    // Where each unbroken run of points ends in `points`.
    QVector<qsizetype> runEnds;
    for (int row = 1; row <= data.RowCount(); ++row) {
        const auto number = data.Number(row);
        if (!number) {
            // An empty point breaks the line.
            if (runEnds.isEmpty() ? !points.isEmpty() : runEnds.back() != points.size())
                runEnds.append(points.size());
            continue;
        }
        points.append(QPointF(layout.X(row), layout.Y(layout.primary, *number)));
    }
    if (runEnds.isEmpty() ? !points.isEmpty() : runEnds.back() != points.size())
        runEnds.append(points.size());

    // Each run goes out in pieces of a few segments that share their end
    // points. The antialiased fill of one long stroke overflows the raster
    // engine's working memory, which then starts over on ever narrower bands
    // of the picture and costs five times as much; where two pieces meet,
    // both draw the round join, a shade more opaque at its rim.
    constexpr qsizetype kPiece = 3; // segments
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    qsizetype start = 0;
    for (const qsizetype end : runEnds) {
        for (qsizetype first = start; first + 1 < end; first += kPiece)
            painter.drawPolyline(points.constData() + first, int(std::min(kPiece + 1, end - first)));
        start = end;
    }

    const double radius = std::clamp(layout.slot * 0.3, 2.5, 4.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const auto& point : points)
        painter.drawEllipse(point, radius, radius);
}

void PaintBar2D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color)
{
    painter.setClipRect(layout.plot);
    const double base = layout.Baseline(layout.primary);
    // Narrow bars go without an outline: it would cover the fill.
    const bool outlined = 2 * BarHalfWidth(layout) >= 8.0;
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 1; row <= data.RowCount(); ++row) {
        const auto number = data.Number(row);
        if (!number)
            continue;
        const QRectF bar = BarFace(layout, row, *number, base);
        painter.fillRect(bar, color);
        if (outlined && bar.height() >= 1.0) {
            painter.setPen(QPen(ChartStyle::Blend(color, Qt::black, 0.35), 1.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(bar.adjusted(0, 0, -1, -1));
        }
    }
}

void PaintLine3D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color)
{
    ClipToBox(painter, layout, data);
    // A ribbon: the line swept back into the chart, with a thin front edge
    // in the series colour giving it thickness.
    const QPointF d = layout.depth * 0.8;
    const double thickness = 3.0;
    const QColor lit = ChartStyle::Blend(color, Qt::white, 0.5);
    const QColor shaded = ChartStyle::Blend(color, Qt::black, 0.3);

    struct Segment {
        QPointF a;
        QPointF b;
    };
    QVector<Segment> segments;
    const double stub = std::max(layout.slot * 0.25, 2.0);
    for (int row = 1; row <= data.RowCount(); ++row) {
        const auto number = data.Number(row);
        if (!number)
            continue;
        const QPointF point(layout.X(row), layout.Y(layout.primary, *number));
        const bool previous = data.Number(row - 1).has_value();
        const auto next = data.Number(row + 1);
        if (next) {
            segments.append({point, QPointF(layout.X(row + 1), layout.Y(layout.primary, *next))});
        } else if (!previous) {
            // A point with no neighbour is a short flat piece of ribbon.
            segments.append({point - QPointF(stub, 0), point + QPointF(stub, 0)});
        }
    }

    for (const auto& segment : segments) {
        const QPointF run = segment.b - segment.a;
        const double steepness = run.x() != 0.0 ? std::min(std::fabs(run.y() / run.x()) / 2.0, 1.0) : 1.0;
        // Light from above: flat pieces are bright, steep ones fall into
        // shade, and the front edge in the plain series colour stays apart
        // from both.
        const QColor surface = ChartStyle::Blend(lit, shaded, steepness);
        painter.setPen(QPen(surface, 1.0));
        painter.setBrush(surface);
        painter.drawPolygon(QPolygonF{segment.a, segment.b, segment.b + d, segment.a + d});
    }
    painter.setPen(QPen(ChartStyle::Blend(color, Qt::black, 0.45), 1.0));
    for (const auto& segment : segments)
        painter.drawLine(segment.a + d, segment.b + d);
    painter.setPen(QPen(color, 1.0));
    painter.setBrush(color);
    const QPointF down(0.0, thickness);
    for (const auto& segment : segments)
        painter.drawPolygon(QPolygonF{segment.a, segment.b, segment.b + down, segment.a + down});
}

void PaintBar3D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color)
{
    ClipToBox(painter, layout, data);
    const QPointF d = layout.depth * 0.8;
    const double base = layout.Baseline(layout.primary);
    const QColor top = ChartStyle::Blend(color, Qt::white, 0.4);
    const QColor side = ChartStyle::Blend(color, Qt::black, 0.35);
    QVector<QRectF> faces;
    faces.reserve(data.RowCount());
    for (int row = 1; row <= data.RowCount(); ++row) {
        if (const auto number = data.Number(row))
            faces.append(BarFace(layout, row, *number, base));
    }

    // Two passes, so the render hint changes once and not twice a bar: under
    // a clip path each change clips afresh. The order of the boxes still
    // holds, left to right, each hiding the right face of the one before it:
    // a box's lit faces lie right of every front face before it, and its
    // own front face and those after it are drawn in the second pass.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const QRectF& face : faces) {
        const double left = face.left();
        const double right = face.right();
        const double upper = face.top();
        const double lower = face.bottom();
        painter.setPen(QPen(side, 1.0));
        painter.setBrush(side);
        painter.drawPolygon(QPolygonF{QPointF(right, upper), QPointF(right, upper) + d, QPointF(right, lower) + d,
                                      QPointF(right, lower)});
        painter.setPen(QPen(top, 1.0));
        painter.setBrush(top);
        painter.drawPolygon(QPolygonF{QPointF(left, upper), QPointF(right, upper), QPointF(right, upper) + d,
                                      QPointF(left, upper) + d});
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF& face : faces) {
        if (face.height() > 0.0)
            painter.fillRect(face, color);
    }
}

} // namespace halvik
