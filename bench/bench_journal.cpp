// What the journal beside a recording costs, run by hand:
//
//   bench_journal --write DIR        DIR/year.Rdx, a year of seconds, with a
//       journal of 10,000 segments (a stop and a resume after a gap every
//       3,153 records), and DIR/bare.Rdx, the same records without a journal
//   bench_journal --load FILE [N]    the viewer's load of FILE (records,
//       series and journal, as a load off the window's thread does it), N
//       times: the median in ms and the segments read
//   bench_journal --goto FILE [N]    Go to time: N lookups of random times
//       on FILE's timeline and the page moved there; the mean in microseconds
//   bench_journal --tick [N]         N Second-mode ticks of a live session
//       writing its recording and journal: the median thread CPU per tick and
//       the journal lines written (run it under callgrind to split the tick)

#include "BenchSupport.h"

#include "platform/fakes/FakeSessionPlatform.h"
#include "plotfile/Journal.h"
#include "plotfile/Timeline.h"
#include "session/MonitorSession.h"
#include "viewer/ViewerData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

using namespace halvik;

namespace {

using bench::kYear;
constexpr std::int64_t kSegments = 10'000;
// 2026-01-01T00:00:00Z
constexpr std::int64_t kT0 = 1767225600000;

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Write(const QString& dir)
{
    const QString year = QDir(dir).filePath(QStringLiteral("year.Rdx"));
    const QString bare = QDir(dir).filePath(QStringLiteral("bare.Rdx"));
    if (!bench::WriteRecording(year.toStdString(), kYear, 1))
        return 1;
    QFile::remove(bare);
    if (!QFile::copy(year, bare))
        return 1;
    QFile journal(JournalPath(year));
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    journal.write(JournalHeaderText(kTimeModes[0]));
    const std::int64_t perSegment = kYear / kSegments;
    std::int64_t timeMs = kT0;
    for (std::int64_t k = 0; k < kSegments; ++k) {
        const std::int64_t record = 1 + k * perSegment;
        if (k > 0) {
            journal.write(JournalLineText({QLatin1String(JournalEvent::kStop), record, timeMs, {}}));
            timeMs += 60'000 + k % 7 * 1000; // a minute or so away
        }
        journal.write(JournalLineText({QLatin1String(k == 0 ? JournalEvent::kStart : JournalEvent::kResume), record,
                                       timeMs, {}}));
        timeMs += perSegment * 1000;
    }
    std::printf("%s: %lld records, %s: %lld segments\n", qPrintable(year), static_cast<long long>(kYear),
                qPrintable(JournalPath(year)), static_cast<long long>(kSegments));
    return 0;
}

int Load(const QString& file, int runs)
{
    std::vector<double> times;
    std::size_t segments = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = bench::Clock::now();
        ViewerData::PreparedLoad load = ViewerData::Prepare(file, {}, nullptr);
        times.push_back(bench::SecondsSince(start) * 1000);
        if (load.failure != ViewerData::LoadFailure::None)
            return 1;
        segments = load.times.Segments().size();
    }
    std::printf("load %s: median %.1f ms of %d, %zu segments\n", qPrintable(file), Median(times), runs, segments);
    return 0;
}

int GoTo(const QString& file, int lookups)
{
    ViewerData data;
    data.SetDataFile(file);
    if (!data.LoadDataFile().read)
        return 1;
    (void)data.SetUpScale(ViewerData::Scale::X1);
    const Timeline& times = data.Times();
    if (!times.Known())
        return 1;
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> within(*times.StartOf(0), *times.EndMs());
    std::vector<std::int64_t> asked(static_cast<std::size_t>(lookups));
    for (std::int64_t& t : asked)
        t = within(random);
    std::int64_t moved = 0;
    const auto start = bench::Clock::now();
    for (const std::int64_t t : asked) {
        const std::int64_t record = *times.RecordAt(t);
        moved += data.SetPosition(std::int32_t(record)) ? 1 : 0;
    }
    const double us = bench::SecondsSince(start) * 1e6 / lookups;
    std::printf("go to time on %zu segments: %.3f us a lookup and page move (%d lookups, %lld moves)\n",
                times.Segments().size(), us, lookups, static_cast<long long>(moved));
    return 0;
}

int Tick(int ticks)
{
    FakeSessionPlatform platform;
    platform.SetPortAvailable(1);
    const QString recording = QDir(platform.ProgramDirectory()).filePath(QStringLiteral("Temp.Rdx"));
    MonitorSession session(platform, recording);
    std::int64_t clockMs = kT0;
    session.SetClock([&clockMs] { return clockMs; });
    session.Begin();
    session.Start();
    std::vector<double> each;
    each.reserve(std::size_t(ticks));
    for (int i = 0; i < ticks; ++i) {
        platform.Advance(1000);
        // The clock's own wobble, well under half a period.
        clockMs += 1000 + (i % 5) * 3 - 6;
        const int count = 20 + i % 17;
        const char bytes[2] = {char(count & 0xFF), char(count >> 8)};
        platform.Feed(1, QByteArray(bytes, 2));
        const double start = ThreadCpuMs();
        (void)session.Tick();
        each.push_back(ThreadCpuMs() - start);
    }
    session.Stop();
    QFile journal(JournalPath(recording));
    const qint64 lines = journal.open(QIODevice::ReadOnly) ? journal.readAll().count('\n') - 1 : -1;
    std::printf("tick with recording and journal: median %.4f ms thread CPU over %d ticks; journal lines %lld\n",
                Median(each), ticks, static_cast<long long>(lines));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const auto count = [&](int at, int otherwise) { return argc > at ? std::atoi(argv[at]) : otherwise; };
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0)
        return Write(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--load") == 0)
        return Load(QString::fromLocal8Bit(argv[2]), count(3, 5));
    if (argc >= 3 && std::strcmp(argv[1], "--goto") == 0)
        return GoTo(QString::fromLocal8Bit(argv[2]), count(3, 100'000));
    if (argc >= 2 && std::strcmp(argv[1], "--tick") == 0)
        return Tick(count(2, 2000));
    std::fprintf(stderr, "usage: %s --write DIR | --load FILE [N] | --goto FILE [N] | --tick [N]\n", argv[0]);
    return 2;
}
