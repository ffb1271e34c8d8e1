// Loading a recording into the viewer's data: the record count, the time
// mode, the minute and hour series, the opening scale, and what a failed or
// odd load leaves behind.

#include "RecordingFiles.h"
#include "common/NumberText.h"
#include "viewer/ViewerData.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace halvik;
using namespace halvik::testing;

namespace {

QList<double> ToList(std::span<const double> values)
{
    return QList<double>(values.begin(), values.end());
}

QList<double> ToList(const RecordValues& values)
{
    return QList<double>(values.begin(), values.end());
}

// The same double, bit for bit.
bool Same(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The averages as plain doubles, one value after the other: each entry the
// sum of its 60 inputs (all there are when fewer) divided by 60, rounded to
// 3 decimals half to even.
QList<double> DoubleAverages(const QList<double>& inputs, qsizetype entries)
{
    QList<double> result;
    for (qsizetype k = 0; k < entries; ++k) {
        double sum = 0;
        for (qsizetype i = 60 * k; i < std::min(60 * k + 60, inputs.size()); ++i)
            sum += inputs[i];
        result << RoundHalfEven(sum / 60, 3);
    }
    return result;
}

// n values drawn by `draw` from a generator seeded by n, so rows differ.
template <typename F>
QList<double> Drawn(int n, F draw)
{
    std::mt19937_64 random{std::uint64_t(n)};
    QList<double> values;
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values << draw(random, i);
    return values;
}

} // namespace

class TestViewerData : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString PathOf(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // Loads `text` from a file of its own into `data`.
    ViewerData::LoadOutcome Load(ViewerData& data, const char* name, const QByteArray& text)
    {
        const QString path = PathOf(name);
        if (!WriteText(path, text))
            qFatal("cannot write %s", qPrintable(path));
        data.SetDataFile(path);
        return data.LoadDataFile();
    }

    // A Minute recording of 7200 records whose minute k averages to k.
    ViewerData::LoadOutcome LoadHourLong(ViewerData& data)
    {
        return Load(data, "previous.Rdx", RecordingText(2, Values(7200, [](int i) { return double((i - 1) / 60); })));
    }

private slots:
    void series_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QList<double>>("minuteStart"); // the first minute entries
        QTest::addColumn<QList<double>>("hourEntries");
        QTest::addColumn<int>("openingScale");

        // Short of a minute, the sum is still divided by 60, not by the count.
        QTest::newRow("59 ones: one minute of 59/60")
            << Values(59, [](int) { return 1.0; }) << 1 << 0 << QList<double>{0.983} << QList<double>{}
            << int(ViewerData::Scale::X1);
        QTest::newRow("60 records: their average") << Numbered(60) << 1 << 0 << QList<double>{30.5}
                                                   << QList<double>{} << int(ViewerData::Scale::X1);
        // 3.75 / 60 is 0.0625 exactly: the half goes to the even digit.
        QTest::newRow("average on a half rounds to even")
            << Values(60, [](int i) { return i == 1 ? 3.75 : 0.0; }) << 1 << 0 << QList<double>{0.062}
            << QList<double>{} << int(ViewerData::Scale::X1);
        QTest::newRow("11.25 / 60 rounds up to even")
            << Values(60, [](int i) { return i == 1 ? 11.25 : 0.0; }) << 1 << 0 << QList<double>{0.188}
            << QList<double>{} << int(ViewerData::Scale::X1);
        // Records after the last whole minute enter no minute entry.
        QTest::newRow("61 records: the 61st is left out")
            << Values(61, [](int i) { return i == 61 ? 6000.0 : 1.0; }) << 1 << 0 << QList<double>{1.0}
            << QList<double>{} << int(ViewerData::Scale::X1);
        QTest::newRow("7200 records: two hours")
            << Values(7200, [](int i) { return double((i - 1) / 60); }) << 120 << 2
            << QList<double>{0, 1, 2, 3} << QList<double>{29.5, 89.5} << int(ViewerData::Scale::X60);
        QTest::newRow("3598 records open at 1X")
            << Numbered(3598) << 59 << 0 << QList<double>{30.5, 90.5} << QList<double>{} << int(ViewerData::Scale::X1);
        QTest::newRow("3599 records open at 60X")
            << Numbered(3599) << 59 << 0 << QList<double>{30.5} << QList<double>{} << int(ViewerData::Scale::X60);
        QTest::newRow("86398 records open at 60X")
            << Values(86398, [](int) { return 2.0; }) << 1439 << 23 << QList<double>{2.0} << QList<double>{2, 2}
            << int(ViewerData::Scale::X60);
        QTest::newRow("86399 records open at 3600X")
            << Values(86399, [](int) { return 2.0; }) << 1439 << 23 << QList<double>{2.0} << QList<double>{2, 2}
            << int(ViewerData::Scale::X3600);
    }

    void series()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, minutes);
        QFETCH(int, hours);
        QFETCH(QList<double>, minuteStart);
        QFETCH(QList<double>, hourEntries);
        QFETCH(int, openingScale);

        ViewerData data;
        const auto outcome = Load(data, "series.Rdx", RecordingText(1, values));
        QVERIFY(outcome.read);
        QCOMPARE(outcome.valueAxisTitle, std::optional<QString>(QStringLiteral("Counts Per Second")));
        QCOMPARE(data.NumPoints(), values.size());
        QCOMPARE(ToList(data.RecordPoints()), values);
        QCOMPARE(data.FileTimeMode(), 1);
        QCOMPARE(data.NumMinutes(), minutes);
        QCOMPARE(qsizetype(data.MinutePoints().size()), minutes);
        QCOMPARE(ToList(data.MinutePoints().first(std::size_t(minuteStart.size()))), minuteStart);
        QCOMPARE(data.NumHours(), hours);
        QCOMPARE(ToList(data.HourPoints()).mid(0, hourEntries.size()), hourEntries);
        QCOMPARE(qsizetype(data.HourPoints().size()), hours);
        QCOMPARE(int(data.ScalesAfterLoad().back()), openingScale);
        QCOMPARE(int(data.ScalesAfterLoad().front()), int(ViewerData::Scale::X1));
    }

    // However compactly the records are held, the records, the minute and
    // hour series and so every number shown are the doubles that holding
    // every value as a double and adding them one after the other gives.
    void seriesEqualTheDoublePath_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("width"); // how the records are held

        const int u16 = int(RecordValues::Width::U16), u32 = int(RecordValues::Width::U32),
                  wide = int(RecordValues::Width::Double);
        const int block = int(RecordValues::kBlockSize);
        QTest::newRow("59 counts") << Values(59, [](int i) { return double(i % 7); }) << u16;
        QTest::newRow("60 numbered") << Numbered(60) << u16;
        QTest::newRow("7200 numbered") << Numbered(7200) << u16;
        QTest::newRow("a day of a counter and a minute more")
            << Drawn(86460 + 61, [](auto& r, int) { return double(std::poisson_distribution<int>(25)(r)); }) << u16;
        QTest::newRow("readings over all 16 bits")
            << Drawn(7260, [](auto& r, int) { return double(std::uniform_int_distribution<int>(0, 65535)(r)); })
            << u16;
        QTest::newRow("past a block, one above 16 bits at its end")
            << Drawn(block + 3661, [block](auto& r, int i) {
                   return i == block - 1 ? 65536.0 : double(std::uniform_int_distribution<int>(60000, 65535)(r));
               })
            << u32;
        // 60 of them add up far beyond 32 bits.
        QTest::newRow("totals just below 2^32")
            << Drawn(3661, [](auto& r, int) {
                   return double(std::uniform_int_distribution<std::uint32_t>(4'000'000'000u, 4'294'967'295u)(r));
               })
            << u32;
        QTest::newRow("day totals above 32 bits")
            << Drawn(3661, [](auto& r, int) { return double(std::uniform_int_distribution<std::int64_t>(0, std::int64_t(1) << 40)(r)); })
            << wide;
        QTest::newRow("three-decimal values")
            << Drawn(3661, [](auto& r, int) { return std::uniform_int_distribution<int>(0, 99999)(r) / 1000.0; }) << wide;
        QTest::newRow("negative and whole")
            << Drawn(3661, [](auto& r, int) { return double(std::uniform_int_distribution<int>(-500, 500)(r)); }) << wide;
        QTest::newRow("largest doubles: the sums overflow")
            << Values(7200, [](int i) { return i % 2 ? std::numeric_limits<double>::max() : 1e300; }) << wide;
    }

    void seriesEqualTheDoublePath()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, width);

        ViewerData data;
        QVERIFY(Load(data, "double.Rdx", RecordingText(1, values)).read);
        QCOMPARE(int(data.RecordPoints().Held()), width);
        const QList<double> minutes = DoubleAverages(values, std::max<qsizetype>(values.size() / 60, 1));
        const QList<double> hours = DoubleAverages(minutes, minutes.size() / 60);

        QCOMPARE(data.NumPoints(), values.size());
        QCOMPARE(data.NumMinutes(), minutes.size());
        QCOMPARE(data.NumHours(), hours.size());
        for (qsizetype i = 0; i < values.size(); ++i)
            QVERIFY2(Same(data.RecordPoints()[std::size_t(i)], values[i]), qPrintable(QString::number(i)));
        for (qsizetype k = 0; k < minutes.size(); ++k)
            QVERIFY2(Same(data.MinutePoints()[std::size_t(k)], minutes[k]), qPrintable(QString::number(k)));
        for (qsizetype l = 0; l < hours.size(); ++l)
            QVERIFY2(Same(data.HourPoints()[std::size_t(l)], hours[l]), qPrintable(QString::number(l)));
    }

    void timeModeTitles_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("timeMode");
        QTest::addColumn<QString>("title"); // "" when the titles stay

        QTest::newRow("1 Second") << QByteArray("1") << 1 << QStringLiteral("Counts Per Second");
        QTest::newRow("2 Minute") << QByteArray("2") << 2 << QStringLiteral("Counts Per Minute");
        QTest::newRow("3 Hour") << QByteArray("3") << 3 << QStringLiteral("Counts Per Hour");
        QTest::newRow("4 Day") << QByteArray("4") << 4 << QStringLiteral("Counts Per Day");
        QTest::newRow("7 names none") << QByteArray("7") << 7 << QString();
        QTest::newRow("2.5 rounds to even 2") << QByteArray("2.5") << 2 << QStringLiteral("Counts Per Minute");
        QTest::newRow("3.5 rounds to even 4") << QByteArray("3.5") << 4 << QStringLiteral("Counts Per Day");
        QTest::newRow("words read as 0") << QByteArray("Second") << 0 << QString();
        // Far outside 16 bits: no time mode, and the load still completes.
        QTest::newRow("1E10 names none") << QByteArray("1E10") << 0 << QString();
    }

    void timeModeTitles()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, timeMode);
        QFETCH(QString, title);

        ViewerData data;
        const auto outcome = Load(data, "mode.Rdx", header + "\r\n5,.1\r\n7,.2\r\n");
        QVERIFY(outcome.read);
        QCOMPARE(data.FileTimeMode(), timeMode);
        QCOMPARE(outcome.valueAxisTitle.value_or(QString()), title);
        QCOMPARE(ToList(data.RecordPoints()), (QList<double>{5, 7}));
        QCOMPARE(ToList(data.MinutePoints()), QList<double>{0.2});
    }

    void plainWordsReadAsZero()
    {
        ViewerData data;
        const auto outcome = Load(data, "words.txt", "Dear reader,\r\nthese are,plain words\r\nand nothing,else\r\n");
        QVERIFY(outcome.read);
        QCOMPARE(data.NumPoints(), 2);
        QCOMPARE(ToList(data.RecordPoints()), (QList<double>{0, 0}));
        QCOMPARE(ToList(data.MinutePoints()), QList<double>{0});
        QVERIFY(!outcome.valueAxisTitle);
    }

    // A file that cannot be opened changes nothing but the name.
    void unreadableFileKeepsPreviousData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QStringLiteral("missing.Rdx");
        QTest::newRow("a folder") << QStringLiteral(".");
    }

    void unreadableFileKeepsPreviousData()
    {
        QFETCH(QString, name);
        ViewerData data;
        QVERIFY(LoadHourLong(data).read);

        const QString path = m_dir.filePath(name);
        data.SetDataFile(path);
        const auto outcome = data.LoadDataFile();
        QVERIFY(!outcome.read);
        QVERIFY(!outcome.valueAxisTitle);
        QCOMPARE(data.DataFile(), path);
        QCOMPARE(data.NumPoints(), 7200);
        QCOMPARE(data.RecordPoints().size(), std::size_t(7200));
        QCOMPARE(data.FileTimeMode(), 2);
        QCOMPARE(data.NumMinutes(), 120);
        QCOMPARE(data.MinutePoints()[119], 119.0);
        QCOMPARE(data.NumHours(), 2);
        QCOMPARE(data.ScalesAfterLoad().back(), ViewerData::Scale::X60);
    }

    // A file without records names itself but keeps the titles, the time
    // mode and the series of the previous load; nothing is drawn from it.
    void noRecordsKeepsTitlesAndSeries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a fresh working file") << QByteArray("3\r\n");
        QTest::newRow("an empty file") << QByteArray();
    }

    void noRecordsKeepsTitlesAndSeries()
    {
        QFETCH(QByteArray, text);
        ViewerData data;
        QVERIFY(LoadHourLong(data).read);

        const auto outcome = Load(data, "empty.Rdx", text);
        QVERIFY(outcome.read);
        QVERIFY(!outcome.valueAxisTitle);
        QCOMPARE(data.NumPoints(), 0);
        QVERIFY(data.RecordPoints().empty());
        QCOMPARE(data.FileTimeMode(), 2);
        QCOMPARE(data.NumMinutes(), 120);
        QCOMPARE(data.MinutePoints().size(), std::size_t(120));
        QCOMPARE(data.NumHours(), 2);
        QCOMPARE(data.ScalesAfterLoad(), std::vector<ViewerData::Scale>{ViewerData::Scale::X1});
        QCOMPARE(data.SetUpScale(ViewerData::Scale::X1).total, 0);
        QVERIFY(!data.PageAt(0));
    }

    // The last line holds a value without its dose: the reading pass meets
    // the end of the file after that value. The records read are the
    // recording, with its own time mode and series; nothing of the previous
    // file is left beside them.
    void endOfFileInReadingPass_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("minutes");

        QTest::newRow("F = 4: two records") << QByteArray("3\r\n5,.1\r\n7") << QList<double>{5, 7}
                                            << QList<double>{0.2};
        QTest::newRow("F = 4 with a line end") << QByteArray("3\r\n5,.1\r\n7\r\n") << QList<double>{5, 7}
                                               << QList<double>{0.2};
        // 3599 records and a lone value: F = 7200, N = 3599.5 rounded to even.
        const QList<double> ones = Values(3599, [](int) { return 1.0; });
        QTest::newRow("an hour, the last dose missing")
            << RecordingText(3, ones) + "1" << ones + QList<double>{1} << Values(60, [](int) { return 1.0; });
    }

    void endOfFileInReadingPass()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, minutes);

        ViewerData data;
        QVERIFY(LoadHourLong(data).read);
        const auto outcome = Load(data, "short.Rdx", text);
        QVERIFY(outcome.read);
        QCOMPARE(outcome.valueAxisTitle, std::optional<QString>(QStringLiteral("Counts Per Hour")));
        QCOMPARE(data.FileTimeMode(), 3);
        QCOMPARE(data.NumPoints(), values.size());
        QCOMPARE(ToList(data.RecordPoints()), values);
        QCOMPARE(ToList(data.MinutePoints()), minutes);
        QCOMPARE(data.NumMinutes(), minutes.size());
        QCOMPARE(data.NumHours(), minutes.size() / 60);
    }

    // A load that is refused for want of memory, or cancelled, changes
    // nothing, as a file that cannot be opened; only memory short gets a
    // word for the user. Exactly the memory a file might need is enough.
    void refusedLoadKeepsPreviousData_data()
    {
        QTest::addColumn<qint64>("shortBy"); // bytes of memory below the estimate; -1: enough
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("failure");
        QTest::newRow("one byte short") << qint64(1) << false << int(ViewerData::LoadFailure::NotEnoughMemory);
        QTest::newRow("nothing free") << qint64(-2) << false << int(ViewerData::LoadFailure::NotEnoughMemory);
        QTest::newRow("cancelled") << qint64(0) << true << int(ViewerData::LoadFailure::Cancelled);
        QTest::newRow("just enough") << qint64(0) << false << int(ViewerData::LoadFailure::None);
    }

    void refusedLoadKeepsPreviousData()
    {
        QFETCH(qint64, shortBy);
        QFETCH(bool, cancelled);
        QFETCH(int, failure);
        ViewerData data;
        QVERIFY(LoadHourLong(data).read);
        const QString path = PathOf("next.Rdx");
        QVERIFY(WriteText(path, RecordingText(1, Numbered(100))));
        const std::int64_t needed = ViewerData::MemoryToLoad(QFileInfo(path).size());
        const std::int64_t free = shortBy == -2 ? 0 : needed - shortBy;
        data.SetLoadHooks({[free] { return free; }, {}});

        ViewerData::LoadProgress progress;
        progress.cancel = cancelled;
        data.SetDataFile(path);
        const auto outcome = data.Take(ViewerData::Prepare(path, data.Hooks(), &progress));
        QCOMPARE(int(outcome.failure), failure);
        if (outcome.failure == ViewerData::LoadFailure::None) {
            QVERIFY(outcome.read);
            QVERIFY(outcome.note.isEmpty());
            QCOMPARE(data.NumPoints(), 100);
            return;
        }
        QVERIFY(!outcome.read);
        QVERIFY(!outcome.valueAxisTitle);
        if (outcome.failure == ViewerData::LoadFailure::NotEnoughMemory) {
            const QString expected = QStringLiteral("Not enough memory to load this recording (needs about %1 MB, %2 MB free)")
                                         .arg((needed + (1 << 20) - 1) >> 20)
                                         .arg(free >> 20);
            QCOMPARE(outcome.note, expected);
        } else {
            QVERIFY(outcome.note.isEmpty());
        }
        QCOMPARE(data.DataFile(), path);
        QCOMPARE(data.NumPoints(), 7200);
        QCOMPARE(data.FileTimeMode(), 2);
        QCOMPARE(data.NumMinutes(), 120);
        QCOMPARE(data.MinutePoints()[119], 119.0);
        QCOMPARE(data.NumHours(), 2);
    }

    // The estimate made before reading is never below what the load then
    // takes, even when every record is as short as can be and a last value
    // turns all of them into doubles; nor is it far above that.
    void memoryEstimateCoversTheLoad_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("bytesPerFileByte"); // at most, for a large file
        QByteArray shortest = "1\n";
        for (int i = 0; i < 300'000; ++i)
            shortest += ",\n";
        QTest::newRow("empty records, then a fraction") << shortest + ".5" << 4.1;
        QTest::newRow("a year's kind of record") << RecordingText(1, Values(200'000, [](int i) { return double(i % 90); }))
                                                 << 4.1;
        QTest::newRow("one record") << QByteArray("1\r\n7,.052\r\n") << 0.0;
    }

    void memoryEstimateCoversTheLoad()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, bytesPerFileByte);
        ViewerData data;
        QVERIFY(Load(data, "estimate.Rdx", text).read);
        if (text.endsWith(".5"))
            QCOMPARE(data.RecordPoints().Held(), RecordValues::Width::Double);
        const std::int64_t estimate = ViewerData::MemoryToLoad(text.size());
        const auto held = std::int64_t(data.RecordPoints().BytesHeld()
                                       + (data.MinutePoints().size() + data.HourPoints().size()) * sizeof(double));
        QVERIFY2(held <= estimate, qPrintable(QStringLiteral("%1 held, %2 estimated").arg(held).arg(estimate)));
        if (bytesPerFileByte > 0)
            QVERIFY2(double(estimate) <= bytesPerFileByte * double(text.size()) + 2e6,
                     qPrintable(QStringLiteral("%1 estimated for %2 bytes").arg(estimate).arg(text.size())));
        QVERIFY(ViewerData::FreeMemory() > 0);
    }

    // Memory that runs out during the read, whatever the estimate said,
    // fails the load cleanly with a note. Tried in a child process whose
    // address space is held to a little more than it uses.
    void memoryRunningOutFailsCleanly()
    {
#if !defined(Q_OS_LINUX)
        QSKIP("address space limits are tried on Linux");
#elif defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer needs more address space than any limit leaves");
#else
        // 96 MB of doubles once read, in a file of 48 MB written a
        // megabyte at a time: no large block freed by the test itself is
        // left in the address space for the child to reuse.
        const QString path = PathOf("large fractions.Rdx");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write("1\n") == 2);
            const QByteArray chunk = QByteArray(".5,\n").repeated(1 << 18);
            for (int i = 0; i < 48; ++i)
                QVERIFY(file.write(chunk) == chunk.size());
        }
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            const rlimit limit{rlim_t(pages * ::sysconf(_SC_PAGESIZE) + (16 << 20)),
                               rlim_t(pages * ::sysconf(_SC_PAGESIZE) + (16 << 20))};
            if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(3);
            ViewerData data;
            data.SetLoadHooks({[] { return std::numeric_limits<std::int64_t>::max(); }, {}});
            data.SetDataFile(path);
            const auto outcome = data.LoadDataFile();
            const bool clean = !outcome.read && outcome.failure == ViewerData::LoadFailure::NotEnoughMemory
                && outcome.note == QStringLiteral("Not enough memory to load this recording")
                && data.NumPoints() == 0;
            // 1 when the load fails otherwise, 2 when it reads what did not fit.
            ::_exit(clean ? 0 : outcome.read ? 2 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the child did not end by itself");
        QCOMPARE(WEXITSTATUS(status), 0);
#endif
    }

    // Loading again replaces everything, also with a shorter recording.
    void reloadReplaces()
    {
        ViewerData data;
        QVERIFY(LoadHourLong(data).read);
        QVERIFY(Load(data, "short.Rdx", RecordingText(4, Numbered(3))).read);
        QCOMPARE(data.NumPoints(), 3);
        QCOMPARE(ToList(data.RecordPoints()), (QList<double>{1, 2, 3}));
        QCOMPARE(data.FileTimeMode(), 4);
        QCOMPARE(data.NumMinutes(), 1);
        QCOMPARE(ToList(data.MinutePoints()), QList<double>{0.1});
        QCOMPARE(data.NumHours(), 0);
        QVERIFY(data.HourPoints().empty());
    }
};

QTEST_GUILESS_MAIN(TestViewerData)
#include "tst_viewerdata.moc"
