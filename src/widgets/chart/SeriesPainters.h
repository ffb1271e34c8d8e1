#pragma once

class QColor;
class QPainter;

namespace halvik {

class ChartData;
class ChartLayout;

// One painter per chart type: draws the series of `data` into the plot of
// `layout`, clipped to it, in `color`. Walls, grid, axes and titles are
// drawn around them by PaintChart.
using SeriesPainter = void (*)(QPainter& painter, const ChartLayout& layout, const ChartData& data,
                               const QColor& color);

void PaintLine2D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color);
void PaintBar2D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color);
void PaintLine3D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color);
void PaintBar3D(QPainter& painter, const ChartLayout& layout, const ChartData& data, const QColor& color);

} // namespace halvik
