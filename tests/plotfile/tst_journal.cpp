// The journal beside a recording: its lines as written, the timeline read back
// from them (forgiving of every kind of damage), and the copies that take it
// along.

#include "plotfile/Journal.h"
#include "plotfile/Recording.h"
#include "plotfile/Timeline.h"

#include "support/FileBytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;

namespace {

// 2026-12-13T08:00:00.000Z
constexpr std::int64_t kT0 = 1797148800000;

// Replaces the file's whole content with bytes. A failed open is recorded by QVERIFY, which
// returns only from this helper, so the calling test goes on and reports that failure at its end.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds one journal line with no extra keys. As linesAsWritten shows, the text ends in a newline,
// so lines can simply be concatenated after a header.
QByteArray Line(const char* event, std::int64_t record, std::int64_t timeMs)
{
    return JournalLineText({QLatin1String(event), record, timeMs, {}});
}

// The header of the first time mode, which linesAsWritten shows is "second" with a period of 1 s.
// Every timeline below counts one second per record from this header.
const QByteArray kSecondHeader = JournalHeaderText(kTimeModes[0]);

} // namespace

// QtTest runs each private slot as a test function. A slot with the suffix _data supplies the rows
// that the slot of the same name fetches with QFETCH.
class tst_Journal : public QObject {
    Q_OBJECT

private slots:
    // Checks the exact bytes the writer produces for headers and lines, reads one line with an
    // extra key back, and rejects a time with no zone, a record of 0 and a fractional record.
    // Every later expectation is built from kT0, so the first check pins it to the instant its
    // comment names.
    void linesAsWritten()
    {
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(kT0, Qt::UTC).toString(Qt::ISODate),
                 QStringLiteral("2026-12-13T08:00:00Z"));
        QCOMPARE(JournalHeaderText(kTimeModes[0]), QByteArray("{\"halvik_journal\":1,\"mode\":\"second\",\"period_s\":1}\n"));
        QCOMPARE(JournalHeaderText(kTimeModes[3]), QByteArray("{\"halvik_journal\":1,\"mode\":\"day\",\"period_s\":86400}\n"));
        QCOMPARE(Line(JournalEvent::kStart, 1, kT0 + 2),
                 QByteArray("{\"record\":1,\"time\":\"2026-12-13T08:00:00.002Z\",\"event\":\"start\"}\n"));
        // The fourth member holds extra key/value pairs. The writer appends them after the three
        // fixed keys and escapes the quotes and the newline in their text, as the expected bytes
        // below show.
        JournalLine noted{QStringLiteral("continue"), 4214, kT0, {{QStringLiteral("note"), QStringLiteral("a \"b\"\n")}}};
        const QByteArray text = JournalLineText(noted);
        QCOMPARE(text, QByteArray("{\"record\":4214,\"time\":\"2026-12-13T08:00:00.000Z\",\"event\":\"continue\","
                                  "\"note\":\"a \\\"b\\\"\\n\"}\n"));
        // chopped(1) drops the trailing newline, because the parser takes a single line without
        // its end.
        const std::optional<JournalLine> back = ParseJournalLine(text.chopped(1));
        QVERIFY(back);
        QCOMPARE(back->record, 4214);
        QCOMPARE(back->timeMs, kT0);
        QCOMPARE(back->extra.value(QStringLiteral("note")).toString(), QStringLiteral("a \"b\"\n"));
        // A time without its zone would be read in the reader's local time.
        QVERIFY(!JournalTimeOf(u"2026-12-13T08:00:00.000"));
        // A record number of 0 is refused, since records count from 1. readingALine_data relies on
        // this when it uses record 0 to mean "not a line".
        QVERIFY(!ParseJournalLine("{\"record\":0,\"time\":\"2026-12-13T08:00:00.000Z\",\"event\":\"start\"}"));
        // A record must be a whole number in the text. The value 1.5 is refused rather than
        // truncated to 1.
        QVERIFY(!ParseJournalLine("{\"record\":1.5,\"time\":\"2026-12-13T08:00:00.000Z\",\"event\":\"start\"}"));
    }

    // The writer's own lines are read without a JSON parser; anything else
    // goes through one. Both must agree.
    void readingALine_data()
    {
        // Each row gives the text and what must come back. A record of 0 means the parser must
        // reject the line, and the time and event of that row are then not checked.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("record"); // 0: not a line
        QTest::addColumn<qint64>("timeMs");
        QTest::addColumn<QString>("event");
        QTest::newRow("as written") << QByteArray(R"({"record":12,"time":"2026-12-13T08:00:01.250Z","event":"stop"})")
                                    << qint64(12) << qint64(kT0 + 1250) << QStringLiteral("stop");
        // Blanks between JSON tokens and another key order both send the line through the full
        // JSON path. The result must match the writer's own layout in the first row.
        QTest::newRow("spaced") << QByteArray(R"({ "record": 12, "time": "2026-12-13T08:00:01.250Z", "event": "stop" })")
                                << qint64(12) << qint64(kT0 + 1250) << QStringLiteral("stop");
        QTest::newRow("keys in another order")
            << QByteArray(R"({"event":"stop","time":"2026-12-13T08:00:01.250Z","record":12})") << qint64(12)
            << qint64(kT0 + 1250) << QStringLiteral("stop");
        // The time is on the leap day of a leap year, and the expected milliseconds are given as a
        // plain value. The next row uses the same day in a common year, which must be rejected.
        QTest::newRow("leap day") << QByteArray(R"({"record":1,"time":"2028-02-29T00:00:00.000Z","event":"start"})")
                                  << qint64(1) << qint64(1835395200000) << QStringLiteral("start");
        QTest::newRow("no such day") << QByteArray(R"({"record":1,"time":"2026-02-29T00:00:00.000Z","event":"start"})")
                                     << qint64(0) << qint64(0) << QStringLiteral("");
        // ISO 8601's end of a day is the next day's start.
        QTest::newRow("hour 24") << QByteArray(R"({"record":1,"time":"2026-12-13T24:00:00.000Z","event":"start"})")
                                 << qint64(1) << qint64(kT0 + 16 * 3600'000) << QStringLiteral("start");
        // Only the whole end of a day has the second spelling of hour 24. A minute of 60 is
        // refused, and the line with it.
        QTest::newRow("minute 60") << QByteArray(R"({"record":1,"time":"2026-12-13T08:60:00.000Z","event":"start"})")
                                   << qint64(0) << qint64(0) << QStringLiteral("");
        // JSON allows no leading zeros in a number, so "01" makes the whole line unreadable.
        QTest::newRow("leading zero") << QByteArray(R"({"record":01,"time":"2026-12-13T08:00:00.000Z","event":"start"})")
                                      << qint64(0) << qint64(0) << QStringLiteral("");
        // An event name the program never writes, with a non-ASCII letter, is still read and kept
        // as text.
        QTest::newRow("an event of another program")
            << QByteArray(R"({"record":3,"time":"2026-12-13T08:00:00.000Z","event":"Übung"})") << qint64(3) << qint64(kT0)
            << QStringLiteral("Übung");
        // A line that lacks one of the three required keys is not a journal line.
        QTest::newRow("no time") << QByteArray(R"({"record":3,"event":"start"})") << qint64(0) << qint64(0) << QStringLiteral("");
    }
    // Whether a line came back must agree with the record column. On success every field must
    // match, and extra must be empty because no row carries keys beyond the three known ones.
    void readingALine()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, record);
        QFETCH(qint64, timeMs);
        QFETCH(QString, event);
        const std::optional<JournalLine> line = ParseJournalLine(text);
        QCOMPARE(line.has_value(), record > 0);
        if (!line)
            return;
        QCOMPARE(line->record, record);
        QCOMPARE(line->timeMs, timeMs);
        QCOMPARE(line->event, event);
        QVERIFY(line->extra.isEmpty());
    }

    // Records 1..10 from T0, a stop, records 11..20 an hour and five minutes
    // and ten seconds later, an anchor at 16 one second late.
    void timeline()
    {
        // Worked times: records 1..10 run from T0 for 10 s up to the stop at T0+10 s. The resume
        // at record 11 comes 3910 s later, at T0+3920 s. From there, record 16 is predicted at
        // 3925 s, but its anchor says 3926 s.
        const QByteArray journal = kSecondHeader + Line("start", 1, kT0) + Line("stop", 11, kT0 + 10'000)
            + Line("resume", 11, kT0 + 10'000 + 3'910'000) + Line("anchor", 16, kT0 + 3'926'000);
        // The timeline covers 20 records, addressed by indices 0..19, which is why StartOf(20) has
        // no value.
        const Timeline t = TimelineOf(journal, 1, 20);
        QVERIFY(t.Known());
        QVERIFY(!t.PartlyUnknown());
        // There are three runs, records 1..10, 11..15 and 16..20, and the four lines are all kept.
        QCOMPARE(t.Segments().size(), 3u);
        QCOMPARE(t.Lines().size(), 4u);
        QCOMPARE(t.StartOf(0), kT0);
        QCOMPARE(t.StartOf(9), kT0 + 9000);
        // Index 10 is record 11, and it starts at the resume time, not at the 10 s the first run
        // predicts.
        QCOMPARE(t.StartOf(10), kT0 + 3'920'000);
        // Index 14 is record 15: the resume time plus 4 s, at 3924 s.
        QCOMPARE(t.StartOf(14), kT0 + 3'924'000);
        // Index 15 is record 16. It takes the anchor's 3926 s, not the 3925 s predicted.
        QCOMPARE(t.StartOf(15), kT0 + 3'926'000);
        QCOMPARE(t.StartOf(19), kT0 + 3'930'000);
        QVERIFY(!t.StartOf(20));
        // The end is the start of the last record plus one period: 3930 s + 1 s = 3931 s.
        QCOMPARE(t.EndMs(), kT0 + 3'931'000);
        // The gap; the second late at 16 is a gap of its own.
        QCOMPARE(t.Gaps().size(), 2u);
        // beforeRecord is the index of the first record after the gap. fromMs is the stop time.
        QCOMPARE(t.Gaps()[0].beforeRecord, 10);
        QCOMPARE(t.Gaps()[0].fromMs, kT0 + 10'000);
        // The length is 3920 s − 10 s = 3910 s, which is 1 h 5 min 10 s and is written "1:05:10".
        QCOMPARE(GapLengthText(t.Gaps()[0].LengthMs()), QStringLiteral("1:05:10"));
        QCOMPARE(t.Gaps()[1].LengthMs(), 1000);
        // GapsWithin takes an index range. The range 0..9 ends before the gap at index 10. The
        // range 9..10 spans it, and 10..19 holds only the one-second gap before index 15.
        QCOMPARE(t.GapsWithin(0, 9).size(), 0u);
        QCOMPARE(t.GapsWithin(9, 10).size(), 1u);
        QCOMPARE(t.GapsWithin(10, 19).size(), 1u);
        QCOMPARE(t.GapsWithin(0, 19).size(), 2u);
    }

    void recordAt_data()
    {
        QTest::addColumn<qint64>("timeMs");
        QTest::addColumn<qint64>("record");
        // Against a journal with records 1..10 from T0 and record 11 resumed at T0+3920 s, a time
        // before the start clamps to index 0.
        QTest::newRow("before the start") << qint64(kT0 - 999'000) << qint64(0);
        QTest::newRow("the first record") << qint64(kT0 + 999) << qint64(0);
        QTest::newRow("inside") << qint64(kT0 + 4'500) << qint64(4);
        QTest::newRow("end of the first run") << qint64(kT0 + 9'999) << qint64(9);
        // The rows expect a time early in the gap to give the record before it, and a time late in
        // the gap to give the record after it.
        QTest::newRow("early in the gap") << qint64(kT0 + 60'000) << qint64(9);
        QTest::newRow("late in the gap") << qint64(kT0 + 3'900'000) << qint64(10);
        // 3921 s is one second past the resume, so it falls on index 11.
        QTest::newRow("after the gap") << qint64(kT0 + 3'921'000) << qint64(11);
        // A time past the last record clamps to the last index, 19.
        QTest::newRow("after the end") << qint64(kT0 + 9'000'000) << qint64(19);
    }
    void recordAt()
    {
        QFETCH(qint64, timeMs);
        QFETCH(qint64, record);
        // There is no stop line, so the gap is found only from the resume coming 3910 s after
        // record 11's predicted start.
        const QByteArray journal = kSecondHeader + Line("start", 1, kT0) + Line("resume", 11, kT0 + 3'920'000);
        QCOMPARE(TimelineOf(journal, 1, 20).RecordAt(timeMs), record);
    }

    // Damage never fails a read: what makes sense is used, and the timeline
    // says its times are partly unknown.
    void forgivingReading_data()
    {
        // Each row gives the journal bytes, the mode to read with, whether damage must be
        // reported, and the expected start of the last record. Mode 1 matches kSecondHeader, as
        // the "whole" row proves by reading without damage.
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<int>("timeMode");
        QTest::addColumn<bool>("partlyUnknown");
        QTest::addColumn<qint64>("startOfLast"); // record 20 (index 19), -1 for unknown
        const QByteArray good = kSecondHeader + Line("start", 1, kT0);
        QTest::newRow("whole") << good << 1 << false << qint64(kT0 + 19'000);
        QTest::newRow("no journal") << QByteArray() << 1 << true << qint64(-1);
        QTest::newRow("header alone") << kSecondHeader << 1 << true << qint64(-1);
        // left(30) leaves half of a line, as a write cut off would. The whole lines before it are
        // still used, so the last start comes from the start line: T0+19 s.
        QTest::newRow("cut by a power cut")
            << good + Line("anchor", 11, kT0 + 20'000).left(30) << 1 << true << qint64(kT0 + 19'000);
        QTest::newRow("not JSON") << good + "garbage\n" << 1 << true << qint64(kT0 + 19'000);
        // The header names the journal's second mode, not the mode asked for. The whole journal is
        // set aside and no time is known.
        QTest::newRow("another mode") << JournalHeaderText(kTimeModes[1]) + Line("start", 1, kT0) << 1 << true
                                      << qint64(-1);
        // An anchor earlier than the start is ignored, and the times run on from T0.
        QTest::newRow("time going backwards")
            << good + Line("anchor", 11, kT0 - 5000) << 1 << true << qint64(kT0 + 19'000);
        // The anchor at 11 (T0+20 s) is used. The later one at record 5 goes backwards and is
        // dropped, so record 20 is 20 s + 9 s = T0+29 s.
        QTest::newRow("record going backwards")
            << good + Line("anchor", 11, kT0 + 20'000) + Line("anchor", 5, kT0 + 30'000) << 1 << true
            << qint64(kT0 + 29'000);
        // Record 22 lies past the 20 records of the file, so its line is ignored.
        QTest::newRow("index beyond the file")
            << good + Line("anchor", 22, kT0 + 90'000) << 1 << true << qint64(kT0 + 19'000);
        // Record 21 is the record that would follow the last one. A stop line there is normal and
        // is not damage.
        QTest::newRow("the next record's line") << good + Line("stop", 21, kT0 + 20'000) << 1 << false
                                                << qint64(kT0 + 19'000);
        // The first line is at record 11, so records 1..10 have no time. Record 20 is still T0 + 9
        // s.
        QTest::newRow("records before the first time")
            << kSecondHeader + Line("continue", 11, kT0) << 1 << true << qint64(kT0 + 9'000);
        // A blank line is skipped without counting as damage.
        QTest::newRow("a blank line") << good + "\n" + Line("stop", 21, kT0 + 20'000) << 1 << false
                                      << qint64(kT0 + 19'000);
    }
    void forgivingReading()
    {
        QFETCH(QByteArray, journal);
        QFETCH(int, timeMode);
        QFETCH(bool, partlyUnknown);
        QFETCH(qint64, startOfLast);
        // ReadTimeline is given this path directly. An empty journal in a row means no file is
        // written there at all.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.Rdx.jsonl"));
        if (!journal.isEmpty())
            WriteAll(path, journal);
        const Timeline t = ReadTimeline(path, std::int16_t(timeMode), 20);
        // No journal at all is a recording from before journals: nothing to say.
        QCOMPARE(t.PartlyUnknown(), journal.isEmpty() ? false : partlyUnknown);
        // value_or(-1) maps "no time" to the -1 used in the column.
        QCOMPARE(t.StartOf(19).value_or(-1), startOfLast);
    }

    // Records 1..10 would each last a second and end at T0+10 s, but record 11 starts at 9.4 s.
    // The 600 ms overlap belongs to the later record, so 9.5 s finds index 10, not 9.
    void slowClockOverlapsAndMoves()
    {
        // A slow clock: the anchor at 11 comes 600 ms before its prediction.
        // No gap, and the times run on from the anchor.
        const QByteArray journal = kSecondHeader + Line("start", 1, kT0) + Line("anchor", 11, kT0 + 9'400);
        const Timeline t = TimelineOf(journal, 1, 20);
        QVERIFY(!t.PartlyUnknown());
        QCOMPARE(t.Gaps().size(), 0u);
        QCOMPARE(t.StartOf(10), kT0 + 9'400);
        QCOMPARE(t.RecordAt(kT0 + 9'500), 10);
    }

    // ------------------------------------------------------------- writing

    void continueKeepsOrReplaces_data()
    {
        // existing is what lies at the journal path before Continue runs. kept tells whether it
        // was continued, after is the file that must result, and lastKnown is the time of its last
        // whole line.
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<qint64>("lastKnown"); // -1 for none
        const QByteArray good = kSecondHeader + Line("start", 1, kT0) + Line("stop", 4, kT0 + 3500);
        QTest::newRow("missing") << QByteArray() << false << kSecondHeader << qint64(-1);
        QTest::newRow("whole") << good << true << good << qint64(kT0 + 3500);
        // The cut line is taken off the end, leaving exactly the whole lines. Its partial record
        // number does not change the last known time.
        QTest::newRow("last line cut") << good + QByteArray("{\"record\":4,\"ti") << true << good << qint64(kT0 + 3500);
        // A header of another mode is not continued. A fresh header of the requested mode replaces
        // it, and the old file is moved aside.
        QTest::newRow("another mode") << JournalHeaderText(kTimeModes[2]) << false << kSecondHeader << qint64(-1);
        QTest::newRow("not a journal") << QByteArray("hello\n") << false << kSecondHeader << qint64(-1);
    }
    void continueKeepsOrReplaces()
    {
        QFETCH(QByteArray, existing);
        QFETCH(bool, kept);
        QFETCH(QByteArray, after);
        QFETCH(qint64, lastKnown);
        QTemporaryDir dir;
        const QString rdx = dir.filePath(QStringLiteral("run.Rdx"));
        // The writer is made for the recording's path and knows its own journal path, which the
        // test writes to before Continue.
        JournalWriter writer(rdx);
        if (!existing.isEmpty())
            WriteAll(writer.Path(), existing);
        JournalWriter::Found found;
        // Continue must succeed in every row, damaged or missing. Only found and the file's bytes
        // tell the cases apart.
        QVERIFY(writer.Continue(kTimeModes[0], 3, found).Succeeded());
        QCOMPARE(found.kept, kept);
        QCOMPARE(found.lastKnownMs.value_or(-1), lastKnown);
        QCOMPARE(testing::FileBytes(writer.Path()), after);
        // Someone else's journal is kept aside, never written over.
        if (!kept && !existing.isEmpty())
            QCOMPARE(testing::FileBytes(writer.Path() + QStringLiteral(".old")), existing);
    }

    // Builds a recording with one record and a journal, then checks that CopyTo and KeepCopy carry
    // the journal along, remove a stale one, and remove a kept journal together with its copy.
    void copiesTakeTheJournal()
    {
        QTemporaryDir dir;
        const QString rdx = dir.filePath(QStringLiteral("Temp.Rdx"));
        Recording recording(rdx);
        QVERIFY(recording.Restart(1).Succeeded());
        QVERIFY(recording.Journal().Restart(kTimeModes[0]).Succeeded());
        QVERIFY(recording.Journal().Add({QStringLiteral("start"), 1, kT0, {}}).Succeeded());
        QVERIFY(recording.Append(37, 1.924).Succeeded());

        const QString saved = dir.filePath(QStringLiteral("saved.Rdx"));
        QVERIFY(recording.CopyTo(saved).Succeeded());
        // Restart(1) wrote the header "1" and Append wrote one record; both use CR LF line ends.
        QCOMPARE(testing::FileBytes(saved), QByteArray("1\r\n37,1.924\r\n"));
        // The saved copy's journal must be byte for byte the recording's.
        QCOMPARE(testing::FileBytes(JournalPath(saved)), testing::FileBytes(JournalPath(rdx)));

        // A recording without a journal takes away the stale one of an
        // earlier save: its times would be given to other records.
        QVERIFY(QFile::remove(JournalPath(rdx)));
        QVERIFY(recording.CopyTo(saved).Succeeded());
        QVERIFY(!QFile::exists(JournalPath(saved)));

        // The copy kept of an earlier run goes with its journal, and goes
        // with it when it is the oldest.
        QVERIFY(recording.Journal().Restart(kTimeModes[0]).Succeeded());
        const QString folder = dir.filePath(QStringLiteral("Recovered"));
        Recording::Kept kept;
        // Kept copies are named by the given time. With the 1 passed to both calls, the second
        // copy makes the first one's journal go away, as the checks after it expect.
        QVERIFY(recording.KeepCopy(folder, QDateTime(QDate(2026, 12, 13), QTime(8, 0)), 1, kept).Succeeded());
        QCOMPARE(testing::FileBytes(JournalPath(kept.path)), kSecondHeader);
        Recording::Kept newer;
        QVERIFY(recording.KeepCopy(folder, QDateTime(QDate(2026, 12, 13), QTime(9, 0)), 1, newer).Succeeded());
        QVERIFY(!QFile::exists(JournalPath(kept.path)));
        QVERIFY(QFile::exists(JournalPath(newer.path)));
    }
};

// Runs the tests under a QCoreApplication without a GUI. The moc include below supplies the
// Q_OBJECT code of this file's class.
QTEST_GUILESS_MAIN(tst_Journal)
#include "tst_journal.moc"
