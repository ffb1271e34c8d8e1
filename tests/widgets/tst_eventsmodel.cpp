// A recording's events as the events window lists them, without a window:
// each kind in words, newest first, the time and the record, and lines
// added as they are written.

#include "plotfile/Journal.h"
#include "widgets/EventsModel.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;

namespace {

// Central European winter time, fixed.
const ClockZone kCet{QTimeZone(3600)};

// Gives epoch milliseconds for a UTC clock time on one fixed day, so expected local times differ
// from the given ones only by the zone's offset; Utc(7, 40, 2) shown in kCet reads 08:40:02.
std::int64_t Utc(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
}

// Lets test rows leave the extra JSON fields out; the given object is moved into the line.
JournalLine Line(const QString& event, std::int64_t record, std::int64_t timeMs, QJsonObject extra = {})
{
    return JournalLine{event, record, timeMs, std::move(extra)};
}

// Collects one column's display text for every row from top to bottom, so a whole column can be
// checked with one QCOMPARE against a list in row order.
QStringList Column(const EventsModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

class tst_EventsModel : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs an event name and its extra fields with the exact words EventText must give.
    // The alarm rows show the "kind" field choosing between a value followed by "CPS" and "dose
    // rate" followed by a value. The settings rows show that only the fields present are listed.
    // The last two rows pin that anchors and unknown kinds give an empty string.
    void eventText_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << "start" << QJsonObject{} << "Started";
        QTest::newRow("continue") << "continue" << QJsonObject{} << "Went on with the file";
        QTest::newRow("resume") << "resume" << QJsonObject{} << "Resumed";
        QTest::newRow("stop") << "stop" << QJsonObject{} << "Stopped";
        QTest::newRow("silence") << "silence" << QJsonObject{} << "No readings";
        QTest::newRow("alarm of counts")
            << "alarm" << QJsonObject{{"kind", "CPS"}, {"value", 75}, {"threshold", 60}}
            << "Alarm raised: 75 CPS (threshold 60)";
        QTest::newRow("alarm of dose")
            << "alarm" << QJsonObject{{"kind", "dose"}, {"value", 0.352}, {"threshold", 0.3}}
            << "Alarm raised: dose rate 0.352 (threshold 0.3)";
        QTest::newRow("alarm cleared, counts")
            << "alarm_cleared" << QJsonObject{{"kind", "CPS"}, {"peak", 75}} << "Alarm cleared, peak 75 CPS";
        QTest::newRow("alarm cleared, dose")
            << "alarm_cleared" << QJsonObject{{"kind", "dose"}, {"peak", 1.25}} << "Alarm cleared, peak dose rate 1.25";
        QTest::newRow("alarm acknowledged") << "alarm_acknowledged" << QJsonObject{} << "Alarm acknowledged";
        QTest::newRow("sound silenced") << "sound_silenced" << QJsonObject{} << "Sound silenced";
        QTest::newRow("counter lost") << "counter_lost" << QJsonObject{} << "Counter lost";
        QTest::newRow("counter back") << "counter_back" << QJsonObject{} << "Counter back";
        QTest::newRow("record failed")
            << "record_failed" << QJsonObject{{"reason", "No space left on device"}}
            << "Recording failed: No space left on device";
        QTest::newRow("record failed, no reason") << "record_failed" << QJsonObject{} << "Recording failed";
        QTest::newRow("record ok") << "record_ok" << QJsonObject{} << "Recording works again";
        QTest::newRow("broker lost")
            << "broker_lost" << QJsonObject{{"reason", "connection refused"}} << "Broker lost: connection refused";
        QTest::newRow("broker back") << "broker_back" << QJsonObject{} << "Broker back";
        QTest::newRow("settings, all")
            << "settings"
            << QJsonObject{{"units", "StandardUS"}, {"alarm", true}, {"kind", "dose"}, {"threshold", 0.5}}
            << "Settings: units StandardUS, alarm on, alarm kind dose rate, threshold 0.5";
        QTest::newRow("settings, the alarm off") << "settings" << QJsonObject{{"alarm", false}} << "Settings: alarm off";
        QTest::newRow("anchor: left out") << "anchor" << QJsonObject{} << "";
        QTest::newRow("a kind not known: left out") << "meteor" << QJsonObject{} << "";
    }
    void eventText()
    {
        QFETCH(QString, event);
        QFETCH(QJsonObject, extra);
        QFETCH(QString, text);
        // Record 5 and the time are the same for every row, so only the event and the extra fields
        // can change the text.
        QCOMPARE(EventText(Line(event, 5, Utc(7, 40, 2), extra)), text);
    }

    // Every kind the journal writes has its words, the anchor aside.
    void everyKindHasWords()
    {
        // Walks every kind the journal reports and expects empty text only for the anchor. Adding
        // a kind to the journal without giving it words makes this fail.
        for (const QString& kind : JournalEventKinds())
            QCOMPARE(EventText(Line(kind, 1, 0)).isEmpty(), kind == QLatin1String(JournalEvent::kAnchor));
    }

    // Newest first, with the local time and the record being filled
    // (counted from 0); anchors are left out.
    void newestFirst()
    {
        // The four lines go in oldest first with an anchor among them; the model must drop the
        // anchor and reverse the rest, leaving three rows.
        EventsModel model;
        // The clock is set before the lines so the time column is fixed: 07:42:02 UTC shows as
        // 08:42:02 (UTC+01:00).
        model.SetClock(kCet);
        const std::vector<JournalLine> lines{
            Line("start", 1, Utc(7, 40, 2)),
            Line("alarm", 57, Utc(7, 40, 58), {{"kind", "CPS"}, {"value", 75}, {"threshold", 60}}),
            Line("anchor", 90, Utc(7, 41, 31)),
            Line("stop", 121, Utc(7, 42, 2)),
        };
        model.SetLines(lines);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(Column(model, EventsModel::EventColumn),
                 (QStringList{"Stopped", "Alarm raised: 75 CPS (threshold 60)", "Started"}));
        QCOMPARE(Column(model, EventsModel::TimeColumn),
                 (QStringList{"13 Dec 2026 08:42:02 (UTC+01:00)", "13 Dec 2026 08:40:58 (UTC+01:00)",
                              "13 Dec 2026 08:40:02 (UTC+01:00)"}));
        // Each shown record is the journal's record minus one: 121, 57 and 1 become 120, 56 and 0.
        QCOMPARE(Column(model, EventsModel::RecordColumn), (QStringList{"120", "56", "0"}));
        // LineAt indexes rows as they are shown, so row 1 is the alarm, and it returns the stored
        // record 57 rather than the shown 56.
        QCOMPARE(model.LineAt(1).record, 57);
        QCOMPARE(model.headerData(EventsModel::EventColumn, Qt::Horizontal).toString(), QStringLiteral("Event"));
        // A screen reader hears the whole line.
        QCOMPARE(model.index(1, EventsModel::TimeColumn).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Alarm raised: 75 CPS (threshold 60), 13 Dec 2026 08:40:58 (UTC+01:00), record 56"));

        // Another journal replaces the list.
        model.SetLines(std::vector<JournalLine>{Line("continue", 301, Utc(9, 0, 0))});
        // Only the one new row is left, so the three rows from the first call are gone rather than
        // kept below it.
        QCOMPARE(Column(model, EventsModel::EventColumn), QStringList{"Went on with the file"});
    }

    // A line written while the list is open goes on top; an anchor does not.
    void appendGoesOnTop()
    {
        EventsModel model;
        model.SetClock(kCet);
        model.SetLines(std::vector<JournalLine>{Line("start", 1, Utc(7, 40, 2))});
        // The spy is attached after SetLines, so it counts only the rows that Append inserts.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.Append(Line("counter_lost", 12, Utc(7, 40, 13)));
        model.Append(Line("anchor", 14, Utc(7, 40, 15)));
        model.Append(Line("counter_back", 20, Utc(7, 40, 21)));
        // Three lines are appended but only two insertions are signalled, because the anchor
        // appended first is dropped without emitting rowsInserted.
        QCOMPARE(inserted.size(), 2);
        // rowsInserted carries the parent, the first row and the last row; first and last both 0
        // mean that each new line became the single top row.
        for (const QList<QVariant>& signal : inserted) {
            QCOMPARE(signal.at(1).toInt(), 0);
            QCOMPARE(signal.at(2).toInt(), 0);
        }
        QCOMPARE(Column(model, EventsModel::EventColumn), (QStringList{"Counter back", "Counter lost", "Started"}));
        // Records 20, 12 and 1 show as 19, 11 and 0, the same minus one that SetLines applies.
        QCOMPARE(Column(model, EventsModel::RecordColumn), (QStringList{"19", "11", "0"}));
    }

    // A journal read as it stands, the live one too: its header and what
    // does not read as a line are passed over, a last line not yet ended
    // is not a line yet, and records beyond any count are kept.
    void readsEveryLineOfAJournal()
    {
        // The directory starts empty, so reading the journal of a recording that was never written
        // must give an empty list.
        QTemporaryDir directory;
        const QString recording = directory.filePath(QStringLiteral("Temp.Rdx"));
        QCOMPARE(ReadJournalLines(JournalPath(recording)).size(), std::size_t(0));
        // Five pieces are written: the header, a valid line, a line that is not JSON, a valid line
        // with a large record, and a line cut off with no newline, as a file still being written
        // would end.
        QByteArray text = JournalHeaderText(*TimeModeByNumber(1));
        text += JournalLineText(Line("start", 1, Utc(7, 40, 2)));
        text += "not json\n";
        text += JournalLineText(Line("broker_lost", 5000, Utc(9, 0, 0), {{"reason", "timeout"}}));
        text += "{\"record\":5001,\"time\":";
        QFile file(JournalPath(recording));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
        file.close();
        const std::vector<JournalLine> lines = ReadJournalLines(JournalPath(recording));
        // Of the five pieces, only the two complete JSON lines come back.
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(lines[0].event, QStringLiteral("start"));
        // Record 5000 is read back exactly as written.
        QCOMPARE(lines[1].record, 5000);
        QCOMPARE(EventText(lines[1]), QStringLiteral("Broker lost: timeout"));
    }
};

QTEST_GUILESS_MAIN(tst_EventsModel)
#include "tst_eventsmodel.moc"
