#pragma once

#include "SeriesPainters.h"

#include <QSize>

namespace halvik {

struct ChartStyle;

// A chart is drawn in two layers. The backdrop holds all that stays while
// only the values change: the backdrop colour, the walls of the plot, the
// grid, the axis labels and the titles.
void PaintBackdrop(QPainter& painter, QSize size, const ChartLayout& layout, const ChartStyle& style);

// Over it: the series of `data` (by `series`, the painter of the chart type),
// then the axis lines and tick marks, which stay on top of the series where
// its first and last points or its bars' feet reach them.
void PaintSeries(QPainter& painter, const ChartLayout& layout, const ChartStyle& style, const ChartData& data,
                 SeriesPainter series);

// A whole chart of `size`: both layers.
void PaintChart(QPainter& painter, QSize size, const ChartLayout& layout, const ChartStyle& style,
                const ChartData& data, SeriesPainter series);

} // namespace halvik
