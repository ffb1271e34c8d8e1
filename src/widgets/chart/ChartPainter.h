#pragma once

#include "SeriesPainters.h"

#include <QLineF>
#include <QRectF>
#include <QSize>

namespace halvik {

struct ChartStyle;

// A chart is drawn in two layers. The backdrop holds all that stays while
// only the values change: the backdrop colour, the walls of the plot, the
// grid, the axis labels and the titles.
void PaintBackdrop(QPainter& painter, QSize size, const ChartLayout& layout, const ChartStyle& style);

// The backdrop itself in two parts, in this order: the plate (all of it but
// the value axes' labels), then the labels of each value axis, which are all
// that changes when an axis takes new numbers at the same heights.
void PaintPlate(QPainter& painter, QSize size, const ChartLayout& layout, const ChartStyle& style);
enum class ValueAxis { Primary, Secondary };
void PaintValueLabels(QPainter& painter, const ChartLayout& layout, const ChartStyle& style, ValueAxis axis);
// Where the labels of a value axis may draw, and nothing else but the plate:
// the chart's full height from its left edge up to the count axis's tick
// marks, or from the dose axis's tick marks to its right edge.
[[nodiscard]] QRectF ValueLabelArea(const ChartLayout& layout, QSize size, ValueAxis axis);

// Over it: the series of `data` (by `series`, the painter of the chart type),
// then the axis lines and tick marks, which stay on top of the series where
// its first and last points or its bars' feet reach them.
void PaintSeries(QPainter& painter, const ChartLayout& layout, const ChartStyle& style, const ChartData& data,
                 SeriesPainter series);

// One pixel wide, unsmoothed lines in the painter's pen (the axis lines and
// tick marks): filled as the rectangles of pixels they cover where that
// gives the pixels the lines would, drawn as lines elsewhere.
void DrawAxisLines(QPainter& painter, const QLineF* lines, int count);

// A whole chart of `size`: both layers.
void PaintChart(QPainter& painter, QSize size, const ChartLayout& layout, const ChartStyle& style,
                const ChartData& data, SeriesPainter series);

} // namespace halvik
