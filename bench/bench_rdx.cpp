// halvik-rdx on a year of Second records, as a script pays for it: the whole
// process, from its start to the last byte on standard output (sent to
// /dev/null), run by hand:
//
//   bench_rdx [FILE]
//
// FILE (default year.Rdx) is written first when it does not exist, with a
// journal beside it that has a gap a week in (an existing FILE keeps its
// journal, or has none). The year's CSV is timed with and without its time
// column, the 60X CSV and info as text and as JSON; three runs each, the
// median.

#include "BenchSupport.h"

#include "plotfile/Journal.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using halvik::bench::Clock;
using halvik::bench::Median;
using halvik::bench::SecondsSince;

// Seconds the command took, the median of three; negative when it failed.
double Time(const QStringList& arguments)
{
    std::vector<double> seconds;
    for (int run = 0; run < 3; ++run) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        const auto start = Clock::now();
        process.start(QStringLiteral(HALVIK_RDX), arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "%s", process.readAllStandardError().constData());
            return -1;
        }
        seconds.push_back(SecondsSince(start));
    }
    return Median(seconds);
}

bool WriteJournal(const QString& recording)
{
    const halvik::TimeMode second = halvik::kTimeModes[0];
    const std::int64_t start = *halvik::JournalTimeOf(QStringLiteral("2026-01-01T00:00:00.000Z"));
    const std::int64_t week = 7 * 86400;
    QByteArray text = halvik::JournalHeaderText(second);
    text += halvik::JournalLineText({QLatin1String(halvik::JournalEvent::kStart), 1, start, {}});
    text += halvik::JournalLineText({QLatin1String(halvik::JournalEvent::kStop), week + 1, start + week * 1000, {}});
    text += halvik::JournalLineText(
        {QLatin1String(halvik::JournalEvent::kResume), week + 1, start + (week + 3600) * 1000, {}});
    QFile file(halvik::JournalPath(recording));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argc >= 2 ? argv[1] : "year.Rdx");
    if (!QFile::exists(file)) {
        if (!halvik::bench::WriteRecording(file.toStdString(), halvik::bench::kYear, unsigned(halvik::bench::kYear))
            || !WriteJournal(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    // The same records without a journal, for the column's own cost.
    const QString bare = file + QStringLiteral(".bare.Rdx");
    QFile::remove(bare);
    if (!QFile::link(QFileInfo(file).absoluteFilePath(), bare)) {
        std::fprintf(stderr, "cannot link %s\n", qPrintable(bare));
        return 1;
    }

    struct Step {
        const char* name;
        QStringList arguments;
    };
    const std::vector<Step> steps{
        {"csv at 1X", {QStringLiteral("csv"), file}},
        {"csv at 1X, no journal", {QStringLiteral("csv"), bare}},
        {"csv at 60X", {QStringLiteral("csv"), file, QStringLiteral("--scale"), QStringLiteral("60")}},
        {"info", {QStringLiteral("info"), file}},
        {"info --json", {QStringLiteral("info"), QStringLiteral("--json"), file}},
    };
    int status = 0;
    for (const Step& step : steps) {
        const double seconds = Time(step.arguments);
        if (seconds < 0)
            status = 1;
        std::printf("%-24s %8.3f s\n", step.name, seconds);
    }
    QFile::remove(bare);
    return status;
}
