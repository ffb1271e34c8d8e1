/*
 * Drives the monitor window through a GeigerFixture: tests feed bytes onto fake serial lines,
 * advance the fake clock, and call the window's timer and click handlers directly. They then read
 * back labels, chart rows, the working record file and the fake sound player. Each test builds its
 * own fixture, so no state carries from one to the next. The cases cover pairing two bytes into a
 * reading, the second, minute and day periods, scrolling of the chart, start and stop, lost,
 * failing and switched ports, the alarms and a failing record file.
 */
#include "GeigerFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace halvik;
using namespace halvik::testing;

class tst_Sampling : public QObject {
    Q_OBJECT

private slots:
    void fewerThanTwoBytesChangeNothing()
    {
        GeigerFixture f;
        f.Start();
        // A single byte is half a reading, so the display, the tick count and the point total are
        // all expected to stay at zero.
        f.platform.Feed(1, QByteArray(1, char(7)));
        f.w().Timer1_Timer();
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("0"));
        QCOMPARE(f.w().TickCount(), 0);
        QCOMPARE(f.w().txtTotalPoints->text(), QStringLiteral("0"));
        // The byte is still waiting; with its partner the tick goes on.
        f.platform.Feed(1, QByteArray(1, char(0)));
        f.w().Timer1_Timer();
        // The held byte pairs low byte first: 7 then 0 reads as 7.
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("7"));
    }

    void secondModeCompletesAPointEveryTick()
    {
        GeigerFixture f;
        f.Start();
        // Includes 0 and a value above 255, so both a zero reading and a non-zero high byte pass
        // through.
        const QList<int> counts{37, 1, 0, 300};
        for (int count : counts) {
            f.Tick(count);
            // In second mode each tick closes a period, so the countdown never leaves 0.
            QCOMPARE(f.w().txtTimeUpdate->text(), QStringLiteral("0"));
        }
        QCOMPARE(f.w().txtTotalPoints->text(), QStringLiteral("4"));
        for (int i = 0; i < counts.size(); ++i)
            QCOMPARE(f.Row(i + 1), QString::number(counts[i]));
        // Only as many rows fill as points have completed, so row 5 is still empty.
        QCOMPARE(f.Row(5), QString());
        // After a point is written the status reads Write and Timer2 runs; Timer2_Timer later
        // returns it to Receive.
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Write"));
        QVERIFY(f.w().Timer2->isActive());
        // Every point is recorded with the dose the window showed.
        const QByteArray records = f.TempFile();
        // The record file opens with a line for the mode (1 here, 2 for minute and 4 for day in
        // the other tests), then holds one "counts,dose" line per point.
        QVERIFY2(records.startsWith("1\r\n37,"), records.constData());
        // Five line ends: the mode line plus four points.
        QCOMPARE(records.count("\r\n"), 5);
        // Sievert units until settings say otherwise: 300 counts show 0.16, written ".16".
        QCOMPARE(f.w().txtmRh->text(), QStringLiteral("0.16"));
        QVERIFY2(records.endsWith("300,.16\r\n"), records.constData());
    }

    void minuteModeCountsDown()
    {
        GeigerFixture f;
        // StandardUS makes the dose read in uR/hr, as doseAlarmInTheMinuteMode checks on the
        // label.
        f.SetUnits(QStringLiteral("StandardUS"));
        f.w().optMinute->click();
        // Switching the period before Start is expected to raise no message.
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        f.Start();
        for (int tick = 1; tick <= 60; ++tick) {
            f.Tick(2);
            // The countdown reads 59 after the first tick and 0 after the sixtieth, which
            // completes the only point: 60 × 2 = 120 counts.
            QCOMPARE(f.w().txtTimeUpdate->text(), QString::number(60 - tick));
            QCOMPARE(f.w().txtTotalPoints->text(), tick < 60 ? QStringLiteral("0") : QStringLiteral("1"));
        }
        QCOMPARE(f.Row(1), QStringLiteral("120"));
        QCOMPARE(f.w().txtmRh->text(), QStringLiteral("104"));
        // The first tick of the next minute restarts the countdown at 59 and the running count at
        // this reading.
        f.Tick(5);
        QCOMPARE(f.w().txtTimeUpdate->text(), QStringLiteral("59"));
        QCOMPARE(f.w().txtAcumCount->text(), QStringLiteral("5"));
        // A counter that stops sending freezes the countdown.
        f.w().Timer1_Timer();
        QCOMPARE(f.w().txtTimeUpdate->text(), QStringLiteral("59"));
        // Only the finished minute is recorded; the 5 counts of the open period are not.
        QCOMPARE(f.TempFile(), QByteArray("2\r\n120,104\r\n"));
    }

    void sixtiethPointScrollsTheWindow()
    {
        GeigerFixture f;
        f.Start();
        for (int point = 1; point <= 60; ++point)
            f.Tick(point);
        // The index stops at 60; the sixtieth point shifts the rows up, so rows 1 to 59 hold
        // points 2 to 60 and row 60 repeats the newest value.
        QCOMPARE(f.w().PointIndex(), std::int16_t(60));
        for (int row = 1; row <= 59; ++row)
            QCOMPARE(f.Row(row), QString::number(row + 1));
        QCOMPARE(f.Row(60), QStringLiteral("60"));
        // Each later point shifts again: row 58 now holds 60, and rows 59 and 60 hold the new 61.
        f.Tick(61);
        QCOMPARE(f.Row(58), QStringLiteral("60"));
        QCOMPARE(f.Row(59), QStringLiteral("61"));
        QCOMPARE(f.Row(60), QStringLiteral("61"));
        QCOMPARE(f.w().txtTotalPoints->text(), QStringLiteral("61"));
        // The records hold each period's total, also across the scroll.
        const QList<QByteArray> lines = f.TempFile().split('\n');
        // 63 pieces: the mode line, 61 point lines and the empty piece after the last line end.
        QCOMPARE(lines.size(), 63);
        for (int point = 1; point <= 61; ++point)
            QVERIFY2(lines[point].startsWith(QByteArray::number(point) + ','), lines[point].constData());
    }

    void stopAndStartKeepThePeriodAndReplaceTheDecoder()
    {
        GeigerFixture f;
        f.w().optMinute->click();
        f.Start();
        f.Tick(10);
        // A reading and a stray byte; the port keeps the stray from the decoder.
        f.platform.Feed(1, GeigerFixture::Bytes({20, 0, 99}));
        f.w().Timer1_Timer();
        // The port is expected to keep the unpaired stray from reaching the decoder as half a
        // reading.
        QVERIFY(!f.w().BufferManager()->PendingByte());
        f.w().cmdStart_Click();
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Stopped"));
        QCOMPARE(f.w().cmdStart->Caption(), QStringLiteral("Start"));
        // The second click restarts, and the minute's progress is kept: two ticks and 10 + 20 = 30
        // counts.
        f.w().cmdStart_Click();
        QCOMPARE(f.w().TickCount(), 2);
        QCOMPARE(f.w().PeriodTotal(), 30);
        // The next tick adds 3, which gives a running count of 33 and a countdown of 60 − 3 = 57.
        f.Tick(3);
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("3"));
        QCOMPARE(f.w().txtAcumCount->text(), QStringLiteral("33"));
        QCOMPARE(f.w().txtTimeUpdate->text(), QStringLiteral("57"));
    }

    void aSilentCounterIsShownAsSuch()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(4);
        // The notice names both the COM number and the device behind it, so the device name is
        // taken before the loop.
        const QString device = f.w().Port().DeviceName(1);
        for (int second = 1; second <= 4; ++second) {
            f.platform.serial->Advance(1000);
            f.w().Timer1_Timer();
            // The first two silent seconds leave no notice; from the third on, the status, the LED
            // description and the notice report the silence with its length in seconds.
            if (second < 3) {
                QVERIFY(f.w().Notice().isEmpty());
                continue;
            }
            QCOMPARE(f.w().lblStatus->text(), QStringLiteral("No data"));
            QVERIFY(f.w().pctLED->accessibleDescription().startsWith(QStringLiteral("off")));
            QCOMPARE(f.w().Notice(), QStringLiteral("No readings from COM1 (%1) for %2 s").arg(device).arg(second));
        }
        // The countdown stays where it was; the next reading clears it all.
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("4"));
        f.Tick(6);
        QVERIFY(f.w().Notice().isEmpty());
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Write"));
        // Timer2_Timer ends the Write status that the reading of 6 set.
        f.w().Timer2_Timer();
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Receive"));
        // Stop clears the notice too.
        for (int second = 1; second <= 3; ++second)
            f.w().Timer1_Timer();
        // Three Timer1 ticks without a reading raise the notice again, here without advancing the
        // clock.
        QVERIFY(!f.w().Notice().isEmpty());
        f.w().cmdStart_Click();
        QVERIFY(f.w().Notice().isEmpty());
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Stopped"));
    }

    void anUnpluggedCounterComesBackByItself()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(4);
        // The unplugged port is lost, and three silent seconds bring the No data notice.
        f.platform.serial->Unplug(1);
        for (int second = 1; second <= 3; ++second) {
            f.platform.serial->Advance(1000);
            f.w().Timer1_Timer();
        }
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("No data"));
        QVERIFY(f.w().Notice().contains(QStringLiteral("No readings from COM1")));
        // Back on the same device: the port finds it at its next attempt and
        // the readings go on, paired afresh, without touching the window.
        f.platform.serial->PlugIn(1);
        // 2000 ms is one retry interval on the fake clock; after it, the port has reopened COM1.
        f.platform.serial->Advance(2000);
        QVERIFY(!f.w().Port().Lost());
        // The reopened connection pairs afresh, so 9 and 0 read as 9.
        f.platform.Feed(1, GeigerFixture::Bytes({9, 0}));
        f.w().Timer1_Timer();
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("9"));
        QVERIFY(f.w().Notice().isEmpty());
        // 9 counts in second mode are recorded with the dose ".005" in the default units.
        QVERIFY(f.TempFile().endsWith("9,.005\r\n"));
    }

    void stopEndsTheSearchForALostDevice()
    {
        GeigerFixture f;
        f.Start();
        f.platform.serial->Unplug(1);
        // A single Timer1 tick is enough for the read to find the device gone.
        f.w().Timer1_Timer();
        QVERIFY(f.w().Port().Lost());
        f.w().cmdStart_Click();
        QVERIFY(!f.w().Port().PortOpen());
        // Ten seconds of fake time after Stop must add no opens, so no retry runs on a closed
        // port.
        const int opens = f.platform.serial->opens;
        f.platform.serial->PlugIn(1);
        f.platform.serial->Advance(10000);
        QCOMPARE(f.platform.serial->opens, opens);
        // Start opens it again.
        f.w().cmdStart_Click();
        QVERIFY(f.w().Port().PortOpen());
        f.Tick(7);
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("7"));
    }

    void readingsFromWhileStoppedAreNotShownAsNew()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(3);
        // Stop, then a reading of 40 arrives while stopped.
        f.w().cmdStart_Click();
        f.platform.serial->Advance(1000);
        f.platform.Feed(1, GeigerFixture::Bytes({40, 0}));
        f.w().cmdStart_Click();
        f.w().Timer1_Timer();
        // After the restart the 40 is neither shown nor, as the last check says, recorded.
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("3"));
        f.Tick(5);
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("5"));
        QVERIFY(!f.TempFile().contains("\r\n40,"));
    }

    void aStrayByteDoesNotSkewLaterReadings()
    {
        // A glitch of one byte, then a reading of 5 a second later: 5 is
        // shown and recorded, not 5 * 256 + the glitch.
        GeigerFixture f;
        f.Start();
        // A lone 0x80 has no partner before the next tick.
        f.platform.Feed(1, GeigerFixture::Bytes({0x80}));
        f.w().Timer1_Timer();
        f.Tick(5);
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("5"));
        // Recorded as 5 with the dose ".003", as the last line of the file.
        QVERIFY2(f.TempFile().endsWith("\r\n5,.003\r\n"), f.TempFile().constData());
        f.Tick(6);
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("6"));
        // A reading whose two bytes straddle a tick is still one reading.
        f.platform.serial->Advance(1000);
        // The low byte of 0x0134 arrives alone, and the display keeps 6.
        f.platform.Feed(1, GeigerFixture::Bytes({0x34}));
        f.w().Timer1_Timer();
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("6"));
        f.platform.serial->Advance(2);
        f.platform.Feed(1, GeigerFixture::Bytes({0x01}));
        f.w().Timer1_Timer();
        // The high byte arrives 2 ms later, and together they make 0x34 + 0x01 × 256 = 308.
        QCOMPARE(f.w().txtCPS->text(), QString::number(0x0134));
    }

    void aFailingPortChangesNothing()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(5);
        // Every read on COM1 now fails; the reading of 9 fed next must change nothing, and the
        // window keeps running.
        f.platform.serial->lines[1].broken = true;
        f.Feed(9);
        f.w().Timer1_Timer();
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("5"));
        QCOMPARE(f.w().txtTotalPoints->text(), QStringLiteral("1"));
        QVERIFY(f.w().IsRunning());
    }

    void statusFollowsStartStopAndWrites()
    {
        GeigerFixture f;
        // Before Start the window shows Stopped and Timer1 is idle.
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Stopped"));
        QVERIFY(!f.w().Timer1->isActive());
        f.Start();
        QCOMPARE(f.w().cmdStart->Caption(), QStringLiteral("Stop"));
        QCOMPARE(f.w().cmdStart->HoverCaption(), QStringLiteral("Stop"));
        QCOMPARE(f.w().cmdStart->PressedCaption(), QStringLiteral("Stop"));
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Receive"));
        QVERIFY(f.w().Timer1->isActive());
        // Timer1 is expected to be a Qt::PreciseTimer.
        QCOMPARE(f.w().Timer1->timerType(), Qt::PreciseTimer);
        f.Tick(1);
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Write"));
        f.w().Timer2_Timer();
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Receive"));
        QVERIFY(!f.w().Timer2->isActive());
        // Stop within the second after a write: "Stopped" at once, and it stays.
        f.Tick(1);
        f.w().cmdStart_Click();
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Stopped"));
        QVERIFY(!f.w().Timer1->isActive());
        QVERIFY(!f.w().Timer2->isActive());
    }

    void portListOffersTheAvailablePorts()
    {
        GeigerFixture f({2, 5, 8, 9});
        // Of the four port numbers given to the fixture, the list is expected to hold COM2 and
        // COM5 in that order, with the number as item data and a tooltip.
        QCOMPARE(f.w().cboComPorts->count(), 2);
        QCOMPARE(f.w().cboComPorts->itemText(0), QStringLiteral("COM2"));
        QCOMPARE(f.w().cboComPorts->itemText(1), QStringLiteral("COM5"));
        QCOMPARE(f.w().cboComPorts->itemData(1).toInt(), 5);
        QCOMPARE(f.w().cboComPorts->currentIndex(), 0);
        // The first entry is opened right away.
        QVERIFY(f.w().Port().PortOpen());
        QCOMPARE(f.w().Port().CommPort(), std::int16_t(2));
        QVERIFY(!f.w().cboComPorts->itemData(0, Qt::ToolTipRole).toString().isEmpty());
    }

    void noPortLeavesTheListEmptyAndStartHarmless()
    {
        GeigerFixture f({});
        // With no ports, the list is empty and nothing opens; Start and a tick leave the reading
        // at 0.
        QCOMPARE(f.w().cboComPorts->count(), 0);
        QVERIFY(!f.w().Port().PortOpen());
        f.Start();
        f.w().Timer1_Timer();
        QCOMPARE(f.w().txtCPS->text(), QStringLiteral("0"));
    }

    void choosingAnotherPortWhileRunning()
    {
        GeigerFixture f({2, 5});
        f.Start();
        // COM2 sends a reading of 1 and a stray 0x34.
        f.platform.Feed(2, GeigerFixture::Bytes({1, 0, 0x34}));
        f.w().Timer1_Timer();
        // The index is set and the click handler is called directly, switching ports while
        // running.
        f.w().cboComPorts->setCurrentIndex(1);
        f.w().cboComPorts_Click();
        QVERIFY(f.w().IsRunning());
        QCOMPARE(f.w().Port().CommPort(), std::int16_t(5));
        // A new port is a new stream: nothing left over from COM2 pairs with
        // the bytes from COM5.
        f.platform.Feed(5, GeigerFixture::Bytes({0x12, 0x00}));
        f.w().Timer1_Timer();
        // 0x12 reads as 18, with no pairing to the 0x34 left from COM2.
        QCOMPARE(f.w().txtCPS->text(), QString::number(0x12));
    }

    void aPortThatWillNotOpenLeavesTheListUsable()
    {
        GeigerFixture f({2, 5});
        // COM5 is marked in use, so opening it fails.
        f.platform.serial->lines[5].inUse = true;
        f.w().cboComPorts->setCurrentIndex(1);
        f.w().cboComPorts_Click();
        QVERIFY(!f.w().Port().PortOpen());
        // The notice names COM5, and the list stays enabled so that another port can be picked.
        QVERIFY(f.w().Notice().contains(QStringLiteral("COM5")));
        QVERIFY(f.w().cboComPorts->isEnabled());
        f.w().cboComPorts->setCurrentIndex(0);
        // Going back to COM2 opens it and clears the notice.
        f.w().cboComPorts_Click();
        QVERIFY(f.w().Port().PortOpen());
        QCOMPARE(f.w().Port().CommPort(), std::int16_t(2));
        QVERIFY(f.w().Notice().isEmpty());
    }

    void periodTotalDoesNotOverflowInADay()
    {
        // 65535 counts every second of a day is beyond 32 bits.
        GeigerFixture f;
        f.w().optDay->click();
        f.Start();
        // A day is 86400 one-second ticks ending in one point: 65535 × 86400 = 5662224000, above
        // 2^32 = 4294967296.
        for (int tick = 0; tick < 86400; ++tick)
            f.Tick(65535);
        QCOMPARE(f.Row(1), QStringLiteral("5662224000"));
        QVERIFY(f.TempFile().startsWith("4\r\n5662224000,"));
    }

    // Dose alarm and counts alarm, with the sound player standing in.
    void alarm_data()
    {
        // Each row gives the alarm unit, the threshold, the mode, the count per tick and the
        // panel's expected visibility after each tick.
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<int>("mode"); // 1 Second, 2 Minute
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<bool>>("panel"); // visible after each tick
        // 50 equals the threshold and shows the panel; 49 hides it, so reaching the threshold is
        // enough.
        QTest::newRow("cps reached then not") << "CPS" << 50.0 << 1 << QList<int>{50, 49} << QList<bool>{true, false};
        QTest::newRow("cps held") << "CPS" << 50.0 << 1 << QList<int>{60, 70, 80} << QList<bool>{true, true, true};
        // A dose alarm in StandardUS units: 100 counts a second pass 5, while 10 does not.
        QTest::newRow("dose in second mode stays") << "mRh" << 5.0 << 1 << QList<int>{100, 100, 10}
                                                   << QList<bool>{true, true, false};
        // Lowercase "cps" is expected not to match any unit, so even a threshold of 0 never shows
        // the panel.
        QTest::newRow("unknown unit never") << "cps" << 0.0 << 1 << QList<int>{100, 100} << QList<bool>{false, false};
    }
    void alarm()
    {
        QFETCH(QString, unit);
        QFETCH(double, threshold);
        QFETCH(int, mode);
        QFETCH(QList<int>, counts);
        QFETCH(QList<bool>, panel);
        GeigerFixture f;
        f.SetUnits(QStringLiteral("StandardUS"));
        // Mode 2 switches to minute mode before Start.
        if (mode == 2)
            f.w().optMinute->click();
        f.SetAlarm(unit, threshold);
        f.Start();
        for (int i = 0; i < counts.size(); ++i) {
            f.Tick(counts[i]);
            // isVisibleTo the window tests the panel's own visibility, which works even though the
            // window is never shown.
            QCOMPARE(f.w().pctAlarm->isVisibleTo(&f.w()), panel[i]);
        }
    }

    void alarmSoundRestartsOnlyAfterItFinished()
    {
        GeigerFixture f;
        f.SetAlarm(QStringLiteral("CPS"), 50);
        f.Start();
        f.Tick(50);
        // The first alarm sends Close, Open with Alarm.Wav in the program directory, then Play.
        QCOMPARE(f.platform.sound->commands,
                 (QStringList{QStringLiteral("Close"), QStringLiteral("Open ") + QDir(f.platform.ProgramDirectory()).filePath(QStringLiteral("Alarm.Wav")), QStringLiteral("Play")}));
        f.Tick(51);
        // While the sound plays, 51 sends no new commands, and 49 hides the panel without stopping
        // the sound.
        f.Tick(49); // hides the panel, does not cut the sound
        QCOMPARE(f.platform.sound->commands.size(), 3);
        // Marking the fake player finished lets the next alarm at 52 send the three commands
        // again.
        f.platform.sound->playing = false;
        f.Tick(52);
        QCOMPARE(f.platform.sound->commands.size(), 6);
        // Stop hides the panel.
        f.w().cmdStart_Click();
        QVERIFY(!f.w().pctAlarm->isVisibleTo(&f.w()));
    }

    void doseAlarmInTheMinuteMode()
    {
        GeigerFixture f;
        f.SetUnits(QStringLiteral("StandardUS"));
        f.w().optMinute->click();
        f.SetAlarm(QStringLiteral("mRh"), 100);
        f.Start();
        // 59 ticks of 2 don't finish the minute, so no dose is shown and no alarm goes off.
        for (int tick = 1; tick < 60; ++tick) {
            f.Tick(2);
            QVERIFY(!f.w().pctAlarm->isVisibleTo(&f.w()));
        }
        // The sixtieth tick completes 120 counts, shown as 104 uR/hr, which is above 100, so the
        // panel shows.
        f.Tick(2); // 120 counts in the minute: 104 uR/hr
        QCOMPARE(f.w().txtmRh->text(), QStringLiteral("104"));
        QCOMPARE(f.w().lblmRh->text(), QStringLiteral("uR/hr"));
        QVERIFY(f.w().pctAlarm->isVisibleTo(&f.w()));
        // The first tick of the next minute is expected to hide the panel.
        f.Tick(2);
        QVERIFY(!f.w().pctAlarm->isVisibleTo(&f.w()));
    }

    void aLostRecordIsShownUntilOneIsWritten()
    {
        GeigerFixture f;
        f.Start();
        // The first write succeeds and leaves no notice.
        f.Tick(1);
        QVERIFY(f.w().Notice().isEmpty());
        // The working file turns into something that cannot be appended to.
        QVERIFY(QFile::remove(f.w().TempFileName()));
        // A directory under the working file's name makes the next append fail.
        QVERIFY(QDir().mkdir(f.w().TempFileName()));
        // The failed write still counts the point (total 2) and shows the notice in lblNotice,
        // with no message box.
        f.Tick(2);
        QVERIFY(f.w().Notice().contains(QStringLiteral("Recording failed")));
        QVERIFY(f.w().lblNotice->isVisibleTo(&f.w()));
        QCOMPARE(f.w().txtTotalPoints->text(), QStringLiteral("2"));
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        // With the directory gone, the next point is written, and the notice and its label go
        // away.
        QVERIFY(QDir().rmdir(f.w().TempFileName()));
        f.Tick(3);
        QVERIFY(f.w().Notice().isEmpty());
        QVERIFY(!f.w().lblNotice->isVisibleTo(&f.w()));
    }
};

QTEST_MAIN(tst_Sampling)
#include "tst_sampling.moc"
