// The main window shows what its session says. What the session decides is
// tested on the session itself; these cases check the display only.

#include "GeigerFixture.h"
#include "widgets/EventsWindow.h"

#include <QDateTime>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace halvik;
using namespace halvik::testing;

// Each private slot is one test case, run in turn by QTEST_MAIN. Each case builds its own
// GeigerFixture, so no window, session or fake port state carries over from one case to the next.
class tst_Display : public QObject {
    Q_OBJECT

private slots:
    void pointsAndCountersAreShown()
    {
        GeigerFixture f;
        f.Start();
        // The values cover the byte order Feed uses: 300 is 0x012C and arrives as 0x2C then 0x01,
        // so the high byte is exercised, while 0 sends two zero bytes.
        const QList<int> counts{37, 1, 0, 300};
        for (int count : counts) {
            f.Tick(count);
            QCOMPARE(Control<QLineEdit>(f.w(), u"txtCPS")->text(), QString::number(count));
            // After every tick the countdown reads 0, unlike the minute mode below, where it
            // counts 59 down to 0 over a minute.
            QCOMPARE(Control<QLineEdit>(f.w(), u"txtTimeUpdate")->text(), QStringLiteral("0"));
        }
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtTotalPoints")->text(), QStringLiteral("4"));
        for (int i = 0; i < counts.size(); ++i)
            QCOMPARE(f.Row(i + 1), QString::number(counts[i]));
        QCOMPARE(f.Row(5), QString());
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtmRh")->text(), f.s().ShownDoseText());
        // The fixed text pins the session's dose for these four readings at the default units; the
        // line above only checks that the box copies the session.
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtmRh")->text(), QStringLiteral("0.16"));
        // Green for a second after a write, then blue.
        QCOMPARE(Control<QLabel>(f.w(), u"lblStatus")->text(), QStringLiteral("Write"));
        QVERIFY(Control<QTimer>(f.w(), u"Timer2")->isActive());
        // Firing Timer2 by hand stands in for the second passing. The checks below show one firing
        // both turns the status to Receive and stops the timer.
        Tick(f.w(), u"Timer2");
        QCOMPARE(Control<QLabel>(f.w(), u"lblStatus")->text(), QStringLiteral("Receive"));
        QVERIFY(!Control<QTimer>(f.w(), u"Timer2")->isActive());
    }

    void theChartScrollsWithTheSession()
    {
        GeigerFixture f;
        f.Start();
        for (int point = 1; point <= 61; ++point)
            f.Tick(point);
        // After 61 points, rows 1 to 58 hold points 3 to 60 (row 1 reads "3", row 58 reads "60"),
        // and rows 59 and 60 both read the newest point, 61. The total still counts all 61.
        for (int row = 1; row <= 58; ++row)
            QCOMPARE(f.Row(row), QString::number(row + 2));
        QCOMPARE(f.Row(59), QStringLiteral("61"));
        QCOMPARE(f.Row(60), QStringLiteral("61"));
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtTotalPoints")->text(), QStringLiteral("61"));
    }

    void theMinuteCountdownIsShown()
    {
        GeigerFixture f;
        f.SetUnits(QStringLiteral("StandardUS"));
        Click(f.w(), u"optMinute");
        f.Start();
        // Each tick adds 2 counts. At tick 30 the countdown reads 30 and the accumulated count
        // reads 60. At tick 60 the countdown reaches 0, the minute's total of 120 goes to chart
        // row 1, and the dose is shown in uR/hr.
        for (int tick = 1; tick <= 60; ++tick) {
            f.Tick(2);
            QCOMPARE(Control<QLineEdit>(f.w(), u"txtTimeUpdate")->text(), QString::number(60 - tick));
            QCOMPARE(Control<QLineEdit>(f.w(), u"txtAcumCount")->text(), QString::number(tick == 60 ? 120 : 2 * tick));
        }
        QCOMPARE(f.Row(1), QStringLiteral("120"));
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtmRh")->text(), QStringLiteral("104"));
        QCOMPARE(Control<QLabel>(f.w(), u"lblmRh")->text(), QStringLiteral("uR/hr"));
    }

    void aSilentCounterLooksSilent()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(4);
        // Only the clock moves here and nothing is fed, so each session tick finds no bytes on the
        // port.
        for (int second = 1; second <= 3; ++second) {
            f.platform.Advance(1000);
            (void)f.s().Tick();
        }
        QCOMPARE(Control<QLabel>(f.w(), u"lblStatus")->text(), QStringLiteral("No data"));
        QVERIFY(Control<QLabel>(f.w(), u"pctLED")->accessibleDescription().startsWith(QStringLiteral("off")));
        QVERIFY(!Control<QTimer>(f.w(), u"Timer2")->isActive());
        // The notice is compared with the session's own "silence" text, so this checks only that
        // the window shows it, not its wording.
        QCOMPARE(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice(), f.s().Notice(QStringLiteral("silence")));
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->isVisibleTo(&f.w()));
        // A reading brings it all back.
        f.Tick(6);
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice().isEmpty());
        QCOMPARE(Control<QLabel>(f.w(), u"lblStatus")->text(), QStringLiteral("Write"));
        // Stop says "Stopped" at once, also within the second after a write.
        Click(f.w(), u"cmdStart");
        QCOMPARE(Control<QLabel>(f.w(), u"lblStatus")->text(), QStringLiteral("Stopped"));
        QVERIFY(!Control<QTimer>(f.w(), u"Timer2")->isActive());
    }

    void startAndStopAreShown()
    {
        GeigerFixture f;
        QCOMPARE(Control<QLabel>(f.w(), u"lblStatus")->text(), QStringLiteral("Stopped"));
        QVERIFY(!f.w().Session().Timer1().isActive());
        Click(f.w(), u"cmdStart");
        QVERIFY(f.s().IsRunning());
        // Normal, hover and pressed captions all change, so the button never shows Start while it
        // is pointed at or held down.
        QCOMPARE(Control<HoverButton>(f.w(), u"cmdStart")->Caption(), QStringLiteral("Stop"));
        QCOMPARE(Control<HoverButton>(f.w(), u"cmdStart")->HoverCaption(), QStringLiteral("Stop"));
        QCOMPARE(Control<HoverButton>(f.w(), u"cmdStart")->PressedCaption(), QStringLiteral("Stop"));
        QCOMPARE(Control<QLabel>(f.w(), u"lblStatus")->text(), QStringLiteral("Receive"));
        QVERIFY(f.w().Session().Timer1().isActive());
        Click(f.w(), u"cmdStart");
        QVERIFY(!f.s().IsRunning());
        QCOMPARE(Control<HoverButton>(f.w(), u"cmdStart")->Caption(), QStringLiteral("Start"));
        QVERIFY(!f.w().Session().Timer1().isActive());
    }

    void thePortListShowsThePortsThatExist()
    {
        // Ports 2, 5, 8 and 9 are available, but the list shows only COM2 and COM5. Each item's
        // data holds the port number, and its tooltip holds the session's device name for that
        // port.
        GeigerFixture f({2, 5, 8, 9});
        QCOMPARE(Control<QComboBox>(f.w(), u"cboComPorts")->count(), 2);
        QCOMPARE(Control<QComboBox>(f.w(), u"cboComPorts")->itemText(0), QStringLiteral("COM2"));
        QCOMPARE(Control<QComboBox>(f.w(), u"cboComPorts")->itemText(1), QStringLiteral("COM5"));
        QCOMPARE(Control<QComboBox>(f.w(), u"cboComPorts")->itemData(1).toInt(), 5);
        QCOMPARE(Control<QComboBox>(f.w(), u"cboComPorts")->currentIndex(), 0);
        QCOMPARE(Control<QComboBox>(f.w(), u"cboComPorts")->itemData(0, Qt::ToolTipRole).toString(), f.s().DeviceName(2));
        // Picking a port that will not open says so and leaves the list usable.
        f.platform.serial->lines[5].inUse = true;
        Choose(*Control<QComboBox>(f.w(), u"cboComPorts"), 1);
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice().contains(QStringLiteral("COM5")));
        QVERIFY(Control<QComboBox>(f.w(), u"cboComPorts")->isEnabled());
        Choose(*Control<QComboBox>(f.w(), u"cboComPorts"), 0);
        // Going back to COM2 opens it, and the failure notice clears.
        QCOMPARE(f.s().PortNumber(), std::int16_t(2));
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice().isEmpty());
    }

    void theAlarmPanelFollowsTheSession()
    {
        GeigerFixture f;
        f.SetAlarm(QStringLiteral("CPS"), 50);
        f.Start();
        // 50 against a threshold of 50 lights the panel, so reaching the threshold counts.
        // Unlatched, 49 puts it out again.
        f.Tick(50);
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
        f.Tick(49);
        QVERIFY(!Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
        f.Tick(60);
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
        // Stop puts it out.
        Click(f.w(), u"cmdStart");
        QVERIFY(!Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
        f.Start();
        f.Tick(60);
        // So does turning the alarm off in the settings.
        f.Set([](Settings& s) { s.alarmOn = false; });
        QVERIFY(!Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
    }

    // Latched, the panel says when the alarm was raised and its peak, and an
    // Acknowledge button (Alt+K) waits beside it; the panel goes once it was
    // acknowledged and the value is below the threshold.
    void aLatchedAlarmWaitsForItsAcknowledgement()
    {
        GeigerFixture f;
        f.s().SetAlarmLatch(true);
        f.SetAlarm(QStringLiteral("CPS"), 50);
        f.Start();
        f.Tick(60);
        f.Tick(75);
        // Latched, the drop to 10 does not put the panel out, and the peak stays 75, the highest
        // of the three ticks.
        f.Tick(10);
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
        const QString raised =
            QDateTime::fromMSecsSinceEpoch(f.s().AlarmRaisedMs()).toString(QStringLiteral("HH:mm:ss"));
        QCOMPARE(Control<QLabel>(f.w(), u"lblAlarm")->text(), QStringLiteral("Peak Value Reached \u2014 %1, peak 75 CPS").arg(raised));
        QVERIFY(Control<HoverButton>(f.w(), u"cmdAcknowledge")->isVisibleTo(&f.w()));
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->accessibleName().startsWith(QStringLiteral("Alarm: Peak Value Reached \u2014 ")));
        // Every word of the panel and its button inside the chart.
        QVERIFY(Control<Chart>(f.w(), u"MSChart")->geometry().contains(Control<QFrame>(f.w(), u"pctAlarm")->geometry()));
        // rect() is in the panel's own coordinates, which is where its child button and label have
        // their geometry.
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->rect().contains(Control<HoverButton>(f.w(), u"cmdAcknowledge")->geometry()));
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->rect().contains(Control<QLabel>(f.w(), u"lblAlarm")->geometry()));

        f.w().show();
        f.w().activateWindow();
        // Alt+K reaches the button only in a shown, active window. QTRY_VERIFY then polls until
        // the key's effect lands.
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        QTest::keyClick(&f.w(), Qt::Key_K, Qt::AltModifier);
        QTRY_VERIFY(f.s().AlarmAcknowledged());
        // The panel goes only because both conditions hold: the alarm is acknowledged, and the
        // last value, 10, is under 50.
        QVERIFY(!Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
        // A new crossing raises it again, waiting for its own acknowledgement.
        f.Tick(55);
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->isVisibleTo(&f.w()));
        QVERIFY(Control<HoverButton>(f.w(), u"cmdAcknowledge")->isVisibleTo(&f.w()));
    }

    // Alt+N opens the working recording's events, newest first, and they
    // follow the journal as it is written; a fresh recording starts afresh.
    void theEventsWindowFollowsTheJournal()
    {
        GeigerFixture f;
        f.w().show();
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        f.SetAlarm(QStringLiteral("CPS"), 50);
        f.Start();
        f.Tick(60);
        // The window must already be active (see above) for Alt+N to open the events window.
        QTest::keyClick(&f.w(), Qt::Key_N, Qt::AltModifier);
        EventsWindow* events = f.w().findChild<EventsWindow*>();
        QTRY_VERIFY(events && events->isVisible());
        const EventsModel& model = events->Model();
        QCOMPARE(model.rowCount(), 3); // start, settings, alarm
        // Column 1 holds the text, and row 0 is the newest event.
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Alarm raised: 60 CPS (threshold 50)"));
        f.Tick(10);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Alarm cleared, peak 60 CPS"));
        // Asked again (the chart menu's Events), the open window comes
        // forward: still one.
        Control<QAction>(f.w(), u"mnuEvents")->trigger();
        // Triggering the menu action reuses the open window: findChild returns the same pointer,
        // and there is still exactly one such child.
        QCOMPARE(f.w().findChild<EventsWindow*>(), events);
        QCOMPARE(f.w().findChildren<EventsWindow*>().size(), 1);
        Click(f.w(), u"cmdStart");
        // The answer is scripted before Clear is clicked, so a message box Clear shows is answered
        // Yes.
        f.platform.messageAnswers = {MessageAnswer::Yes};
        Click(f.w(), u"cmdClear");
        // QTRY_COMPARE polls until the model has emptied.
        QTRY_COMPARE(model.rowCount(), 0);
    }

    // Without the latch the panel is what it always was.
    void theUnlatchedPanelIsAsBefore()
    {
        GeigerFixture f;
        f.SetAlarm(QStringLiteral("CPS"), 50);
        f.Start();
        f.Tick(60);
        QCOMPARE(Control<QLabel>(f.w(), u"lblAlarm")->text(), QStringLiteral("Peak Value Reached"));
        QVERIFY(!Control<HoverButton>(f.w(), u"cmdAcknowledge")->isVisibleTo(&f.w()));
        // Without the latch the panel keeps a fixed 190 by 34 size, with a plain caption and no
        // button.
        QCOMPARE(Control<QFrame>(f.w(), u"pctAlarm")->size(), QSize(190, 34));
    }

    // Opening the viewer stops acquisition: the window says so until Start.
    void theViewerStoppingAcquisitionIsSaid()
    {
        GeigerFixture f;
        f.Start();
        Click(f.w(), u"cmdViewer");
        QVERIFY(!f.s().IsRunning());
        // The notice is kept under the key "viewer", separate from the other notices.
        QCOMPARE(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice(QStringLiteral("viewer")),
                 QStringLiteral("Acquisition stopped while the viewer opened; press Start to go on"));
        Click(f.w(), u"cmdStart");
        QVERIFY(f.s().IsRunning());
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice(QStringLiteral("viewer")).isEmpty());
        // Stopped already, there is nothing to say.
        Click(f.w(), u"cmdStart");
        // Opened while already stopped, the viewer leaves no "viewer" notice.
        Click(f.w(), u"cmdViewer");
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice(QStringLiteral("viewer")).isEmpty());
    }

    void theBrokerLinkIsShownBesideTheStatusLamp()
    {
        GeigerFixture f;
        // Before ShowLink is called, neither the lamp nor its caption is visible.
        QVERIFY(!Control<QLabel>(f.w(), u"pctLink")->isVisibleTo(&f.w())); // not publishing
        QVERIFY(!Control<QLabel>(f.w(), u"lblLink")->isVisibleTo(&f.w()));
        f.w().ShowLink(Geiger::Link::Connected, QStringLiteral("MQTT: publishing to halvik/lab"));
        QVERIFY(Control<QLabel>(f.w(), u"pctLink")->isVisibleTo(&f.w()));
        // A caption says what the lamp is, and so does its name.
        QVERIFY(Control<QLabel>(f.w(), u"lblLink")->isVisibleTo(&f.w()));
        QCOMPARE(Control<QLabel>(f.w(), u"lblLink")->text(), QStringLiteral("MQTT"));
        QCOMPARE(Control<QLabel>(f.w(), u"pctLink")->accessibleName(), QStringLiteral("MQTT"));
        // The caption sits inside the status panel and does not overlap the lamp beside it.
        QVERIFY(Control<QFrame>(f.w(), u"pctStore")->rect().contains(Control<QLabel>(f.w(), u"lblLink")->geometry()));
        QVERIFY(!Control<QLabel>(f.w(), u"lblLink")->geometry().intersects(Control<QLabel>(f.w(), u"pctLink")->geometry()));
        QCOMPARE(Control<QLabel>(f.w(), u"pctLink")->toolTip(), QStringLiteral("MQTT: publishing to halvik/lab"));
        // A lost broker is a notice only while there are readings to wait.
        f.w().ShowLink(Geiger::Link::Lost, QStringLiteral("MQTT: broker unreachable (3 readings waiting)"));
        // While stopped, a Lost link shows no notice. Once running, the Lost text becomes the
        // notice, and stopping clears it again.
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice().isEmpty());
        Click(f.w(), u"cmdStart");
        QCOMPARE(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice(), QStringLiteral("MQTT: broker unreachable (3 readings waiting)"));
        Click(f.w(), u"cmdStart");
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice().isEmpty());
        Click(f.w(), u"cmdStart");
        // After restarting, a Connected report leaves no notice.
        f.w().ShowLink(Geiger::Link::Connected, QStringLiteral("MQTT: publishing"));
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice().isEmpty());
    }

    void aLostRecordIsShownWithoutABox()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(1);
        QVERIFY(QFile::remove(f.w().TempFileName()));
        // A directory with the temp file's name stands in the way, so the next write cannot reopen
        // it as a file.
        QVERIFY(QDir().mkdir(f.w().TempFileName()));
        f.Tick(2);
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->Notice().contains(QStringLiteral("Recording failed")));
        QVERIFY(Control<NoticeStrip>(f.w(), u"lblNotice")->isVisibleTo(&f.w()));
        // The failed point is still counted and shown, and no message box is raised:
        // platform.messages stays empty.
        QCOMPARE(Control<QLineEdit>(f.w(), u"txtTotalPoints")->text(), QStringLiteral("2"));
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        QVERIFY(QDir().rmdir(f.w().TempFileName()));
        // Once the directory is gone, the next tick writes again and the notice hides.
        f.Tick(3);
        QVERIFY(!Control<NoticeStrip>(f.w(), u"lblNotice")->isVisibleTo(&f.w()));
    }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(tst_Display)
#include "tst_display.moc"
