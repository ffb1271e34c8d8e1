#pragma once

// What the tick benchmarks share: the thread's CPU clock, a percentile of the
// measured ticks, and the count of instructions per tick under callgrind.

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <time.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace bench {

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

} // namespace bench
