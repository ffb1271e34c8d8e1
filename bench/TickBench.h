#pragma once

// What the tick benchmarks share: the chart types they run, their options,
// the thread's CPU clock, a percentile of the measured ticks, and the count
// of instructions per tick under callgrind.

#include "widgets/chart/Chart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct ChartTypeName {
    halvik::Chart::Type type;
    const char* name;
};

inline constexpr std::array kChartTypes{
    ChartTypeName{halvik::Chart::Type::Line2D, "line"}, ChartTypeName{halvik::Chart::Type::Bar2D, "bar"},
    ChartTypeName{halvik::Chart::Type::Line3D, "3dline"}, ChartTypeName{halvik::Chart::Type::Bar3D, "3dbar"}};

// [--instructions] [--ticks N] [--type line|bar|3dline|3dbar] and one option
// of the bench's own (its flag and its text as given).
struct TickOptions {
    int ticks = 200;
    std::string only; // one type, or all when empty
    bool instructions = false;
    const char* ownFlag = "";
    std::string own;

    [[nodiscard]] bool Runs(const char* name) const { return only.empty() || only == name; }
};

// The options, or none after a usage line on standard error.
inline std::optional<TickOptions> ParseTickOptions(int argc, char** argv, TickOptions options, const char* ownUsage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--instructions") == 0)
            options.instructions = true;
        else if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc)
            options.ticks = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc)
            options.only = argv[++i];
        else if (std::strcmp(argv[i], options.ownFlag) == 0 && i + 1 < argc)
            options.own = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--instructions] [--ticks N] [--type line|bar|3dline|3dbar] [%s %s]\n",
                         argv[0], options.ownFlag, ownUsage);
            return std::nullopt;
        }
    }
    return options;
}

// CPU time of the calling thread, in milliseconds: what a tick costs, not
// what the other threads or the machine's other work cost meanwhile.
inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return values[index];
}

// Runs this program again with `arguments` under callgrind, counting only
// inside functions named RunTicks (the warm-up runs outside), and gives the
// instructions per tick; none when valgrind cannot be run or says nothing.
inline std::optional<double> InstructionsPerTick(const QStringList& arguments, int ticks)
{
    QProcess valgrind;
    valgrind.start(QStringLiteral("valgrind"),
                   QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"),
                               QStringLiteral("--toggle-collect=*RunTicks*"), QCoreApplication::applicationFilePath()}
                       + arguments);
    if (!valgrind.waitForFinished(-1) || valgrind.exitCode() != 0)
        return std::nullopt;
    const auto match = QRegularExpression(QStringLiteral("Collected : (\\d+)"))
                           .match(QString::fromLocal8Bit(valgrind.readAllStandardError()));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble() / ticks;
}

// Prints the instructions per tick of each type the options name, each
// counted by this program run again under callgrind with the same options.
inline void PrintInstructions(const TickOptions& options)
{
    std::printf("%-7s %6s %18s\n", "type", "ticks", "instructions/tick");
    for (const auto& [type, name] : kChartTypes) {
        if (!options.Runs(name))
            continue;
        const std::optional<double> count = InstructionsPerTick(
            {QStringLiteral("--type"), QString::fromLatin1(name), QStringLiteral("--ticks"), QString::number(options.ticks),
             QString::fromLatin1(options.ownFlag), QString::fromStdString(options.own)},
            options.ticks);
        if (count)
            std::printf("%-7s %6d %18.0f\n", name, options.ticks, *count);
        else
            std::printf("%-7s %6d %18s\n", name, options.ticks, "(no valgrind)");
    }
}

} // namespace bench
