// The main window's whole tick in Second mode, for each chart type: what a
// user pays each second, not the chart alone.
//
//   bench_windowtick [--ticks N] [--type line|bar|3dline|3dbar] [--seed S]
//   bench_windowtick --instructions [--ticks N] [--type ...] [--seed S]
//
// A Geiger window on the fake platform, shown offscreen at its smallest
// size, acquires from a pretend counter on COM1 that sends Poisson counts
// around 25 a second (seeded, so every run sees the same counts and the
// automatic axes move as they do with real data). Per tick the counter's
// clock moves a second on, its reading arrives, and then, measured
// together:
//   - the session's tick, which the window shows (chart, text boxes, lamp,
//     dose axis, alarm panel) as it does live;
//   - every repaint that tick left pending, by sending the posted events:
//     the window's update request paints exactly the regions the tick made
//     dirty into the backing store and flushes them, as the event loop does
//     after a real tick. A grab or a repaint() of the whole window would
//     paint what the tick never touched, and a tick that only queued its
//     paints would charge them to nobody.
// Before each tick, unmeasured, Timer2 runs out and the lamp goes back to
// blue, as it does when the green second ends just before the next reading:
// so every tick turns it green again, the dearer of the two cases.
// Timer1 is stopped: the bench is the clock. Per type it prints the median,
// mean and 90th percentile of the thread's CPU time per tick over the
// measured ticks (after a warm-up that fills the chart's 60 rows), how many
// times the chart painted, and how many ticks drew its backdrop afresh.
//
// With --instructions it runs itself under callgrind once per type, counting
// only the measured ticks (RunTicks), and prints instructions per tick; by
// hand that is
//   valgrind --tool=callgrind --toggle-collect='*RunTicks*' bench_windowtick --type bar --ticks 200
// and the total divided by the ticks.

#include "monitor/Geiger.h"
#include "platform/fakes/FakePlatform.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/WindowKit.h"
#include "widgets/chart/Chart.h"

#include "TickBench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using halvik::Chart;

constexpr int kWarmUpTicks = 80; // fills the 60 rows, so every tick scrolls them all

// The main window on a pretend machine, acquiring from COM1.
struct Bench {
    explicit Bench(Chart::Type type, unsigned seed) : random(seed)
    {
        platform.SetPortAvailable(1);
        window = std::make_unique<halvik::Geiger>(session, platform, fileDialog);
        chart = Find<Chart>("MSChart");
        statusTimer = Find<QTimer>("Timer2");
        halvik::ApplyChartType(*chart, type);
        window->show();
        // The first exposure and paints: no part of a tick.
        QCoreApplication::processEvents();
        Find<QAbstractButton>("cmdStart")->click();
        session.Timer1().stop();
        QCoreApplication::sendPostedEvents();
    }

    // The green second runs out and the counter sends the next second's
    // reading, low byte first.
    void Arrive()
    {
        // The status lamp's timer, as when its second is up.
        if (statusTimer->isActive()) {
            QTimerEvent due(statusTimer->timerId());
            QCoreApplication::sendEvent(statusTimer, &due);
        }
        QCoreApplication::sendPostedEvents();
        platform.Advance(1000);
        const int count = counts(random);
        const char bytes[2] = {char(count & 0xFF), char((count >> 8) & 0xFF)};
        platform.Feed(1, QByteArray(bytes, 2));
    }

    // The window's object named `name`; the bench stops without it.
    template <typename T>
    T* Find(const char* name) const
    {
        T* found = window->findChild<T*>(QLatin1String(name));
        if (found == nullptr)
            qFatal("bench_windowtick: the main window has no %s", name);
        return found;
    }

    // The measured part: the tick and the paints it left pending.
    void Tick()
    {
        (void)session.Tick();
        QCoreApplication::sendPostedEvents();
    }

    halvik::FakePlatform platform;
    halvik::PlotFileDialog fileDialog;
    halvik::MonitorSession session{platform, halvik::Geiger::WorkingRecordingIn(platform.ProgramDirectory())};
    std::unique_ptr<halvik::Geiger> window;
    Chart* chart = nullptr;
    QTimer* statusTimer = nullptr;
    std::mt19937 random;
    std::poisson_distribution<int> counts{25.0};
};

// Kept out of line so callgrind can collect exactly these ticks.
__attribute__((noinline)) void RunTicks(Bench& bench, int ticks, std::vector<double>& times)
{
    for (int i = 0; i < ticks; ++i) {
        bench.Arrive();
        const double start = bench::ThreadCpuMs();
        bench.Tick();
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
    defaults.ticks = 200;
    defaults.ownFlag = "--seed";
    defaults.own = "25";
    const std::optional<bench::TickOptions> options = bench::ParseTickOptions(argc, argv, defaults, "S");
    if (!options)
        return 2;
    const int ticks = options->ticks;
    const auto seed = unsigned(std::strtoul(options->own.c_str(), nullptr, 10));
    if (options->instructions) {
        bench::PrintInstructions(*options);
        return 0;
    }

    std::printf("%-7s %6s %10s %10s %10s %7s %9s\n", "type", "ticks", "median ms", "mean ms", "p90 ms", "paints",
                "redraws");
    for (const auto& [type, name] : bench::kChartTypes) {
        if (!options->Runs(name))
            continue;
        Bench bench(type, seed);
        for (int i = 0; i < kWarmUpTicks; ++i) {
            bench.Arrive();
            bench.Tick();
        }
        int paints = 0;
        const auto counting =
            QObject::connect(bench.chart, &Chart::PaintFinished, [&paints] { ++paints; });
        const int drawsBefore = bench.chart->BackdropDraws();
        std::vector<double> times;
        times.reserve(std::size_t(ticks));
        RunTicks(bench, ticks, times);
        QObject::disconnect(counting);
        const int redraws = bench.chart->BackdropDraws() - drawsBefore;
        double sum = 0.0;
        for (const double t : times)
            sum += t;
        std::printf("%-7s %6d %10.3f %10.3f %10.3f %7d %9d\n", name, ticks, bench::Percentile(times, 0.5),
                    sum / double(times.size()), bench::Percentile(times, 0.9), paints, redraws);
    }
    return 0;
}
