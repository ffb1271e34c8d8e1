#pragma once

#include "SeriesPainters.h"

#include <QSize>

namespace halvik {

struct ChartStyle;

// Draws a whole chart of `size`: the backdrop, the walls of the plot, the
// grid, the series (by `series`, the painter of the chart type), the axes
// with their labels, and the titles.
void PaintChart(QPainter& painter, QSize size, const ChartLayout& layout, const ChartStyle& style,
                const ChartData& data, SeriesPainter series);

} // namespace halvik
