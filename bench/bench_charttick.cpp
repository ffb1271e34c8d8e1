// The live chart's tick in Second mode, with its repaint, for each chart type.
//
//   bench_charttick [--ticks N] [--type line|bar|3dline|3dbar] [--dpr R]
//   bench_charttick --instructions [--ticks N] [--type ...] [--dpr R]
//
// A chart of the main window's size and set-up holds a full window of 60
// points. Each tick makes a new count, scrolls the points as the monitor
// does (the new point into row 60, then rows 1-59 written again), answers
// both notifications by setting the dose axis as the main window does, and
// renders the chart into a pixmap at device pixel ratio R (1 by default).
// Per type it prints the median, mean and 90th percentile of the thread's
// CPU time per tick, and how many ticks drew the chart's backdrop afresh.
//
// With --instructions it runs itself under callgrind once per type, counting
// only the measured ticks (the warm-up runs outside RunTicks), and prints the
// instructions per tick; by hand that is
//   valgrind --tool=callgrind --toggle-collect='*RunTicks*' bench_charttick --type 3dbar --ticks 200
// and the total divided by the ticks.

#include "widgets/chart/Chart.h"

#include "TickBench.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using halvik::Chart;

// Counts of a quiet background, about 20 a second, with a burst now and then
// that lifts the automatic axis while it is in the window.
class Counts {
public:
    std::int64_t Next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto noise = std::int64_t((m_state >> 33) % 13);
        ++m_tick;
        return 14 + noise + (m_tick % 97 == 0 ? 40 : 0);
    }

private:
    std::uint64_t m_state = 12345;
    std::int64_t m_tick = 0;
};

// The main window's chart: its size, titles, fonts and scales.
void SetUp(Chart& chart, Chart::Type type)
{
    chart.resize(497, 316);
    chart.SetChartType(type);
    chart.SetRowCount(60);
    chart.SetAxisTitle(Chart::Axis::Primary, QStringLiteral("Counts Per Second"), true);
    chart.SetValueScale(Chart::Axis::Primary, true, 0, 1, 10);
    chart.SetAxisTitle(Chart::Axis::Secondary, QStringLiteral("mR/hr"), true);
    chart.SetAxisTitle(Chart::Axis::Category, QStringLiteral("TIME"), true);
    chart.SetTitleText(QStringLiteral("Halvik - Radiation Monitor"));
    chart.SetTitleFont(QStringLiteral("Arial Black"), 16);
    const auto rescale = [&chart] {
        chart.SetValueScale(Chart::Axis::Secondary, false, 0, 0.0057 * chart.ValueMaximum(Chart::Axis::Primary), 10);
    };
    QObject::connect(&chart, &Chart::DataChanged, &chart, rescale);
    QObject::connect(&chart, &Chart::PaintFinished, &chart, rescale);
}

struct Window {
    std::array<std::int64_t, 61> points{}; // rows 1..60
};

// One tick: the new point goes to row 60 and rows 1-59 take the points one
// row further on, each written to the chart; then the repaint.
void Tick(Chart& chart, Window& window, Counts& counts, QPixmap& target)
{
    const std::int64_t total = counts.Next();
    window.points[60] = total;
    chart.SetRow(60);
    chart.SetData(QString::number(total));
    for (int row = 1; row < 60; ++row)
        window.points[std::size_t(row)] = window.points[std::size_t(row) + 1];
    for (int row = 1; row < 60; ++row) {
        chart.SetRow(row);
        chart.SetData(QString::number(window.points[std::size_t(row)]));
    }
    chart.render(&target);
}

// Kept out of line so callgrind can collect exactly these ticks.
__attribute__((noinline)) void RunTicks(Chart& chart, Window& window, Counts& counts, QPixmap& target, int ticks,
                                        std::vector<double>& times)
{
    for (int i = 0; i < ticks; ++i) {
        const double start = bench::ThreadCpuMs();
        Tick(chart, window, counts, target);
        times.push_back(bench::ThreadCpuMs() - start);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    bench::TickOptions defaults;
    defaults.ticks = 300;
    defaults.ownFlag = "--dpr";
    defaults.own = "1";
    const std::optional<bench::TickOptions> options = bench::ParseTickOptions(argc, argv, defaults, "R");
    if (!options)
        return 2;
    const int ticks = options->ticks;
    const double dpr = std::max(1.0, std::atof(options->own.c_str()));
    if (options->instructions) {
        bench::PrintInstructions(*options);
        return 0;
    }

    std::printf("%-7s %6s %10s %10s %10s %9s\n", "type", "ticks", "median ms", "mean ms", "p90 ms", "redraws");
    for (const auto& [type, name] : bench::kChartTypes) {
        if (!options->Runs(name))
            continue;
        Chart chart;
        SetUp(chart, type);
        QPixmap target(chart.size() * dpr);
        target.setDevicePixelRatio(dpr);
        Window window;
        Counts counts;
        std::vector<double> times;
        // Warm-up: fill the window so every tick scrolls all 60 rows, and let
        // the first paints load the fonts.
        for (int i = 0; i < 70; ++i)
            Tick(chart, window, counts, target);
        const int drawsBefore = chart.BackdropDraws();
        times.reserve(std::size_t(ticks));
        RunTicks(chart, window, counts, target, ticks, times);
        const int redraws = chart.BackdropDraws() - drawsBefore;
        double sum = 0.0;
        for (const double t : times)
            sum += t;
        std::printf("%-7s %6d %10.3f %10.3f %10.3f %9d\n", name, ticks, bench::Percentile(times, 0.5),
                    sum / double(times.size()), bench::Percentile(times, 0.9), redraws);
    }
    return 0;
}
