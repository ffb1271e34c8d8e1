// The viewer's long work as jobs, without a window: a load or an export
// arrives once with its generation, a newer load drops an older one's result
// even when it has ended already, a cancelled job still arrives (cancelled),
// an abandoned one (the window closing) stops and never arrives, and both
// report their progress; an export cancelled or abandoned leaves its target
// as it was.

#include "support/FileBytes.h"
#include "RecordingFiles.h"
#include "viewer/CsvExport.h"
#include "viewer/ViewerData.h"
#include "viewer/ExportJob.h"
#include "viewer/LoadJob.h"
#include "viewer/ViewerStatistics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace halvik;
using namespace halvik::testing;
using namespace std::chrono_literals;

namespace {

constexpr int kWaitMs = 60000;

struct Files {
    Files()
    {
        if (!dir.isValid())
            qFatal("no temporary directory");
    }
    QString Write(const QString& name, const QByteArray& text) const
    {
        const QString path = dir.filePath(name);
        if (!WriteText(path, text))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Records enough for many blocks of the reader: about `megabytes` MB.
    QString WriteLarge(const QString& name, int megabytes) const
    {
        return Write(name, LargeRecordingText(megabytes));
    }

    QTemporaryDir dir;
};

// Load hooks that count the blocks read and, while `hold` is set, keep the
// load after its block.
struct Blocks {
    ViewerData::LoadHooks Hooks()
    {
        return {{}, [this] {
                    ++read;
                    while (hold)
                        std::this_thread::sleep_for(1ms);
                }};
    }
    // Waits until the load has read a block (and is held there).
    [[nodiscard]] bool WaitForFirst() const
    {
        return QTest::qWaitFor([this] { return read > 0; }, kWaitMs);
    }

    std::atomic<bool> hold{true};
    std::atomic<int> read{0};
};

using PreparedPointer = std::shared_ptr<ViewerData::PreparedLoad>;

// What a spy on LoadJob::Finished caught at `i`.
PreparedPointer ResultAt(const QSignalSpy& spy, qsizetype i)
{
    return spy.at(i).at(0).value<PreparedPointer>();
}

quint64 GenerationAt(const QSignalSpy& spy, qsizetype i)
{
    return spy.at(i).at(1).value<quint64>();
}

// The events posted so far are delivered: a result on its way has arrived.
void Deliver()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestViewerJobs : public QObject {
    Q_OBJECT

private slots:
    // ------------------------------------------------------------- load

    void loadArrivesOnceWithItsGeneration_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("shortOfMemory");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("records");
        QTest::newRow("a recording") << "recording" << false << int(ViewerData::LoadFailure::None) << 90;
        QTest::newRow("a missing file") << "missing" << false << int(ViewerData::LoadFailure::Unreadable) << 0;
        QTest::newRow("not enough memory") << "recording" << true << int(ViewerData::LoadFailure::NotEnoughMemory)
                                           << 0;
    }
    void loadArrivesOnceWithItsGeneration()
    {
        QFETCH(QString, file);
        QFETCH(bool, shortOfMemory);
        QFETCH(int, failure);
        QFETCH(int, records);
        Files files;
        const QString path = file == u"missing" ? files.dir.filePath(QStringLiteral("gone.Rdx"))
                                                : files.Write(QStringLiteral("a.Rdx"), RecordingText(1, Numbered(90)));
        ViewerData::LoadHooks hooks;
        if (shortOfMemory)
            hooks.freeMemory = [] { return std::int64_t(0); };
        LoadJob job;
        QSignalSpy finished(&job, &LoadJob::Finished);
        QCOMPARE(job.Generation(), quint64(0));
        QVERIFY(!job.IsRunning());
        const quint64 generation = job.Start(path, hooks);
        QVERIFY(generation > 0);
        QCOMPARE(job.Generation(), generation);
        QVERIFY(job.IsRunning());
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY(!job.IsRunning());
        job.WaitForIdle();
        Deliver();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(GenerationAt(finished, 0), generation);
        const PreparedPointer result = ResultAt(finished, 0);
        QVERIFY(result);
        QCOMPARE(int(result->failure), failure);
        QCOMPARE(result->count, records);
        // The next load has a generation of its own.
        QVERIFY(job.Start(path, hooks) > generation);
        QVERIFY(finished.wait(kWaitMs));
    }

    // A newer load supersedes an older one: only its result arrives,
    // whether the older one had ended (its result on its way) or was still
    // reading, which it stops doing.
    void supersededLoadIsDropped_data()
    {
        QTest::addColumn<bool>("stillReading");
        QTest::newRow("ended before the newer was asked") << false;
        QTest::newRow("still reading") << true;
    }
    void supersededLoadIsDropped()
    {
        QFETCH(bool, stillReading);
        Files files;
        const QString older = stillReading ? files.WriteLarge(QStringLiteral("older.Rdx"), 4)
                                           : files.Write(QStringLiteral("older.Rdx"), RecordingText(1, Numbered(30)));
        const QString newer = files.Write(QStringLiteral("newer.Rdx"), RecordingText(1, Numbered(45)));
        LoadJob job;
        QSignalSpy finished(&job, &LoadJob::Finished);
        Blocks blocks;
        blocks.hold = stillReading;
        job.Start(older, blocks.Hooks());
        if (stillReading)
            QVERIFY(blocks.WaitForFirst());
        else
            job.WaitForIdle(); // its result is posted, not yet delivered
        const quint64 generation = job.Start(newer, {});
        blocks.hold = false;
        QVERIFY(finished.wait(kWaitMs));
        job.WaitForIdle();
        Deliver();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(GenerationAt(finished, 0), generation);
        QCOMPARE(ResultAt(finished, 0)->count, 45);
        // The older one stopped at its next block.
        if (stillReading)
            QCOMPARE(blocks.read.load(), 1);
    }

    // Cancel stops the reading; the load still arrives, cancelled.
    void cancelledLoadArrivesCancelled()
    {
        Files files;
        const QString large = files.WriteLarge(QStringLiteral("large.Rdx"), 4);
        LoadJob job;
        QSignalSpy finished(&job, &LoadJob::Finished);
        Blocks blocks;
        const quint64 generation = job.Start(large, blocks.Hooks());
        QVERIFY(blocks.WaitForFirst());
        job.Cancel();
        QVERIFY(job.IsRunning());
        blocks.hold = false;
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(GenerationAt(finished, 0), generation);
        QCOMPARE(ResultAt(finished, 0)->failure, ViewerData::LoadFailure::Cancelled);
        QCOMPARE(blocks.read.load(), 1);
    }

    // The window closing abandons its load: it stops reading, and nothing
    // arrives, not even once it has ended.
    void abandonedLoadStopsAndNeverArrives()
    {
        Files files;
        const QString large = files.WriteLarge(QStringLiteral("large.Rdx"), 4);
        LoadJob job;
        QSignalSpy finished(&job, &LoadJob::Finished);
        QSignalSpy progress(&job, &LoadJob::Progress);
        Blocks blocks;
        job.Start(large, blocks.Hooks());
        QVERIFY(blocks.WaitForFirst());
        job.Abandon();
        QVERIFY(!job.IsRunning());
        const qsizetype told = progress.count();
        blocks.hold = false;
        job.WaitForIdle();
        Deliver();
        QTest::qWait(2 * LoadJob::kProgressEveryMs);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(progress.count(), told);
        QCOMPARE(blocks.read.load(), 1);
    }

    // A long load says how far it got: the bytes read and the file's size,
    // once it has run a while and again while it goes on.
    void loadReportsItsProgress()
    {
        Files files;
        const QString large = files.WriteLarge(QStringLiteral("large.Rdx"), 4);
        const qint64 size = QFileInfo(large).size();
        LoadJob job;
        QSignalSpy progress(&job, &LoadJob::Progress);
        QSignalSpy finished(&job, &LoadJob::Finished);
        Blocks blocks;
        job.Start(large, blocks.Hooks());
        QVERIFY(blocks.WaitForFirst());
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 2, kWaitMs);
        for (const QList<QVariant>& told : progress) {
            QVERIFY(told.at(0).toLongLong() > 0);
            QVERIFY(told.at(0).toLongLong() < size);
            QCOMPARE(told.at(1).toLongLong(), size);
        }
        blocks.hold = false;
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(ResultAt(finished, 0)->failure, ViewerData::LoadFailure::None);
        // Nothing is told once the load has arrived.
        const qsizetype told = progress.count();
        QTest::qWait(2 * LoadJob::kProgressEveryMs);
        QCOMPARE(progress.count(), told);
    }

    // ----------------------------------------------------------- export

    // The export arrives once, written whole, having told its rows as it
    // went: never more than in all, never fewer than told before.
    void exportWritesAndReports()
    {
        Files files;
        ViewerData data;
        data.SetDataFile(files.Write(QStringLiteral("long.Rdx"), RecordingText(1, Values(150000, [](int i) {
                                                                                    return double(i % 40);
                                                                                }))));
        QVERIFY(data.LoadDataFile().read);
        (void)data.SetUpScale(ViewerData::Scale::X1);
        const QString csv = files.dir.filePath(QStringLiteral("long.csv"));
        ExportJob job;
        QSignalSpy progress(&job, &ExportJob::Progress);
        QSignalSpy finished(&job, &ExportJob::Finished);
        const quint64 generation = job.Start(data, ViewerDose::Of(data, QStringLiteral("SI")), csv);
        QVERIFY(job.IsRunning());
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).value<quint64>(), generation);
        const auto result = finished.at(0).at(0).value<CsvExportResult>();
        QVERIFY(result.outcome.Succeeded());
        QVERIFY(!result.cancelled);
        QCOMPARE(FileBytes(csv).count('\n'), 150001);
        QVERIFY(!progress.isEmpty());
        qint64 before = 0;
        for (const QList<QVariant>& told : progress) {
            QCOMPARE(told.at(1).toLongLong(), CsvRowCount(data));
            QVERIFY(told.at(0).toLongLong() >= before);
            QVERIFY(told.at(0).toLongLong() <= told.at(1).toLongLong());
            before = told.at(0).toLongLong();
        }
    }

    // Told to stop, or abandoned, an export leaves the file it was to
    // replace as it was, and tells no progress after.
    void stoppedExportLeavesTheTarget_data()
    {
        QTest::addColumn<bool>("abandoned");
        QTest::newRow("cancelled") << false;
        QTest::newRow("abandoned") << true;
    }
    void stoppedExportLeavesTheTarget()
    {
        QFETCH(bool, abandoned);
        Files files;
        ViewerData data;
        data.SetDataFile(files.Write(QStringLiteral("long.Rdx"), RecordingText(1, Numbered(150000))));
        QVERIFY(data.LoadDataFile().read);
        (void)data.SetUpScale(ViewerData::Scale::X1);
        const QByteArray before = "index,start_s\r\n0,0\r\n";
        const QString csv = files.Write(QStringLiteral("kept.csv"), before);
        ExportJob job;
        // After its first part the export waits to be told to stop.
        job.SetPause([](const std::atomic<bool>& cancelled) {
            while (!cancelled)
                std::this_thread::sleep_for(1ms);
        });
        QSignalSpy progress(&job, &ExportJob::Progress);
        QSignalSpy finished(&job, &ExportJob::Finished);
        const quint64 generation = job.Start(data, ViewerDose::Of(data, QStringLiteral("SI")), csv);
        if (abandoned) {
            job.Abandon();
            job.WaitForIdle();
            Deliver();
            QCOMPARE(finished.count(), 0);
        } else {
            job.Cancel();
            QVERIFY(finished.wait(kWaitMs));
            QCOMPARE(finished.at(0).at(1).value<quint64>(), generation);
            QVERIFY(finished.at(0).at(0).value<CsvExportResult>().cancelled);
        }
        QVERIFY(!job.IsRunning());
        QCOMPARE(progress.count(), 0);
        QCOMPARE(FileBytes(csv), before);
        QCOMPARE(QDir(files.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("kept.csv"), QStringLiteral("long.Rdx")}));
    }
};

QTEST_GUILESS_MAIN(TestViewerJobs)
#include "tst_viewerjobs.moc"
