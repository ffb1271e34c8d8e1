// The live monitor without a window, over the fake machine: no widget is
// involved, so what these tests see is what the window and the logger get.

#include "platform/fakes/FakeSessionPlatform.h"
#include "SessionSettings.h"
#include "session/MonitorSession.h"

#include "support/DoseAxisRows.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace halvik;

namespace {

// Both questions are compared word for word with what the fake platform recorded, so the double
// space after "data." has to stay exactly as it is.
const QString kSwitchQuestion = QStringLiteral("Switching modes will clear all the data.  Are you sure to proceed?");
const QString kClearQuestion = QStringLiteral("This will delete all the values. Are you sure to proceed?");

// Truncate replaces whatever the file held before. If the file cannot be opened, nothing is
// written and nothing is reported, so the test's own checks are what reveal a missing file.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Binds a local name to testing::FileBytes by reference. It is used only to read back the
// recovered copy.
constexpr auto& ReadFile = testing::FileBytes;

// Each int is narrowed to char, so callers pass byte values from 0 to 255. Tick builds a two-byte
// reading, low byte first, from this.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// A session on a pretend machine whose COM ports the test chooses, begun as
// the window begins it.
struct SessionFixture {
    // `before` runs on the program directory before the session begins.
    explicit SessionFixture(std::initializer_list<int> ports = {1},
                            const std::function<void(const QDir&)>& before = {})
    {
        // Ports are marked available before the session exists, so the list of ports Begin sees is
        // already fixed.
        for (int port : ports)
            platform.SetPortAvailable(port);
        // `before` runs before the MonitorSession is built, so files placed here, such as a
        // leftover Temp.Rdx or a Recovered entry, are already on disk when Begin looks at the
        // program directory.
        if (before)
            before(QDir(platform.ProgramDirectory()));
        // The working recording is Temp.Rdx in the program directory. The recovery tests plant and
        // inspect files at this same path.
        session = std::make_unique<MonitorSession>(platform,
                                                   QDir(platform.ProgramDirectory()).filePath(QStringLiteral("Temp.Rdx")));
        // Begin is called once, here, so each test starts from a session that has already been
        // through start-up. That includes recovering any earlier recording.
        session->Begin();
    }

    // The constructor always creates the session, so this dereference is valid for the fixture's
    // whole life.
    MonitorSession& s() { return *session; }

    template <typename Change>
    void Set(Change change)
    {
        // Reads the settings currently applied, lets `change` edit the copy, then applies it.
        // Fields the lambda leaves alone keep their current values.
        testing::ChangeSettings(*session, change);
    }
    void SetUnits(const QString& units) { testing::SetUnits(*session, units); }
    void SetAlarm(const QString& unit, double threshold) { testing::SetAlarm(*session, unit, threshold); }
    // If QVERIFY fails here, it returns only from this helper. The failure is still recorded, but
    // the calling test carries on.
    void SetMode(int number)
    {
        QVERIFY(session->ChangeMode(*TimeModeByNumber(number)));
    }

    // A tick on which `count` arrived, a second after the one before.
    MonitorSession::TickResult Tick(int count)
    {
        // Moving the fake clock a full second before feeding makes the two bytes arrive as a fresh
        // reading, not as the tail of an earlier one.
        platform.Advance(1000);
        // Splits the count low byte first. For example, 300 becomes 0x2C, 0x01 and 0x134 becomes
        // 0x34, 0x01. The bytes go to whichever port the session is currently using.
        platform.Feed(session->PortNumber(), Bytes({count & 0xFF, (count >> 8) & 0xFF}));
        return session->Tick();
    }
    // A tick a second later on which nothing came.
    MonitorSession::TickResult SilentTick()
    {
        // Moves time forward with nothing fed, so the session sees a second without a reading. The
        // silence tests count on this.
        platform.Advance(1000);
        return session->Tick();
    }
    QByteArray TempFile() const
    {
        // If the file is absent, the "<missing>" marker is returned, so a comparison with any
        // expected recording fails instead of matching an empty file.
        QFile file(session->RecordingPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The full path the alarm sound's Open command is expected to name.
    QString AlarmWav() const { return QDir(platform.ProgramDirectory()).filePath(QStringLiteral("Alarm.Wav")); }

    // Declared before `session`, so it is built first and destroyed last. The session therefore
    // never outlives the platform it was constructed with.
    FakeSessionPlatform platform;
    std::unique_ptr<MonitorSession> session;
};

} // namespace

// Registers MessageAnswer so that QList<MessageAnswer> can be used as a data column and read back
// with QFETCH.
Q_DECLARE_METATYPE(MessageAnswer)

class tst_Session : public QObject {
    Q_OBJECT

private slots:
    // ---------------------------------------------------------- sampling

    void sampling_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("pointAfterTick"); // 1-based ticks that complete a point
        QTest::addColumn<QString>("dose");
        QTest::addColumn<QByteArray>("records");
        // Sixty ticks of 2 counts make one full Minute period with 120 counts in total.
        const QList<int> minute(60, 2);
        // In Minute mode, only the sixtieth tick completes a point.
        QList<int> minuteTicks{60};
        // Sievert units until settings say otherwise: 300 counts show 0.16, written ".16".
        QTest::newRow("second, sievert") << 1 << "" << QList<int>{37, 1, 0, 300} << QList<int>{1, 2, 3, 4} << "0.16"
                                         << QByteArray("1\r\n37,.019\r\n1,.001\r\n0,0\r\n300,.16\r\n");
        // The 120 counts of the minute show as 104 in roentgen units. The record line pairs the
        // raw total with that shown text.
        QTest::newRow("minute, roentgen") << 2 << "StandardUS" << minute << minuteTicks << "104"
                                          << QByteArray("2\r\n120,104\r\n");
        // Fifty-nine ticks fall one short of a period. No point is made, the display stays at
        // "0.0", and the recording holds only the mode header.
        QTest::newRow("minute, one short") << 2 << "StandardUS" << QList<int>(59, 2) << QList<int>{} << "0.0"
                                           << QByteArray("2\r\n");
    }
    void sampling()
    {
        QFETCH(int, mode);
        QFETCH(QString, units);
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, pointAfterTick);
        QFETCH(QString, dose);
        QFETCH(QByteArray, records);
        SessionFixture f;
        f.SetUnits(units);
        // Units are set before the mode, and both are set before Start, so the first tick already
        // works with the row's settings.
        f.SetMode(mode);
        f.s().Start();
        QSignalSpy ticked(&f.s(), &MonitorSession::Ticked);
        // The period length is read from the session after the mode change, not taken from the
        // row.
        const std::int32_t period = f.s().Mode().periodLength;
        for (int i = 0; i < counts.size(); ++i) {
            const MonitorSession::TickResult result = f.Tick(counts[i]);
            QVERIFY(result.reading);
            QCOMPARE(result.countsPerSecond, counts[i]);
            // `pointAfterTick` lists 1-based tick numbers, so tick index i is checked as i + 1.
            QCOMPARE(result.point.has_value(), pointAfterTick.contains(i + 1));
            // Ticks left until the period ends, with 0 on the tick that completes it. With a
            // period of 60: tick 1 gives (60 - 1) % 60 = 59, and tick 60 gives (60 - 0) % 60 = 0.
            // With a period of 1, every tick gives 0.
            QCOMPARE(result.ticksLeft, std::int64_t(period - (i + 1) % period) % period);
            if (result.point) {
                QCOMPARE(result.doseText, f.s().ShownDoseText());
                QVERIFY(result.periodEnd.isValid());
            }
        }
        // Ticked is emitted exactly once per Tick, whether or not the tick completed a point.
        QCOMPARE(ticked.size(), counts.size());
        QCOMPARE(f.s().ShownDoseText(), dose);
        // TotalPoints counts only completed periods, never ticks.
        QCOMPARE(f.s().Sampling().TotalPoints(), std::int64_t(pointAfterTick.size()));
        // Every point is recorded with the dose on show.
        QCOMPARE(f.TempFile(), records);
    }

    void theSixtiethPointScrollsTheWindow()
    {
        SessionFixture f;
        f.s().Start();
        // In the default Second mode each tick is a point, and its value here equals its tick
        // number. Points 1 to 59 fit without scrolling.
        for (int point = 1; point <= 59; ++point)
            QCOMPARE(f.Tick(point).point->scrolledRows, 0);
        // The sixtieth point fills the window and scrolls it at once.
        QCOMPARE(f.Tick(60).point->scrolledRows, 59);
        // After the 59-row scroll, slot 1 holds point 2, the oldest value still in the window.
        QCOMPARE(f.s().Sampling().Point(1), 2);
        const MonitorSession::TickResult result = f.Tick(61);
        // From the sixtieth point on, new points land in slot 60, and each one scrolls the window
        // again by 59 rows.
        QCOMPARE(result.point->slot, 60);
        QCOMPARE(result.point->scrolledRows, 59);
        // The newest point shows in rows 59 and 60 until the next one.
        QCOMPARE(f.s().Sampling().Point(58), 60);
        QCOMPARE(f.s().Sampling().Point(59), 61);
        QCOMPARE(f.s().Sampling().Point(60), 61);
        // Sixty-two line ends: one header line plus one record for each of the 61 points.
        QCOMPARE(f.TempFile().count("\r\n"), 62);
    }

    void theDayTotalDoesNotOverflow()
    {
        // 65535 counts every second of a day is beyond 32 bits.
        SessionFixture f;
        // Mode 4's period runs 86400 ticks here. The loop feeds 86399 of them, and the next tick
        // completes the point.
        f.SetMode(4);
        f.s().Start();
        for (int tick = 1; tick < 86400; ++tick)
            (void)f.Tick(65535);
        // 65535 × 86400 = 5662224000, which is above 2^32 = 4294967296. The total must come back
        // intact as a 64-bit value.
        QCOMPARE(f.Tick(65535).point->total, std::int64_t(5662224000));
        // The recording starts with the mode number as its header, followed by the full total, not
        // a wrapped one.
        QVERIFY(f.TempFile().startsWith("4\r\n5662224000,"));
    }

    // ---------------------------------------------------- the counter's bytes

    void bytes_data()
    {
        // What arrives before each tick, in hex, a second after the one before
        // ("+ms hex": only that many milliseconds after it), and the reading on
        // show after the tick.
        QTest::addColumn<QStringList>("arrivals");
        // This column is the counts per second shown after each tick, in the same order as
        // `arrivals`.
        QTest::addColumn<QList<int>>("shown");
        // 07 arrives alone, then 00 arrives two milliseconds later. The second byte completes the
        // reading, so 7 is shown only on the second tick.
        QTest::newRow("one byte is not a reading") << QStringList{"07", "+2 00"} << QList<int>{0, 7};
        // A glitch of one byte, then a reading of 5 a second later: 5, not 5 * 256 + the glitch.
        QTest::newRow("a stray byte is dropped") << QStringList{"80", "0500", "0600"} << QList<int>{0, 5, 6};
        // 0x34 arrives at the end of one second, and 0x01 arrives 2 ms into the next. Low byte
        // first, they make 0x134 = 308. Until then, 6 stays on show.
        QTest::newRow("a reading across a tick") << QStringList{"0600", "34", "+2 01"} << QList<int>{6, 6, 0x134};
        // Two readings in one second: the decoder keeps the first.
        QTest::newRow("two readings in a second") << QStringList{"0a000b00", "0c00"} << QList<int>{10, 12};
    }
    // Ticks are driven directly, not through the fixture's Tick, so each step controls its own
    // timing and raw bytes.
    void bytes()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QList<int>, shown);
        SessionFixture f;
        f.s().Start();
        for (int i = 0; i < arrivals.size(); ++i) {
            QString step = arrivals[i];
            if (step.startsWith(QLatin1Char('+'))) {
                // For a step such as "+2 01", this takes the text before the space, drops the '+',
                // and advances the clock that many milliseconds (2).
                f.platform.Advance(step.section(QLatin1Char(' '), 0, 0).mid(1).toInt());
                f.platform.Feed(1, QByteArray::fromHex(step.section(QLatin1Char(' '), 1).toLatin1()));
            } else {
                // A step without '+' arrives a full second after the previous one.
                f.platform.Advance(1000);
                f.platform.Feed(1, QByteArray::fromHex(step.toLatin1()));
            }
            // The session is always on port 1 here, the fixture's only port.
            QCOMPARE(f.s().Tick().countsPerSecond, shown[i]);
        }
    }

    void readingsFromWhileStoppedAreNotShownAsNew()
    {
        SessionFixture f;
        f.s().Start();
        (void)f.Tick(3);
        f.s().Stop();
        f.platform.Advance(1000);
        // The 40 arrives while acquisition is stopped.
        f.platform.Feed(1, Bytes({40, 0}));
        f.s().Start();
        // The first tick after restarting still shows 3, the reading from before the stop. The 40
        // that came in while stopped is never treated as a new reading.
        QCOMPARE(f.s().Tick().countsPerSecond, 3);
        QCOMPARE(f.Tick(5).countsPerSecond, 5);
        // The 40 is never recorded either.
        QVERIFY(!f.TempFile().contains("\r\n40,"));
    }

    void stopAndStartKeepThePeriod()
    {
        SessionFixture f;
        f.SetMode(2);
        f.s().Start();
        (void)f.Tick(10);
        (void)f.Tick(20);
        // Stop must also deactivate Timer1, as checked below.
        f.s().Stop();
        QCOMPARE(f.s().CurrentStatus(), MonitorSession::Status::Stopped);
        QVERIFY(!f.s().Timer1().isActive());
        f.s().Start();
        QVERIFY(f.s().Timer1().isActive());
        // Start rearms Timer1 as a precise timer.
        QCOMPARE(f.s().Timer1().timerType(), Qt::PreciseTimer);
        const MonitorSession::TickResult result = f.Tick(3);
        // 10 + 20 before the stop plus 3 after it gives 33. The Minute period kept its running
        // total through the stop.
        QCOMPARE(result.periodTotal, 33);
        // Three ticks into the 60-tick period leaves 57. The countdown also survived the stop.
        QCOMPARE(result.ticksLeft, 57);
    }

    void aFailingPortChangesNothing()
    {
        SessionFixture f;
        f.s().Start();
        (void)f.Tick(5);
        // The fake serial line for COM1 is now set to fail.
        f.platform.serial->lines[1].broken = true;
        const MonitorSession::TickResult result = f.Tick(9);
        // The failed tick keeps the last good reading (5) on show.
        QCOMPARE(result.countsPerSecond, 5);
        // It also adds no point, although every good tick in Second mode does. The session carries
        // on running.
        QCOMPARE(result.totalPoints, 1);
        QVERIFY(f.s().IsRunning());
    }

    // ------------------------------------------- silence and reconnection

    void aSilentCounterIsReportedAsSuch()
    {
        SessionFixture f;
        f.s().Start();
        (void)f.Tick(4);
        // The device name is captured now, because the silence notice quotes it.
        const QString device = f.s().DeviceName(1);
        for (int second = 1; second <= 4; ++second) {
            const MonitorSession::TickResult result = f.SilentTick();
            QVERIFY(!result.reading);
            QCOMPARE(result.silentSeconds, second);
            // Silence is shown from the third silent second on. Before that, the status stays
            // Receiving and the notice stays empty.
            QCOMPARE(result.silenceShown, second >= 3);
            QCOMPARE(f.s().CurrentStatus(), second >= 3 ? MonitorSession::Status::NoData : MonitorSession::Status::Receiving);
            // Once shown, the notice gives the port, the device and the number of silent seconds
            // so far.
            QCOMPARE(f.s().Notice(QStringLiteral("silence")),
                     second < 3 ? QString() : QStringLiteral("No readings from COM1 (%1) for %2 s").arg(device).arg(second));
            // The counters stay where they were.
            QCOMPARE(result.countsPerSecond, 4);
        }
        // The next reading clears it all.
        const MonitorSession::TickResult back = f.Tick(6);
        // A single reading resets the silent-second count to zero and takes the notice down.
        QCOMPARE(back.silentSeconds, 0);
        QVERIFY(!back.silenceShown);
        QVERIFY(f.s().Notice(QStringLiteral("silence")).isEmpty());
        QCOMPARE(f.s().CurrentStatus(), MonitorSession::Status::Receiving);
        // Stop clears it too.
        for (int second = 1; second <= 3; ++second)
            (void)f.SilentTick();
        QVERIFY(!f.s().Notice(QStringLiteral("silence")).isEmpty());
        f.s().Stop();
        QVERIFY(f.s().Notice(QStringLiteral("silence")).isEmpty());
        QCOMPARE(f.s().CurrentStatus(), MonitorSession::Status::Stopped);
    }

    void anUnpluggedCounterComesBackByItself()
    {
        SessionFixture f;
        f.s().Start();
        (void)f.Tick(4);
        // The fake reports that the device behind COM1 is gone.
        f.platform.Unplug(1);
        for (int second = 1; second <= 3; ++second)
            (void)f.SilentTick();
        QVERIFY(f.s().Notice(QStringLiteral("silence")).contains(QStringLiteral("No readings from COM1")));
        // Back on the same device: the port finds it at its next attempt and
        // the readings go on, paired afresh.
        f.platform.PlugIn(1);
        // Two seconds give the port time to retry opening the device it lost.
        f.platform.Advance(2000);
        f.platform.Feed(1, Bytes({9, 0}));
        // The tick straight after reconnecting shows 9. No byte from before the unplug is paired
        // with the new ones.
        QCOMPARE(f.s().Tick().countsPerSecond, 9);
        QVERIFY(f.s().Notice(QStringLiteral("silence")).isEmpty());
        // The recording goes on in the same file after the reconnection.
        QVERIFY(f.TempFile().endsWith("9,.005\r\n"));
    }

    void stopEndsTheSearchForALostDevice()
    {
        SessionFixture f;
        f.s().Start();
        f.platform.Unplug(1);
        (void)f.SilentTick();
        f.s().Stop();
        // The number of opens is taken after Stop, so any later change can only come from a search
        // that should have ended.
        const int opens = f.platform.serial->opens;
        f.platform.PlugIn(1);
        // Even with the device back and ten seconds passing, no further open may happen while
        // stopped.
        f.platform.Advance(10000);
        QCOMPARE(f.platform.serial->opens, opens);
        // Start opens it again.
        f.s().Start();
        // Start makes exactly one new open.
        QCOMPARE(f.platform.serial->opens, opens + 1);
        QCOMPARE(f.Tick(7).countsPerSecond, 7);
    }

    // --------------------------------------------------------------- ports

    void thePortsThatExistAreOffered()
    {
        SessionFixture f({2, 5, 8, 9});
        // Of the four ports made available, only 2 and 5 are expected in the list. The first one
        // offered becomes the session's port.
        QCOMPARE(f.s().AvailablePorts(), (QList<std::int16_t>{2, 5}));
        QCOMPARE(f.s().PortNumber(), std::int16_t(2));
        QVERIFY(!f.s().DeviceName(2).isEmpty());
        // A fixture with no ports at all. Start and Tick must still work, and they show 0.
        SessionFixture none({});
        QVERIFY(none.s().AvailablePorts().isEmpty());
        none.s().Start();
        QCOMPARE(none.s().Tick().countsPerSecond, 0);
    }

    void anotherPortIsANewStream()
    {
        SessionFixture f({2, 5});
        f.s().Start();
        f.platform.Advance(1000);
        // Port 2 receives a reading of 1 plus one extra byte, 0x34, with nothing after it.
        f.platform.Feed(2, Bytes({1, 0, 0x34}));
        (void)f.s().Tick();
        // Switching ports while running keeps the session running.
        QVERIFY(f.s().PickPort(5));
        QVERIFY(f.s().IsRunning());
        f.platform.Advance(1000);
        f.platform.Feed(5, Bytes({0x12, 0x00}));
        // On port 5 the reading is 0x12 alone. The 0x34 left over from port 2 is not paired with
        // it, because a new port starts a new stream.
        QCOMPARE(f.s().Tick().countsPerSecond, 0x12);
    }

    void aPortThatWillNotOpenIsSaidAndCanBePickedAgain()
    {
        SessionFixture f({2, 5});
        QSignalSpy notices(&f.s(), &MonitorSession::NoticeChanged);
        // COM5 is marked as held by something else, so opening it fails.
        f.platform.serial->lines[5].inUse = true;
        QVERIFY(!f.s().PickPort(5));
        QVERIFY(f.s().Notice(QStringLiteral("port")).contains(QStringLiteral("COM5")));
        // The failure sets the "port" notice and emits exactly one NoticeChanged.
        QCOMPARE(notices.size(), 1);
        QVERIFY(f.s().PickPort(2));
        QVERIFY(f.s().Notice(QStringLiteral("port")).isEmpty());
        QCOMPARE(notices.size(), 2);
        // Picking a good port clears the notice. The second argument of the latest signal carries
        // the now-empty text.
        QCOMPARE(notices.last().at(1).toString(), QString());
    }

    // ------------------------------------------------ time mode and Clear

    void modeChange_data()
    {
        // The state before the switch to Minute, the answers given, the
        // questions asked, and whether the switch took place.
        QTest::addColumn<QString>("state");
        // Answers are queued in the order the questions will be asked.
        QTest::addColumn<QList<MessageAnswer>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<int>("pointsAfter");
        // With nothing started and no points, the switch happens without a question.
        QTest::newRow("nothing yet: no question") << "empty" << QList<MessageAnswer>{} << QStringList{} << true << 0;
        QTest::newRow("running without points: asked")
            << "running" << QList<MessageAnswer>{MessageAnswer::Yes} << QStringList{kSwitchQuestion} << true << 0;
        QTest::newRow("running, No") << "running" << QList<MessageAnswer>{MessageAnswer::No} << QStringList{kSwitchQuestion}
                                     << false << 0;
        // With points, agreeing to switch leads to a second question about clearing. Two Yes
        // answers clear everything.
        QTest::newRow("points, Yes then Yes to clear")
            << "points" << QList<MessageAnswer>{MessageAnswer::Yes, MessageAnswer::Yes}
            << QStringList{kSwitchQuestion, kClearQuestion} << true << 0;
        // Only Clear's answer decides the points; the new mode applies either way.
        QTest::newRow("points, Yes then No to clear")
            << "points" << QList<MessageAnswer>{MessageAnswer::Yes, MessageAnswer::No}
            << QStringList{kSwitchQuestion, kClearQuestion} << true << 2;
        QTest::newRow("points, No") << "points" << QList<MessageAnswer>{MessageAnswer::No}
                                    << QStringList{kSwitchQuestion} << false << 2;
    }
    void modeChange()
    {
        QFETCH(QString, state);
        QFETCH(QList<MessageAnswer>, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, switched);
        QFETCH(int, pointsAfter);
        SessionFixture f;
        // Builds the row's state. "running" stays running, while "points" takes two ticks (two
        // Second-mode points) and then stops.
        if (state != QLatin1String("empty")) {
            f.s().Start();
            if (state == QLatin1String("points")) {
                (void)f.Tick(3);
                (void)f.Tick(4);
                f.s().Stop();
            }
        }
        const bool running = f.s().IsRunning();
        const QByteArray before = f.TempFile();
        // The fake platform answers message boxes from this list in order.
        f.platform.messageAnswers.assign(answers.begin(), answers.end());
        // Mode 2 is kTimeModes[1], the Minute mode this test switches to.
        QCOMPARE(f.s().ChangeMode(kTimeModes[1]), switched);
        QStringList texts;
        for (const auto& message : f.platform.messages) {
            texts << message.text;
            // Every question is a Warning with Yes and No buttons.
            QCOMPARE(message.title, QStringLiteral("Warning"));
            QCOMPARE(message.buttons, MessageButtons::YesNo);
        }
        QCOMPARE(texts, asked);
        QCOMPARE(f.s().Mode().number, switched ? std::int16_t(2) : std::int16_t(1));
        // A switch always leaves only the new mode's header in the recording. A refused switch
        // leaves the recording byte for byte as it was.
        QCOMPARE(f.TempFile(), switched ? QByteArray("2\r\n") : before);
        // The switch never starts or stops acquisition.
        QCOMPARE(f.s().IsRunning(), running);
        QCOMPARE(f.s().Sampling().TotalPoints(), pointsAfter);
    }

    void clearAsksOnlyWithPointsAndEmptiesTheRecording()
    {
        SessionFixture f;
        f.SetUnits(QStringLiteral("StandardUS"));
        // Mode 3's period is longer than one tick, so the single tick below leaves counts but no
        // point.
        f.SetMode(3);
        f.s().Start();
        (void)f.Tick(9);
        // Clearing counts without any points asks nothing and succeeds.
        QVERIFY(f.s().Clear()); // counts, but no point yet
        QVERIFY(f.platform.messages.empty());
        QCOMPARE(f.s().Sampling().ShownTotal(), 0);
        // The tick already made keeps its place in the countdown, while the shown total goes back
        // to 0.
        QCOMPARE(f.s().Sampling().TickCount(), 1); // the countdown keeps running
        QVERIFY(f.s().IsRunning());

        SessionFixture g;
        g.SetUnits(QStringLiteral("StandardUS"));
        g.s().Start();
        for (int i = 0; i < 5; ++i)
            (void)g.Tick(100);
        // With no scripted answer, the fake answers No, so Clear refuses and all 5 points stay.
        QVERIFY(!g.s().Clear()); // unscripted: No
        QCOMPARE(g.s().Sampling().TotalPoints(), 5);
        g.platform.messageAnswers = {MessageAnswer::Yes};
        QVERIFY(g.s().Clear());
        // Two messages: the question refused just above and this one.
        QCOMPARE(g.platform.messages.size(), std::size_t(2));
        QCOMPARE(g.platform.messages[1].text, kClearQuestion);
        QCOMPARE(g.s().Sampling().TotalPoints(), 0);
        QCOMPARE(g.s().ShownDoseText(), QStringLiteral("0"));
        QCOMPARE(g.s().ShownDose(), 0.0);
        // After clearing, the recording holds only the mode header.
        QCOMPARE(g.TempFile(), QByteArray("1\r\n"));
        // The next point starts again at slot 1.
        QCOMPARE(g.Tick(2).point->slot, 1);
    }

    // ---------------------------------------------------------- the alarm

    void alarm_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<bool>>("lit"); // after each tick
        // The CPS alarm is lit at exactly the threshold (50) and goes out just below it (49).
        QTest::newRow("cps reached then not") << "CPS" << 50.0 << QList<int>{50, 49} << QList<bool>{true, false};
        QTest::newRow("cps held") << "CPS" << 50.0 << QList<int>{60, 70, 80} << QList<bool>{true, true, true};
        // 100 counts a second show 5.2 mR/hr.
        QTest::newRow("dose reached then not") << "mRh" << 5.0 << QList<int>{100, 100, 10} << QList<bool>{true, true, false};
        // 100 counts a second show 5.2, which is under a threshold of 5.3, so the alarm stays
        // dark.
        QTest::newRow("dose just under") << "mRh" << 5.3 << QList<int>{100} << QList<bool>{false};
        // "cps" in lower case is not taken as CPS. Even with a threshold of 0, the alarm never
        // lights.
        QTest::newRow("unknown unit never") << "cps" << 0.0 << QList<int>{100, 100} << QList<bool>{false, false};
    }
    void alarm()
    {
        QFETCH(QString, unit);
        QFETCH(double, threshold);
        QFETCH(QList<int>, counts);
        QFETCH(QList<bool>, lit);
        SessionFixture f;
        f.SetUnits(QStringLiteral("StandardUS"));
        f.SetAlarm(unit, threshold);
        f.s().Start();
        for (int i = 0; i < counts.size(); ++i) {
            QCOMPARE(f.Tick(counts[i]).alarm, lit[i]);
            QCOMPARE(f.s().AlarmLit(), lit[i]);
        }
    }

    void theAlarmSoundRestartsOnlyAfterItFinished()
    {
        SessionFixture f;
        f.SetAlarm(QStringLiteral("CPS"), 50);
        f.s().Start();
        (void)f.Tick(50);
        // The first tick that lights the alarm closes any sound, opens the alarm file, and plays
        // it. The fake records all three commands.
        QCOMPARE(f.platform.sound->commands,
                 (QStringList{QStringLiteral("Close"), QStringLiteral("Open ") + f.AlarmWav(), QStringLiteral("Play")}));
        (void)f.Tick(51);
        QVERIFY(!f.Tick(49).alarm); // puts the alarm out, does not cut the sound
        // Holding at 51 and then dropping to 49 adds no commands. The sound is neither restarted
        // nor cut.
        QCOMPARE(f.platform.sound->commands.size(), 3);
        // The fake now reports that the sound has finished. The next lit tick therefore sends
        // Close, Open and Play again, making six commands in all.
        f.platform.sound->playing = false;
        (void)f.Tick(52);
        QCOMPARE(f.platform.sound->commands.size(), 6);
        // Stop puts it out; so does turning the alarm off.
        f.s().Stop();
        QVERIFY(!f.s().AlarmLit());
        f.s().Start();
        QVERIFY(f.Tick(60).alarm);
        // Turning the alarm off in the settings puts it out at once, without waiting for a tick.
        f.Set([](Settings& s) { s.alarmOn = false; });
        QVERIFY(!f.s().AlarmLit());
    }

    void theDoseAlarmWaitsForTheMinute()
    {
        SessionFixture f;
        f.SetUnits(QStringLiteral("StandardUS"));
        f.SetMode(2);
        f.SetAlarm(QStringLiteral("mRh"), 100);
        f.s().Start();
        // No dose exists until the minute completes, so none of the first 59 ticks can light the
        // dose alarm.
        for (int tick = 1; tick < 60; ++tick)
            QVERIFY(!f.Tick(2).alarm);
        // 120 counts in the minute: 104 uR/hr.
        const MonitorSession::TickResult result = f.Tick(2);
        QCOMPARE(result.doseText, QStringLiteral("104"));
        QCOMPARE(f.s().DoseCaption(), QStringLiteral("uR/hr"));
        QVERIFY(result.alarm);
        // The next tick completes no point, and the alarm goes out.
        QVERIFY(!f.Tick(2).alarm);
    }

    // One count a second is one dose rate in every mode: in micro-units per
    // hour, from the dose before it is rounded for the screen, so a
    // background level is never 0. The tick says its own units and period,
    // so that publishing and the logger never ask the session back.
    void theDoseRateKeepsItsUnitAcrossModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("doseRate");
        QTest::addColumn<QString>("caption");
        // At one count a second the shown figures differ by mode, but the dose rate does not. In
        // sievert units it is 0.52 per hour in both modes; in roentgen units it is 52.
        QTest::newRow("second, sievert") << 1 << "SI" << "0.001" << 0.52 << "mSv/hr";
        QTest::newRow("minute, sievert") << 2 << "SI" << "0.52" << 0.52 << "uSv/hr";
        QTest::newRow("second, roentgen") << 1 << "StandardUS" << "0.052" << 52.0 << "mR/hr";
        QTest::newRow("minute, roentgen") << 2 << "StandardUS" << "52" << 52.0 << "uR/hr";
    }
    void theDoseRateKeepsItsUnitAcrossModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, units);
        QFETCH(QString, shown);
        QFETCH(double, doseRate);
        SessionFixture f;
        f.SetUnits(units);
        f.SetMode(mode);
        f.s().Start();
        MonitorSession::TickResult result;
        // Runs exactly one period, so the last result is the tick that completes the point.
        for (int tick = 0; tick < f.s().Mode().periodLength; ++tick)
            result = f.Tick(1);
        QVERIFY(result.point);
        QCOMPARE(result.doseText, shown);
        QFETCH(QString, caption);
        QCOMPARE(result.doseRate, doseRate);
        // The rate's unit is named in micro-units per hour for each unit system, separately from
        // the screen caption checked next.
        QCOMPARE(result.doseRateUnit, units == u"SI" ? QStringLiteral("uSv/h") : QStringLiteral("uR/h"));
        QCOMPARE(result.doseUnit, caption);
        QCOMPARE(result.doseUnit, f.s().DoseCaption());
        // The tick reports its own period length, which matches the mode's.
        QCOMPARE(result.periodSeconds, f.s().Mode().periodLength);
    }

    // --------------------------------------------------- settings and dose

    void changedUnitsConvertTheShownDose()
    {
        SessionFixture f;
        f.s().Start();
        (void)f.Tick(300);
        QCOMPARE(f.s().ShownDoseText(), QStringLiteral("0.16"));
        QCOMPARE(f.s().DoseCaption(), QStringLiteral("mSv/hr"));
        // The unit name is given with spaces around it. The applied settings must hold it trimmed.
        f.SetUnits(QStringLiteral(" StandardUS "));
        QCOMPARE(f.s().AppliedSettings().unitSystem, QStringLiteral("StandardUS"));
        // The same 300 counts, converted: 0.16 mSv/hr becomes 16 mR/hr, without another tick.
        QCOMPARE(f.s().ShownDoseText(), QStringLiteral("16"));
        QCOMPARE(f.s().DoseCaption(), QStringLiteral("mR/hr"));
    }

    void doseAxis_data()
    {
        // Rows shared with other tests come first. The rows below use the same columns.
        testing::AddDoseAxisRows();
        // At background the axis stays put from one second to the next: from
        // the dose per count before rounding (1 and 2 counts both show 0.001
        // mSv/hr).
        for (int count = 0; count <= 3; ++count) {
            // For 0 to 3 counts a second, each mode and unit pair must give the same axis maximum.
            QTest::addRow("second si, %d cps", count) << 1 << "SI" << count << 5.0 << 0.003;
            QTest::addRow("second us, %d cps", count) << 1 << "StandardUS" << count << 5.0 << 0.26;
            QTest::addRow("minute si, %d cps", count) << 2 << "SI" << count << 200.0 << 1.73;
        }
    }
    void doseAxis()
    {
        QFETCH(int, mode);
        QFETCH(QString, units);
        QFETCH(int, count);
        QFETCH(double, countMaximum);
        QFETCH(double, doseMaximum);
        SessionFixture f;
        f.SetMode(mode);
        f.SetUnits(units);
        // While stopped, the dose axis does not follow the chart.
        QVERIFY(!f.s().DoseAxisFollowsChart()); // stopped
        f.s().Start();
        for (int tick = 0; tick < f.s().Mode().periodLength; ++tick) {
            (void)f.Tick(count);
            // Only the tick that completes a period lets the chart rescale.
            QCOMPARE(f.s().DoseAxisFollowsChart(), tick + 1 == f.s().Mode().periodLength);
        }
        // The axis maximum for the row's count maximum, as the chart would ask for it.
        QCOMPARE(f.s().DoseAxisMaximum(countMaximum, DoseScaleEvent::ChartNotification), doseMaximum);
    }

    // ------------------------------------------------------ the recording

    void aLostRecordIsReportedUntilOneIsWritten()
    {
        SessionFixture f;
        f.s().Start();
        QVERIFY(!f.Tick(1).recordFailure);
        // The working file turns into something that cannot be appended to.
        QVERIFY(QFile::remove(f.s().RecordingPath()));
        QVERIFY(QDir().mkdir(f.s().RecordingPath()));
        const MonitorSession::TickResult failed = f.Tick(2);
        QVERIFY(failed.recordFailure);
        QVERIFY(f.s().Notice(QStringLiteral("record")).startsWith(QStringLiteral("Recording failed, records are being lost: ")));
        // The point is still counted while its record is lost.
        QCOMPARE(failed.totalPoints, 2);
        // A lost record is reported only through the notice and the tick result, never with a
        // message box.
        QVERIFY(f.platform.messages.empty());
        // Once the folder is gone, the next record is written, and the notice clears.
        QVERIFY(QDir().rmdir(f.s().RecordingPath()));
        QVERIFY(!f.Tick(3).recordFailure);
        QVERIFY(f.s().Notice(QStringLiteral("record")).isEmpty());
    }

    void aHeaderThatCouldNotBeWrittenComesBeforeTheNextRecord()
    {
        SessionFixture f;
        f.s().Start();
        (void)f.Tick(1);
        f.s().Stop();
        // The mode changes while the working file cannot be replaced; the
        // old Second recording stays where it was.
        const QByteArray secondRecording = f.TempFile();
        QVERIFY(QFile::remove(f.s().RecordingPath()));
        QVERIFY(QDir().mkdir(f.s().RecordingPath()));
        // Yes to switching and Yes to clearing.
        f.platform.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
        QVERIFY(f.s().ChangeMode(kTimeModes[1]));
        // The new Minute header cannot be written, and the notice says so.
        QVERIFY(f.s().Notice(QStringLiteral("record")).startsWith(QStringLiteral("Recording is not possible")));
        QVERIFY(QDir().rmdir(f.s().RecordingPath()));
        QFile old(f.s().RecordingPath());
        // The old Second content is put back, so the file now names the wrong mode.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(secondRecording);
        old.close();
        // The first Minute record goes to a file that says Minute.
        f.s().Start();
        for (int tick = 1; tick <= 60; ++tick)
            QVERIFY(!f.Tick(2).recordFailure);
        // The first Minute record goes out with a Minute header, in place of the stale Second
        // content.
        QCOMPARE(f.TempFile(), QByteArray("2\r\n120,1.04\r\n"));
        QVERIFY(f.s().Notice(QStringLiteral("record")).isEmpty());
    }

    // ------------------------------------------- an earlier run's recording

    void anEarlierRecordingIsKeptBeforeStartUp_data()
    {
        // A null array means no file is planted. An empty header-only file is a different case.
        QTest::addColumn<QByteArray>("left"); // Temp.Rdx before start-up; null: none
        QTest::addColumn<int>("records");     // 0: nothing to keep
        QTest::newRow("none") << QByteArray() << 0;
        // A header with no records is not worth keeping, so no copy is made.
        QTest::newRow("header alone") << QByteArray("2\r\n") << 0;
        QTest::newRow("records") << QByteArray("2\r\n120,1.04\r\n7,.061\r\n") << 2;
        // A power cut in the middle of a line: every byte is kept as it was.
        QTest::newRow("a record cut short") << QByteArray("1\r\n5,.003\r\n6,.0") << 2;
    }
    void anEarlierRecordingIsKeptBeforeStartUp()
    {
        QFETCH(QByteArray, left);
        QFETCH(int, records);
        SessionFixture f({1}, [&](const QDir& dir) {
            if (!left.isNull())
                WriteFile(dir.filePath(QStringLiteral("Temp.Rdx")), left);
        });
        // Whatever was left behind, start-up leaves a fresh working file holding only the Second
        // header.
        QCOMPARE(f.TempFile(), QByteArray("1\r\n"));
        const QDir recovered(QDir(f.platform.ProgramDirectory()).filePath(QStringLiteral("Recovered")));
        const QStringList kept = recovered.entryList(QDir::Files);
        QCOMPARE(kept.size(), records > 0 ? 1 : 0);
        if (records == 0) {
            QVERIFY(f.s().Notice(QStringLiteral("recovered")).isEmpty());
            return;
        }
        // The copy's name starts with "Temp-". The name is printed if this check fails.
        QVERIFY2(kept.constFirst().startsWith(QStringLiteral("Temp-")), qPrintable(kept.constFirst()));
        // The copy is byte for byte what was left behind, partial lines included.
        QCOMPARE(ReadFile(recovered.filePath(kept.constFirst())), left);
        QCOMPARE(f.s().Notice(QStringLiteral("recovered")),
                 QStringLiteral("The previous recording (%1 records) was kept as Recovered/%2")
                     .arg(records)
                     .arg(kept.constFirst()));
        // Said until acquisition starts.
        f.s().Start();
        QVERIFY(f.s().Notice(QStringLiteral("recovered")).isEmpty());
    }

    void onlyTheNewestTwentyCopiesStay()
    {
        SessionFixture f({1}, [](const QDir& dir) {
            QVERIFY(dir.mkdir(QStringLiteral("Recovered")));
            // Twenty older copies fill the folder before start-up.
            for (int i = 0; i < 20; ++i)
                WriteFile(dir.filePath(QStringLiteral("Recovered/Temp-20200101-0000%1.Rdx").arg(i, 2, 10, QLatin1Char('0'))),
                          "1\r\n1,.001\r\n");
            // A working file with a record makes the session add a twenty-first copy at start-up.
            WriteFile(dir.filePath(QStringLiteral("Temp.Rdx")), "1\r\n9,.005\r\n");
        });
        const QStringList kept =
            QDir(QDir(f.platform.ProgramDirectory()).filePath(QStringLiteral("Recovered"))).entryList(QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), 20);
        // The count stays at 20: the first name in sort order is removed, and the next one is
        // kept.
        QVERIFY(!kept.contains(QStringLiteral("Temp-20200101-000000.Rdx")));
        QVERIFY(kept.contains(QStringLiteral("Temp-20200101-000001.Rdx")));
        // In name order, the newly made copy sorts last.
        QVERIFY(!kept.constLast().startsWith(QStringLiteral("Temp-2020")));
    }

    void aCopyThatFailsLeavesTheEarlierRecordingAlone()
    {
        const QByteArray left("1\r\n5,.003\r\n6,.003\r\n");
        // Something that is not a folder stands where the copies go.
        SessionFixture f({1}, [&](const QDir& dir) {
            // A plain file named Recovered stands where the folder of copies should be, so no copy
            // can be made.
            WriteFile(dir.filePath(QStringLiteral("Recovered")), "not a folder");
            WriteFile(dir.filePath(QStringLiteral("Temp.Rdx")), left);
        });
        // The working file is left as it was rather than overwritten.
        QCOMPARE(f.TempFile(), left);
        QVERIFY2(f.s().Notice(QStringLiteral("record")).contains(QStringLiteral("previous recording could not be kept")),
                 qPrintable(f.s().Notice(QStringLiteral("record"))));
        f.s().Start();
        // While the copy still cannot be made, every record fails and the old content stays.
        QVERIFY(f.Tick(7).recordFailure);
        QCOMPARE(f.TempFile(), left);
        // Once the copy can be made, the working file starts afresh.
        QVERIFY(QFile::remove(QDir(f.platform.ProgramDirectory()).filePath(QStringLiteral("Recovered"))));
        QVERIFY(!f.Tick(8).recordFailure);
        // After the copy, the working file restarts with the header and this tick's record.
        QCOMPARE(f.TempFile(), QByteArray("1\r\n8,.004\r\n"));
        QVERIFY(f.s().Notice(QStringLiteral("record")).isEmpty());
        // The two records from before are reported as kept.
        QVERIFY(f.s().Notice(QStringLiteral("recovered")).contains(QStringLiteral("(2 records)")));
    }

    void saveAsCopiesAndKeepsTheName()
    {
        SessionFixture f;
        f.s().Start();
        (void)f.Tick(37);
        const QString target = QDir(f.platform.ProgramDirectory()).filePath(QStringLiteral("run one.Rdx"));
        // SaveAs writes a copy of the working recording to the target and takes on the target as
        // the file name.
        QVERIFY(f.s().SaveAs(target).Succeeded());
        QCOMPARE(f.s().FileName(), target);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), f.TempFile());
        (void)f.Tick(38);
        // Save writes to the name that SaveAs set. After one more tick, the saved file again
        // matches the working file.
        QVERIFY(f.s().Save().Succeeded());
        saved.close();
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), f.TempFile());
        // A target in a folder that does not exist fails with a reason.
        const Outcome failed = f.s().SaveAs(QDir(f.platform.ProgramDirectory()).filePath(QStringLiteral("no/such.Rdx")));
        // A target inside a folder that does not exist fails, and the result carries a reason.
        QVERIFY(failed.Failed());
        QVERIFY(!failed.Reason().isEmpty());
        // Clear and a mode change forget the name.
        f.s().Stop();
        // Yes to switching and Yes to clearing.
        f.platform.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
        QVERIFY(f.s().ChangeMode(kTimeModes[1]));
        // The mode change forgets the saved name, so a later Save has no target.
        QVERIFY(f.s().FileName().isEmpty());
    }
};

// Runs the tests without a GUI application, since no widget is used.
QTEST_GUILESS_MAIN(tst_Session)
#include "tst_session.moc"
