/*
 * Exercises Recording, a plot file kept on disk as CRLF-ended lines: a mode header written by
 * Restart, then one "count,dose" line for each Append. CopyTo and SafeCopy must replace a target
 * whole when they succeed, and on failure must leave it byte for byte as it was, with no other
 * file left beside it. Continue takes over an existing file only when its header gives the mode
 * asked for, dropping a record cut short at the end. Otherwise it refuses with a reason that names
 * the file and leaves the file unchanged.
 */
#include "plotfile/Recording.h"
#include "../common/FailingSource.h"

#include "support/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;

namespace {

using halvik::testing::FailingSource;

// QVERIFY and QCOMPARE return from this helper only, so a failed write is still reported but the
// calling test carries on.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class tst_Recording : public QObject {
    Q_OBJECT

private slots:
    void restartAppendAndCopy()
    {
        QTemporaryDir dir;
        Recording recording(dir.filePath(QStringLiteral("Temp.Rdx")));
        QVERIFY(recording.Restart(2).Succeeded());
        QVERIFY(recording.Append(120, 104).Succeeded());
        QVERIFY(recording.Append(3, 0.052).Succeeded());
        // The dose 0.052 is written without a leading zero, and 104 is written with no decimals.
        const QByteArray expected("2\r\n120,104\r\n3,.052\r\n");
        QCOMPARE(testing::FileBytes(recording.Path()), expected);
        const QString target = dir.filePath(QStringLiteral("saved.Rdx"));
        // This content is longer than what the copy writes, so the comparison below also shows
        // that none of it remains at the end.
        Write(target, "an older, longer plot file that the copy replaces whole\r\n");
        QVERIFY(recording.CopyTo(target).Succeeded());
        QCOMPARE(testing::FileBytes(target), expected);
        // Restart leaves the header alone.
        QVERIFY(recording.Restart(1).Succeeded());
        // After Restart(1) the file holds only the new header line; both records are gone.
        QCOMPARE(testing::FileBytes(recording.Path()), QByteArray("1\r\n"));
    }

    void copyThatFailsMidwayLeavesTheTargetAsItWas()
    {
        // The copy has already opened its target and written a first block
        // when the source fails: the earlier plot file must survive byte for byte.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("saved.Rdx"));
        const QByteArray earlier("1\r\n5,.26\r\n7,.364\r\n");
        Write(target, earlier);
        FailingSource source(8 << 20, 3 << 19);
        const Outcome copied = Recording::SafeCopy(source, target);
        QVERIFY(copied.Failed());
        // The reason carries the text of the read error.
        QCOMPARE(copied.Reason(), QStringLiteral("Input/output error"));
        QCOMPARE(testing::FileBytes(target), earlier);
        // The target is the only file in the directory, so no partial or temporary copy is left
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.Rdx")});
    }

    void missingRecordingIsReportedAndTouchesNothing()
    {
        QTemporaryDir dir;
        Recording recording(dir.filePath(QStringLiteral("gone.Rdx")));
        const QString target = dir.filePath(QStringLiteral("saved.Rdx"));
        Write(target, "1\r\n5,.26\r\n");
        const Outcome copied = recording.CopyTo(target);
        QVERIFY(copied.Failed());
        QVERIFY(!copied.Reason().isEmpty());
        QCOMPARE(testing::FileBytes(target), QByteArray("1\r\n5,.26\r\n"));
    }

    void continueGoesOnWithTheSameRecording_data()
    {
        // The file before (absent when null), the mode asked for, whether it
        // is taken, the file after, and a word the refusal must contain.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("reason");
        // A null QByteArray means no file is written at all, unlike the empty-file row, which
        // writes a zero-byte file and is refused.
        QTest::newRow("missing: a header") << QByteArray() << 1 << true << QByteArray("1\r\n") << "";
        QTest::newRow("same mode: kept") << QByteArray("2\r\n120,104\r\n") << 2 << true
                                         << QByteArray("2\r\n120,104\r\n") << "";
        QTest::newRow("header alone: kept") << QByteArray("4\r\n") << 4 << true << QByteArray("4\r\n") << "";
        // A power cut in the middle of a record: only that record's start goes.
        QTest::newRow("cut record") << QByteArray("1\r\n5,.26\r\n7,.3") << 1 << true << QByteArray("1\r\n5,.26\r\n")
                                    << "";
        // The mode asked for, 1, differs from the file's header, 2, so the file is refused and
        // stays as it was.
        QTest::newRow("other mode: refused") << QByteArray("2\r\n120,104\r\n") << 1 << false
                                             << QByteArray("2\r\n120,104\r\n") << "Minute";
        QTest::newRow("not a plot file") << QByteArray("hello\r\nworld\r\n") << 1 << false
                                         << QByteArray("hello\r\nworld\r\n") << "not a plot file";
        // A header outside the accepted modes is reported as not a plot file.
        QTest::newRow("mode 9") << QByteArray("9\r\n") << 1 << false << QByteArray("9\r\n") << "not a plot file";
        QTest::newRow("empty file") << QByteArray("") << 1 << false << QByteArray("") << "not a plot file";
    }
    void continueGoesOnWithTheSameRecording()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, mode);
        QFETCH(bool, taken);
        QFETCH(QByteArray, after);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        Recording recording(dir.filePath(QStringLiteral("run.Rdx")));
        if (!before.isNull())
            Write(recording.Path(), before);
        const Outcome continued = recording.Continue(std::int16_t(mode));
        QCOMPARE(continued.Succeeded(), taken);
        // An empty expected reason is contained in any string, so the accepted rows pass whatever
        // reason comes back.
        QVERIFY2(continued.Reason().contains(reason), qPrintable(continued.Reason()));
        if (!taken)
            QVERIFY(continued.Reason().contains(QStringLiteral("run.Rdx")));
        // Refused files stay unchanged, and in the cut row the file now ends at the last complete
        // record.
        QCOMPARE(testing::FileBytes(recording.Path()), after);
        if (taken) {
            // After Continue, Append writes after what was kept, so the new record follows a
            // complete CRLF.
            QVERIFY(recording.Append(9, 0.005).Succeeded());
            QVERIFY(testing::FileBytes(recording.Path()).endsWith("\r\n9,.005\r\n"));
        }
    }
};

QTEST_GUILESS_MAIN(tst_Recording)
#include "tst_recording.moc"
