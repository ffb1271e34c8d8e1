// What the viewer says of time, without a window: the words of a time and a
// span, the gaps of a page and of the recording, what each point stands for,
// the entry that holds a time, and what a damaged or missing journal leaves.

#include "JournalFiles.h"
#include "viewer/ViewerTimes.h"

#include <QTemporaryDir>
#include <QTest>

using namespace halvik;
using namespace halvik::testing;

namespace {

using Scale = ViewerData::Scale;

// Central European winter time, fixed, so nothing here depends on the
// machine's zone.
const ClockZone kCet{QTimeZone(3600)};

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
}

// The morning recording loaded, with its journal or another one in its place
// (an empty `journal` writes none).
struct Loaded {
    explicit Loaded(const QByteArray& journal = morning::Journal(), const QByteArray& recording = morning::Recording())
    {
        const QString path = directory.filePath(QStringLiteral("Morning.Rdx"));
        if (!WriteText(path, recording) || (!journal.isEmpty() && !WriteText(JournalPath(path), journal)))
            qFatal("cannot write the recording");
        data.SetDataFile(path);
        if (!data.LoadDataFile().read)
            qFatal("cannot load the recording");
    }
    ViewerData& At(Scale scale, std::int32_t position)
    {
        data.SetUpScale(scale);
        data.SetPosition(position);
        return data;
    }

    QTemporaryDir directory;
    ViewerData data;
};

} // namespace

class tst_ViewerTimes : public QObject {
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ words

    void timeText_data()
    {
        QTest::addColumn<qint64>("utc");
        QTest::addColumn<QString>("zone"); // an IANA name, or "" for an hour east
        QTest::addColumn<QString>("text");
        QTest::newRow("an hour east") << qint64(Utc(2026, 12, 13, 7, 40, 2)) << ""
                                      << "13 Dec 2026 08:40:02 (UTC+01:00)";
        QTest::newRow("summer in Berlin") << qint64(Utc(2026, 7, 1, 22, 5, 9)) << "Europe/Berlin"
                                          << "2 Jul 2026 00:05:09 (UTC+02:00)";
        QTest::newRow("west of UTC, half hours") << qint64(Utc(2026, 1, 5, 12, 0, 0)) << "America/St_Johns"
                                                 << "5 Jan 2026 08:30:00 (UTC-03:30)";
        QTest::newRow("UTC itself") << qint64(Utc(2027, 3, 31, 23, 59, 59)) << "UTC"
                                    << "31 Mar 2027 23:59:59 (UTC+00:00)";
        QTest::newRow("milliseconds are not shown") << qint64(Utc(2026, 12, 13, 7, 40, 2) + 999) << ""
                                                    << "13 Dec 2026 08:40:02 (UTC+01:00)";
    }
    void timeText()
    {
        QFETCH(qint64, utc);
        QFETCH(QString, zone);
        QFETCH(QString, text);
        const ClockZone clock = zone.isEmpty() ? kCet : ClockZone{QTimeZone(zone.toLatin1())};
        QVERIFY(clock.zone->isValid());
        QCOMPARE(TimeText(utc, clock), text);
    }

    void spanText_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("text");
        QTest::newRow("one day: the date once") << qint64(Utc(2026, 12, 13, 7, 40, 2))
                                                << qint64(Utc(2026, 12, 13, 7, 41, 1)) << ""
                                                << "13 Dec 2026 08:40:02 – 08:41:01 (UTC+01:00)";
        // 23:59 UTC is already the next day an hour east.
        QTest::newRow("over midnight: both dates") << qint64(Utc(2026, 12, 13, 22, 30, 0))
                                                   << qint64(Utc(2026, 12, 13, 23, 30, 0)) << ""
                                                   << "13 Dec 2026 23:30:00 – 14 Dec 2026 00:30:00 (UTC+01:00)";
        QTest::newRow("over new year") << qint64(Utc(2026, 12, 31, 22, 0, 0)) << qint64(Utc(2027, 1, 2, 9, 0, 0))
                                       << "" << "31 Dec 2026 23:00:00 – 2 Jan 2027 10:00:00 (UTC+01:00)";
        QTest::newRow("a single time") << qint64(Utc(2026, 12, 13, 7, 40, 2)) << qint64(Utc(2026, 12, 13, 7, 40, 2))
                                       << "" << "13 Dec 2026 08:40:02 (UTC+01:00)";
        // The clocks go forward at 02:00 local: each end keeps its own offset.
        QTest::newRow("into summer time") << qint64(Utc(2026, 3, 29, 0, 30, 0)) << qint64(Utc(2026, 3, 29, 1, 30, 0))
                                          << "Europe/Berlin"
                                          << "29 Mar 2026 01:30:00 (UTC+01:00) – 29 Mar 2026 03:30:00 (UTC+02:00)";
    }
    void spanText()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(QString, zone);
        QFETCH(QString, text);
        const ClockZone clock = zone.isEmpty() ? kCet : ClockZone{QTimeZone(zone.toLatin1())};
        QCOMPARE(SpanText(from, to, clock), text);
    }

    void gapsText_data()
    {
        QTest::addColumn<QList<qint64>>("lengths");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<qint64>{} << "";
        QTest::newRow("one") << QList<qint64>{120000} << "1 gap of 0:02:00";
        QTest::newRow("the longest not first") << QList<qint64>{30000, 3910000, 5000} << "3 gaps, longest 1:05:10";
        QTest::newRow("days") << QList<qint64>{90061000, 1000} << "2 gaps, longest 1 d 1:01:01";
    }
    void gapsText()
    {
        QFETCH(QList<qint64>, lengths);
        QFETCH(QString, text);
        std::vector<Timeline::Gap> gaps;
        std::int64_t at = 0;
        for (const qint64 length : lengths) {
            gaps.push_back({std::int64_t(gaps.size() + 1), at, at + length});
            at += length + 1000;
        }
        QCOMPARE(GapsText(gaps), text);
    }

    // ------------------------------------------------------------ pages

    // The page's span runs from its first point's time to its last's; its
    // gaps are those that fall between two of its points.
    void pageTimes_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("gapRows");
        QTest::newRow("1X first page, no gap")
            << int(Scale::X1) << 0 << "13 Dec 2026 08:40:02 – 08:41:01 (UTC+01:00)" << QList<int>{};
        QTest::newRow("1X the long gap after row 20")
            << int(Scale::X1) << 100 << "13 Dec 2026 08:41:42 – 09:47:51 (UTC+01:00), 1 gap of 1:05:10"
            << QList<int>{20};
        // The short gap comes before record index 160: the page must show
        // index 160 for it to lie between two of its points.
        QTest::newRow("1X both gaps, the second on the page's last edge")
            << int(Scale::X1) << 101 << "13 Dec 2026 08:41:43 – 09:48:22 (UTC+01:00), 2 gaps, longest 1:05:10"
            << QList<int>{19, 59};
        QTest::newRow("1X a gap right after the first row")
            << int(Scale::X1) << 119 << "13 Dec 2026 08:42:01 – 09:48:40 (UTC+01:00), 2 gaps, longest 1:05:10"
            << QList<int>{1, 41};
        QTest::newRow("1X the anchor is no gap")
            << int(Scale::X1) << 240 << "13 Dec 2026 09:49:42 – 09:50:41 (UTC+01:00)" << QList<int>{};
        QTest::newRow(".5X half a page")
            << int(Scale::HalfX) << 110 << "13 Dec 2026 08:41:52 – 09:47:31 (UTC+01:00), 1 gap of 1:05:10"
            << QList<int>{10};
        // Minute entries: the long gap is on the edge of entries 1 and 2, the
        // short one inside entry 2, whose start is before it: after row 3.
        QTest::newRow("60X minutes")
            << int(Scale::X60) << 0 << "13 Dec 2026 08:40:02 – 09:49:42 (UTC+01:00), 2 gaps, longest 1:05:10"
            << QList<int>{2, 3};
    }
    void pageTimes()
    {
        QFETCH(int, scale);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(QList<int>, gapRows);
        Loaded loaded;
        const ViewerData& data = loaded.At(Scale(scale), position);
        QCOMPARE(data.Position(), position);
        const PageTimes times = PageTimesOf(data, kCet);
        QCOMPARE(times.text, text);
        QCOMPARE(QList<int>(times.gapAfterRows.begin(), times.gapAfterRows.end()), gapRows);
        QCOMPARE(qsizetype(times.pointTexts.size()), qsizetype(data.PageAt(position)->rows.size()));
    }

    // Each point tells its time and value; either side of a gap mark the
    // times jump by the gap.
    void pointTexts_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("1X first") << int(Scale::X1) << 0 << 1
                                  << "13 Dec 2026 08:40:02 (UTC+01:00): 1 counts per second";
        QTest::newRow("1X before the gap") << int(Scale::X1) << 100 << 20
                                           << "13 Dec 2026 08:42:01 (UTC+01:00): 120 counts per second";
        QTest::newRow("1X after the gap") << int(Scale::X1) << 100 << 21
                                          << "13 Dec 2026 09:47:12 (UTC+01:00): 121 counts per second";
        QTest::newRow("60X the minute after the gap")
            << int(Scale::X60) << 0 << 3 << "60 seconds from 13 Dec 2026 09:47:12 (UTC+01:00): mean 150.5 counts per second";
    }
    void pointTexts()
    {
        QFETCH(int, scale);
        QFETCH(int, position);
        QFETCH(int, row);
        QFETCH(QString, text);
        Loaded loaded;
        const PageTimes times = PageTimesOf(loaded.At(Scale(scale), position), kCet);
        QCOMPARE(times.pointTexts.at(std::size_t(row - 1)), text);
    }

    void recordingTimes()
    {
        Loaded loaded;
        // The same at every scale: the recording's, not the series'.
        for (const Scale scale : {Scale::X1, Scale::X60, Scale::HalfX}) {
            QCOMPARE(RecordingTimesText(loaded.At(scale, 0), kCet),
                     QStringLiteral("13 Dec 2026 08:40:02 – 09:50:41 (UTC+01:00), 2 gaps, longest 1:05:10"));
        }
        QVERIFY(TimesNotice(loaded.data).isEmpty());
    }

    // ----------------------------------------------------------- alarms

    // Which records an alarm was lit over, from the journal's lines alone:
    // "event record ms" each, ms after the first record's start; records of
    // 20 periods. Lines come a few milliseconds off the records' clock.
    void alarmRuns_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("runs");
        QTest::newRow("seconds: raised and cleared")
            << 1 << QStringList{"alarm 5 4003", "alarm_cleared 9 7996"} << "3-6";
        QTest::newRow("seconds: the records' clock ahead")
            << 1 << QStringList{"alarm 5 3720", "alarm_cleared 9 7700"} << "3-6";
        QTest::newRow("seconds: never cleared") << 1 << QStringList{"alarm 15 14001"} << "13-19";
        QTest::newRow("seconds: raised again before a clearing goes on")
            << 1 << QStringList{"alarm 5 4000", "alarm 8 7000", "alarm_cleared 12 11000"} << "3-9";
        QTest::newRow("seconds: two alarms")
            << 1 << QStringList{"alarm 3 2000", "alarm_cleared 4 3000", "alarm 11 10000", "alarm_cleared 14 13000"}
            << "1-1,9-11";
        QTest::newRow("minutes: raised and cleared inside minutes")
            << 2 << QStringList{"alarm 4 197000", "alarm_cleared 6 301000"} << "3-4";
        QTest::newRow("minutes: decided as minutes end")
            << 2 << QStringList{"alarm 9 480005", "alarm_cleared 11 599998"} << "7-9";
        QTest::newRow("no alarm") << 1 << QStringList{"alarm_cleared 4 3000", "silence 6 5000"} << "";
    }
    void alarmRuns()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, lines);
        QFETCH(QString, runs);
        const TimeMode timeMode = *TimeModeByNumber(mode);
        const std::int64_t t0 = morning::T0();
        QByteArray journal = JournalHeaderText(timeMode);
        journal += JournalLineText(morning::Line(JournalEvent::kStart, 1, t0));
        for (const QString& text : lines) {
            const QStringList fields = text.split(QLatin1Char(' '));
            JournalLine line = morning::Line(qPrintable(fields[0]), fields[1].toLongLong(), t0 + fields[2].toLongLong());
            journal += JournalLineText(line);
        }
        const Timeline times = TimelineOf(journal, std::int16_t(mode), 20);
        QStringList found;
        for (const RecordRun& run : AlarmRuns(times))
            found << QStringLiteral("%1-%2").arg(run.first).arg(run.last);
        QCOMPARE(found.join(QLatin1Char(',')), runs);
    }

    // The rows of the page on show that an alarm was lit over: the morning
    // with one alarm lit over records 55..64 and one from 250 to the end.
    void alarmRows_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("rows"); // first and last of each run
        QTest::newRow("1X to the page's last edge") << int(Scale::X1) << 0 << QList<int>{56, 60};
        QTest::newRow("1X on from the page's first edge") << int(Scale::X1) << 60 << QList<int>{1, 5};
        QTest::newRow("1X across the page") << int(Scale::X1) << 30 << QList<int>{26, 35};
        QTest::newRow("1X none") << int(Scale::X1) << 120 << QList<int>{};
        QTest::newRow("1X never cleared, to the end") << int(Scale::X1) << 240 << QList<int>{11, 60};
        QTest::newRow(".5X") << int(Scale::HalfX) << 40 << QList<int>{16, 25};
        QTest::newRow("60X the minutes that hold them") << int(Scale::X60) << 0 << QList<int>{1, 2, 5, 5};
    }
    void alarmRows()
    {
        QFETCH(int, scale);
        QFETCH(int, position);
        QFETCH(QList<int>, rows);
        Loaded loaded(morning::AlarmedJournal());
        const PageTimes times = PageTimesOf(loaded.At(Scale(scale), position), kCet);
        QList<int> found;
        for (const RowRun& run : times.alarmRows)
            found << run.first << run.last;
        QCOMPARE(found, rows);
        // The alarm's lines leave the gaps as they were.
        QCOMPARE(loaded.data.Times().Gaps().size(), std::size_t(2));
    }

    // The record an event refers to: the one whose reading came at the
    // line's tick, else the one being filled; within the recording.
    void eventRecord_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<qint64>("record");
        QTest::addColumn<qint64>("timeMs");
        QTest::addColumn<qint64>("refers");
        using namespace morning;
        QTest::newRow("started") << "start" << qint64(1) << qint64(StartOf(0)) << qint64(0);
        QTest::newRow("an alarm after the reading of 55") << "alarm" << qint64(57) << qint64(StartOf(56) + 4) << qint64(55);
        QTest::newRow("cleared by the reading of 65, the clock behind")
            << "alarm_cleared" << qint64(67) << qint64(StartOf(66) - 3) << qint64(65);
        QTest::newRow("stopped after 119") << "stop" << qint64(121) << qint64(StartOf(120) - kGapLongMs) << qint64(119);
        QTest::newRow("resumed at 160") << "resume" << qint64(161) << qint64(StartOf(160)) << qint64(160);
        QTest::newRow("stopped after the last") << "stop" << qint64(301) << qint64(StartOf(299) + 1000) << qint64(299);
    }
    void eventRecord()
    {
        QFETCH(QString, event);
        QFETCH(qint64, record);
        QFETCH(qint64, timeMs);
        QFETCH(qint64, refers);
        Loaded loaded(morning::AlarmedJournal());
        QCOMPARE(EventRecord(loaded.data.Times(), JournalLine{event, record, timeMs, {}}), refers);
        // Without times, the record being filled.
        QCOMPARE(EventRecord(Timeline(), JournalLine{event, record, timeMs, {}}), 0);
        Loaded untimed(JournalHeaderText(*TimeModeByNumber(1)));
        QCOMPARE(EventRecord(untimed.data.Times(), JournalLine{event, record, timeMs, {}}), std::min<qint64>(record - 1, 299));
    }

    // Without a journal, or one that gives no time, nothing is shaded.
    void noAlarmRowsWithoutTimes()
    {
        for (const QByteArray& journal : {QByteArray(), JournalHeaderText(*TimeModeByNumber(1))}) {
            Loaded loaded(journal);
            QVERIFY(AlarmRuns(loaded.data.Times()).empty());
            QVERIFY(PageTimesOf(loaded.At(Scale::X1, 0), kCet).alarmRows.empty());
        }
    }

    // ------------------------------------------------------- go to time

    // The entry that holds a time, and the page that shows it: the page
    // stays when the entry is on it, and centres on it otherwise.
    void goToTime_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("from");
        QTest::addColumn<qint64>("utc");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("position");
        const qint64 t0 = morning::T0();
        QTest::newRow("in a segment") << int(Scale::X1) << 0 << qint64(morning::StartOf(138) + 400) << 138 << 108;
        QTest::newRow("on the page already") << int(Scale::X1) << 0 << qint64(morning::StartOf(59)) << 59 << 0;
        QTest::newRow("early in the long gap: the record before it")
            << int(Scale::X1) << 0 << qint64(t0 + 120000 + 600000) << 119 << 89;
        QTest::newRow("late in the long gap: the record after it")
            << int(Scale::X1) << 0 << qint64(morning::StartOf(120) - 60000) << 120 << 90;
        QTest::newRow("in the short gap, nearer its end")
            << int(Scale::X1) << 0 << qint64(morning::StartOf(160) - 5000) << 160 << 130;
        QTest::newRow("before the start") << int(Scale::X1) << 200 << qint64(t0 - 86400000) << 0 << 0;
        QTest::newRow("after the end: the last page") << int(Scale::X1) << 0 << qint64(t0 + 86400000) << 299 << 240;
        QTest::newRow("60X: the minute that holds it")
            << int(Scale::X60) << 0 << qint64(morning::StartOf(200)) << 3 << 0;
        QTest::newRow(".5X in a segment") << int(Scale::HalfX) << 0 << qint64(morning::StartOf(200)) << 200 << 185;
    }
    void goToTime()
    {
        QFETCH(int, scale);
        QFETCH(int, from);
        QFETCH(qint64, utc);
        QFETCH(int, entry);
        QFETCH(int, position);
        Loaded loaded;
        ViewerData& data = loaded.At(Scale(scale), from);
        const std::optional<std::int32_t> found = EntryAtTime(data, utc);
        QVERIFY(found);
        QCOMPARE(*found, entry);
        QCOMPARE(data.ShowEntry(*found), position != from);
        QCOMPARE(data.Position(), position);
        const std::optional<ViewerData::Page> page = data.PageAt(data.Position());
        QVERIFY(entry >= page->first && entry < page->first + int(page->rows.size()));
    }

    // The records after the last whole minute belong to no minute entry: a
    // time among them finds the last one.
    void goToTimeBeyondTheLastMinute()
    {
        Loaded loaded(morning::Journal(), RecordingText(1, Numbered(280)));
        const ViewerData& data = loaded.At(Scale::X60, 0);
        QCOMPARE(data.Total(), 4);
        QCOMPARE(EntryAtTime(data, morning::StartOf(270)), std::optional<std::int32_t>(3));
    }

    // ------------------------------------------- damaged or no journal

    // Before the first line that gives a time, the records have none: no
    // point text there, and the span starts at the first known point.
    void partlyUnknown()
    {
        Loaded loaded(morning::DamagedJournal());
        const ViewerData& data = loaded.At(Scale::X1, 0);
        QVERIFY(data.Times().Known());
        QCOMPARE(TimesNotice(data), QStringLiteral("Times are partly unknown: the recording's journal is incomplete"));
        const PageTimes times = PageTimesOf(data, kCet);
        QCOMPARE(times.text, QStringLiteral("13 Dec 2026 08:40:52 – 08:41:01 (UTC+01:00)"));
        for (int row = 1; row <= 60; ++row)
            QCOMPARE(times.pointTexts.at(std::size_t(row - 1)).isEmpty(), row <= 50);
        QCOMPARE(RecordingTimesText(data, kCet),
                 QStringLiteral("13 Dec 2026 08:40:52 – 09:50:11 (UTC+01:00), 1 gap of 1:05:10"));
        // A time before the known ones finds the first record that has one.
        QCOMPARE(EntryAtTime(data, morning::T0()), std::optional<std::int32_t>(50));
    }

    void nothingWithoutTimes_data()
    {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no journal") << QByteArray() << "";
        QTest::newRow("only its header") << JournalHeaderText(*TimeModeByNumber(1))
                                         << "Times are unknown: the recording's journal gives none";
        QTest::newRow("not a journal") << QByteArray("plain words\n")
                                       << "Times are unknown: the recording's journal gives none";
        QTest::newRow("another mode's") << JournalHeaderText(*TimeModeByNumber(2))
                                        << "Times are unknown: the recording's journal gives none";
    }
    void nothingWithoutTimes()
    {
        QFETCH(QByteArray, journal);
        QFETCH(QString, notice);
        Loaded loaded(journal);
        const ViewerData& data = loaded.At(Scale::X1, 100);
        const PageTimes times = PageTimesOf(data, kCet);
        QVERIFY(times.text.isEmpty());
        QVERIFY(times.gapAfterRows.empty());
        QVERIFY(std::all_of(times.pointTexts.begin(), times.pointTexts.end(), [](const QString& t) { return t.isEmpty(); }));
        QVERIFY(RecordingTimesText(data, kCet).isEmpty());
        QCOMPARE(EntryAtTime(data, morning::T0()), std::nullopt);
        QCOMPARE(TimesNotice(data), notice);
    }
};

QTEST_GUILESS_MAIN(tst_ViewerTimes)
#include "tst_viewertimes.moc"
