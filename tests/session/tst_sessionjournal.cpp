// What the live session writes in the recording's journal, on a clock the
// test holds: each script of actions gives the journal's lines, and every
// record's time read back from them agrees with the clock.

#include "SessionSettings.h"
#include "platform/fakes/FakeSessionPlatform.h"
#include "plotfile/Journal.h"
#include "plotfile/PlotFile.h"
#include "plotfile/Timeline.h"
#include "session/MonitorSession.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace halvik;

namespace {

// 2026-12-13T08:00:00.000Z
constexpr std::int64_t kT0 = 1797148800000;

// The journal's lines after its header as "event record seconds" (seconds
// from T0, with milliseconds when there are any), the header as "# mode".
QStringList Lines(const QByteArray& journal)
{
    QStringList lines;
    for (const QByteArray& text : journal.split('\n')) {
        if (text.isEmpty())
            continue;
        if (const std::optional<TimeMode> mode = ParseJournalHeader(text)) {
            lines << QStringLiteral("# %1").arg(JournalModeName(*mode));
            continue;
        }
        const std::optional<JournalLine> line = ParseJournalLine(text);
        if (!line) {
            lines << QStringLiteral("? ") + QString::fromUtf8(text);
            continue;
        }
        const std::int64_t ms = line->timeMs - kT0;
        lines << QStringLiteral("%1 %2 %3")
                     .arg(line->event, QString::number(line->record),
                          ms % 1000 ? QString::number(double(ms) / 1000, 'f', 3) : QString::number(ms / 1000));
    }
    return lines;
}

struct Fixture {
    Fixture()
    {
        platform.SetPortAvailable(1);
        platform.SetPortAvailable(2);
        session = std::make_unique<MonitorSession>(platform, Temp());
        session->SetClock([this] { return clockMs; });
    }
    QString Temp() const { return QDir(platform.ProgramDirectory()).filePath(QStringLiteral("Temp.Rdx")); }

    // Runs a script of words: start, stop, t (a second with a reading), s (a
    // second without), wN (N seconds pass with the timer stopped), clear,
    // minute (switch, answered Yes), unplug, plug, fast/slow (every later
    // second lasts 1.3 s / 0.7 s on the clock), exit.
    void Run(const QString& script)
    {
        for (const QString& word : script.split(u' ', Qt::SkipEmptyParts)) {
            if (word == u"start") {
                session->Start();
            } else if (word == u"stop") {
                session->Stop();
            } else if (word == u"t" || word == u"s") {
                clockMs += secondMs;
                platform.Advance(1000);
                if (word == u"t")
                    platform.Feed(session->PortNumber(), QByteArray("\x05\x00", 2));
                last = session->Tick();
                if (last.point && !last.recordFailure)
                    times << last.periodStart.toMSecsSinceEpoch();
            } else if (word.startsWith(u'w')) {
                clockMs += word.mid(1).toLongLong() * 1000;
                platform.Advance(word.mid(1).toLongLong() * 1000);
            } else if (word == u"clear") {
                platform.messageAnswers = {MessageAnswer::Yes};
                QVERIFY(session->Clear());
                times.clear();
            } else if (word == u"minute") {
                platform.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
                QVERIFY(session->ChangeMode(kTimeModes[1]));
                times.clear();
            } else if (word == u"unplug") {
                platform.Unplug(session->PortNumber());
            } else if (word == u"plug") {
                platform.PlugIn(session->PortNumber());
            } else if (word == u"fast") {
                secondMs = 1300;
            } else if (word == u"slow") {
                secondMs = 700;
            } else if (word == u"break") {
                // The recording's name taken by a folder: appends fail.
                QVERIFY(QFile::rename(Temp(), Temp() + QStringLiteral(".kept")));
                QVERIFY(QDir().mkdir(Temp()));
            } else if (word == u"mend") {
                QVERIFY(QDir().rmdir(Temp()));
                QVERIFY(QFile::rename(Temp() + QStringLiteral(".kept"), Temp()));
            } else if (word == u"units") {
                testing::SetUnits(*session, QStringLiteral("StandardUS"));
            } else if (word == u"alarm") {
                testing::SetAlarm(*session, QStringLiteral("CPS"), 50);
            } else if (word == u"title") {
                testing::ChangeSettings(*session, [](Settings& s) { s.chartTitle = QStringLiteral("Garage"); });
            } else if (word == u"ack") {
                session->AcknowledgeAlarm();
            } else if (word == u"latch") {
                session->SetAlarmLatch(true);
            } else if (word.startsWith(u'c')) {
                // A second with this count.
                const int count = word.mid(1).toInt();
                clockMs += secondMs;
                platform.Advance(1000);
                const char bytes[2] = {char(count & 0xFF), char(count >> 8)};
                platform.Feed(session->PortNumber(), QByteArray(bytes, 2));
                last = session->Tick();
                lit << last.alarm;
            } else if (word == u"exit") {
                session->Shutdown();
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + word));
            }
        }
    }

    FakeSessionPlatform platform;
    std::unique_ptr<MonitorSession> session;
    std::int64_t clockMs = kT0;
    std::int64_t secondMs = 1000;
    MonitorSession::TickResult last;
    // Each recorded point's time as the tick gave it (what is published).
    QList<std::int64_t> times;
    // The alarm after each cN step.
    QList<bool> lit;
};

} // namespace

class tst_SessionJournal : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("start, three seconds, stop")
            << "start t t t stop" << QStringList{"# second", "start 1 0", "stop 4 3"};
        QTest::newRow("stop and start again")
            << "start t t stop w10 start t t exit"
            << QStringList{"# second", "start 1 0", "stop 3 2", "resume 3 12", "stop 5 14"};
        // Three silent seconds make a silence, from the last reading on.
        QTest::newRow("silence and return") << "start t t s s s s t t"
                                            << QStringList{"# second", "start 1 0", "silence 3 2", "resume 3 6"};
        QTest::newRow("a short silence re-anchors")
            << "start t t s t" << QStringList{"# second", "start 1 0", "anchor 3 3"};
        QTest::newRow("unplugged and back")
            << "start t unplug s s s s s plug t t"
            << QStringList{"# second", "start 1 0", "counter_lost 2 2", "silence 2 1", "counter_back 2 7", "resume 2 6"};
        // Once when records are lost, once when they are written again.
        QTest::newRow("records failing and back")
            << "start t break t t mend t"
            << QStringList{"# second", "start 1 0", "record_failed 2 2", "anchor 2 2", "anchor 2 3", "record_ok 3 4"};
        QTest::newRow("settings that bear on the recording")
            << "start t units alarm title t"
            << QStringList{"# second", "start 1 0", "settings 2 1", "settings 2 1"};
        // The period under way goes on after Clear: its start is counted back.
        QTest::newRow("clear while running, minute")
            << "minute start t t t t t clear t" << QStringList{"# minute", "start 1 0"};
        QTest::newRow("clear when stopped") << "start t t stop clear start t" << QStringList{"# second", "start 1 2"};
        QTest::newRow("mode change while running")
            << "start t t minute t" << QStringList{"# minute", "start 1 2"};
        QTest::newRow("minute: stop in a period, start later")
            << "minute start t t t stop w100 start t"
            << QStringList{"# minute", "start 1 0", "stop 1 3", "resume 1 100"};
        // Every second lasts 1.3 s: the clock runs more than half a period
        // ahead every second tick.
        QTest::newRow("fast clock")
            << "fast start t t t t" << QStringList{"# second", "start 1 0", "anchor 2 1.600", "anchor 4 4.200"};
        QTest::newRow("slow clock") << "slow start t t t t"
                                    << QStringList{"# second", "start 1 0", "anchor 2 0.400", "anchor 4 1.800"};
        QTest::newRow("exit while running") << "start t exit" << QStringList{"# second", "start 1 0", "stop 2 1"};
    }
    void lines()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, lines);
        Fixture f;
        f.session->Begin();
        f.Run(script);
        const QByteArray journal = testing::FileBytes(JournalPath(f.Temp()));
        QVERIFY2(Lines(journal) == lines, qPrintable(Lines(journal).join(QStringLiteral(" | "))));

        // What each tick said of its record is what the journal says: the
        // messages and the file agree.
        const std::optional<PlotData> data = ReadPlotFile(f.Temp());
        QVERIFY(data);
        const Timeline timeline = TimelineOf(journal, data->header, data->recordCount);
        QCOMPARE(f.times.size(), data->recordCount);
        for (qsizetype i = 0; i < f.times.size(); ++i)
            QCOMPARE(timeline.StartOf(i), f.times[i]);
    }

    // The alarm, latched or not: what the panel shows after each second, the
    // journal's alarm lines, and how often the sound was started.
    void alarmLatch_data()
    {
        QTest::addColumn<QString>("script"); // cN: a second with N counts (threshold 50 CPS)
        QTest::addColumn<QList<bool>>("lit");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("plays");
        QTest::addColumn<double>("peak");
        using L = QList<bool>;
        QTest::newRow("unlatched: follows the value") << "c60 c49 c60" << L{true, false, true}
                                                      << QStringList{"alarm", "alarm_cleared", "alarm"} << 1 << 60.0;
        QTest::newRow("unlatched: nothing to acknowledge")
            << "c60 ack c49" << L{true, false} << QStringList{"alarm", "alarm_cleared"} << 1 << 60.0;
        QTest::newRow("latched: stays after the fall until acknowledged")
            << "latch c60 c49 c49 ack c49" << L{true, true, true, false}
            << QStringList{"alarm", "alarm_acknowledged", "sound_silenced", "alarm_cleared"} << 1 << 60.0;
        QTest::newRow("latched: acknowledged while high, goes with the fall")
            << "latch c60 ack c60 c70 c49" << L{true, true, true, false}
            << QStringList{"alarm", "alarm_acknowledged", "sound_silenced", "alarm_cleared"} << 1 << 70.0;
        QTest::newRow("latched: a new crossing after the acknowledgement")
            << "latch c60 ack c49 c55" << L{true, false, true}
            << QStringList{"alarm", "alarm_acknowledged", "sound_silenced", "alarm_cleared", "alarm"} << 2 << 55.0;
        QTest::newRow("latched: up again before the acknowledgement is one alarm")
            << "latch c60 c49 c80 c49 ack" << L{true, true, true, true}
            << QStringList{"alarm", "alarm_acknowledged", "sound_silenced", "alarm_cleared"} << 1 << 80.0;
        QTest::newRow("latched: Stop puts it out") << "latch c60 c49 stop" << L{true, true}
                                                   << QStringList{"alarm", "alarm_cleared"} << 1 << 60.0;
    }
    void alarmLatch()
    {
        QFETCH(QString, script);
        QFETCH(QList<bool>, lit);
        QFETCH(QStringList, events);
        QFETCH(int, plays);
        QFETCH(double, peak);
        Fixture f;
        f.session->Begin();
        testing::SetAlarm(*f.session, QStringLiteral("CPS"), 50);
        f.Run(QStringLiteral("start ") + script);
        QCOMPARE(f.lit, lit);
        QCOMPARE(f.session->AlarmLit(), lit.constLast() && !script.endsWith(u"stop") && !script.endsWith(u"ack"));
        QStringList alarmEvents;
        for (const QString& line : Lines(testing::FileBytes(JournalPath(f.Temp())))) {
            const QString event = line.section(u' ', 0, 0);
            if (event.startsWith(u"alarm") || event == u"sound_silenced")
                alarmEvents << event;
        }
        QVERIFY2(alarmEvents == events, qPrintable(alarmEvents.join(u' ')));
        QCOMPARE(f.platform.sound->commands.count(QStringLiteral("Play")), plays);
        QCOMPARE(f.session->AlarmPeak(), peak);
    }

    void savedCopiesTakeTheJournal()
    {
        Fixture f;
        f.session->Begin();
        f.Run(QStringLiteral("start t t"));
        const QString saved = QDir(f.platform.ProgramDirectory()).filePath(QStringLiteral("run.Rdx"));
        QVERIFY(f.session->SaveAs(saved).Succeeded());
        QCOMPARE(testing::FileBytes(JournalPath(saved)), testing::FileBytes(JournalPath(f.Temp())));
        f.Run(QStringLiteral("t"));
        QVERIFY(f.session->Save().Succeeded());
        QCOMPARE(Lines(testing::FileBytes(JournalPath(saved))), (QStringList{"# second", "start 1 0"}));
        QCOMPARE(testing::FileBytes(saved), QByteArray("1\r\n5,.003\r\n5,.003\r\n5,.003\r\n"));
    }

    void recoveredCopyTakesTheJournal()
    {
        Fixture first;
        first.session->Begin();
        first.Run(QStringLiteral("start t t exit"));
        const QByteArray journal = testing::FileBytes(JournalPath(first.Temp()));
        first.session.reset();

        // The next start keeps the run it finds with its journal.
        auto next = std::make_unique<MonitorSession>(first.platform, first.Temp());
        next->Begin();
        const QDir recovered(QDir(first.platform.ProgramDirectory()).filePath(QStringLiteral("Recovered")));
        const QStringList copies = recovered.entryList({QStringLiteral("Temp-*.Rdx")});
        QCOMPARE(copies.size(), 1);
        QCOMPARE(testing::FileBytes(JournalPath(recovered.filePath(copies.first()))), journal);
        QCOMPARE(Lines(testing::FileBytes(JournalPath(first.Temp()))), QStringList{"# second"});
    }

    // A program that goes on with its file (the logger after a restart or a
    // power cut) says so, and says when it is unknown what came before.
    void goingOnWithAFile_data()
    {
        QTest::addColumn<QByteArray>("rdx");
        QTest::addColumn<QByteArray>("journal"); // "" for none
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("records");
        QTest::addColumn<qint64>("lastKnown"); // seconds before T0, -1 for unknown
        const QByteArray header = JournalHeaderText(kTimeModes[0]);
        const QByteArray started = header + JournalLineText({QStringLiteral("start"), 1, kT0 - 3600'000, {}});
        QTest::newRow("new file") << QByteArray() << QByteArray() << QStringList{"# second", "start 1 0"}
                                  << qint64(0) << qint64(-1);
        // Killed: no stop line; the end of the last record is what is known.
        QTest::newRow("killed") << QByteArray("1\r\n5,.003\r\n5,.003\r\n") << started
                                << QStringList{"# second", "start 1 -3600", "continue 3 0"} << qint64(2)
                                << qint64(3598);
        QTest::newRow("no journal")
            << QByteArray("1\r\n5,.003\r\n5,.003\r\n") << QByteArray()
            << QStringList{"# second", "continue 3 0"} << qint64(2) << qint64(-1);
        QTest::newRow("journal cut short")
            << QByteArray("1\r\n5,.003\r\n") << started + QByteArray("{\"record\":2,")
            << QStringList{"# second", "start 1 -3600", "continue 2 0"} << qint64(1) << qint64(3599);
    }
    void goingOnWithAFile()
    {
        QFETCH(QByteArray, rdx);
        QFETCH(QByteArray, journal);
        QFETCH(QStringList, lines);
        QFETCH(qint64, records);
        QFETCH(qint64, lastKnown);
        Fixture f;
        const QString path = QDir(f.platform.ProgramDirectory()).filePath(QStringLiteral("run.Rdx"));
        const auto write = [](const QString& to, const QByteArray& bytes) {
            QFile file(to);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        if (!rdx.isEmpty())
            write(path, rdx);
        if (!journal.isEmpty())
            write(JournalPath(path), journal);
        MonitorSession session(f.platform, path);
        session.SetClock([&f] { return f.clockMs; });
        QVERIFY(session.BeginAt(1, kTimeModes[0]).Succeeded());
        QCOMPARE(session.ContinuedFrom().records, records);
        QCOMPARE(session.ContinuedFrom().lastKnownMs.value_or(kT0 + 1000), lastKnown < 0 ? kT0 + 1000 : kT0 - lastKnown * 1000);
        session.Start();
        QCOMPARE(Lines(testing::FileBytes(JournalPath(path))), lines);
        if (journal.isEmpty() && records > 0)
            QVERIFY(testing::FileBytes(JournalPath(path)).contains("\"note\":\"the times of earlier records are unknown\""));
        // The plot file is never touched by the journal.
        if (!rdx.isEmpty())
            QCOMPARE(testing::FileBytes(path), rdx);
    }

    // A journal that cannot be written costs the times, never a record.
    void journalFailureKeepsRecording()
    {
        Fixture f;
        f.session->Begin();
        const QString journal = JournalPath(f.Temp());
        QVERIFY(QFile::remove(journal));
        QVERIFY(QDir().mkdir(journal)); // a folder where the journal should be
        f.Run(QStringLiteral("start t t"));
        QVERIFY(f.session->Notice(QStringLiteral("journal")).startsWith(QStringLiteral("Times are not being recorded: ")));
        QCOMPARE(testing::FileBytes(f.Temp()), QByteArray("1\r\n5,.003\r\n5,.003\r\n"));
        QVERIFY(QDir().rmdir(journal));
        f.Run(QStringLiteral("stop"));
        QVERIFY(f.session->Notice(QStringLiteral("journal")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_SessionJournal)
#include "tst_sessionjournal.moc"
