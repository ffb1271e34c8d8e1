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

class tst_Display : public QObject {
    Q_OBJECT

private slots:
    void pointsAndCountersAreShown()
    {
        GeigerFixture f;
        f.Start();
        const QList<int> counts{37, 1, 0, 300};
        for (int count : counts) {
            f.Tick(count);
            QCOMPARE(f.w().txtCPS->text(), QString::number(count));
            QCOMPARE(f.w().txtTimeUpdate->text(), QStringLiteral("0"));
        }
        QCOMPARE(f.w().txtTotalPoints->text(), QStringLiteral("4"));
        for (int i = 0; i < counts.size(); ++i)
            QCOMPARE(f.Row(i + 1), QString::number(counts[i]));
        QCOMPARE(f.Row(5), QString());
        QCOMPARE(f.w().txtmRh->text(), f.s().ShownDoseText());
        QCOMPARE(f.w().txtmRh->text(), QStringLiteral("0.16"));
        // Green for a second after a write, then blue.
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Write"));
        QVERIFY(f.w().Timer2->isActive());
        f.w().Timer2_Timer();
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Receive"));
        QVERIFY(!f.w().Timer2->isActive());
    }

    void theChartScrollsWithTheSession()
    {
        GeigerFixture f;
        f.Start();
        for (int point = 1; point <= 61; ++point)
            f.Tick(point);
        for (int row = 1; row <= 58; ++row)
            QCOMPARE(f.Row(row), QString::number(row + 2));
        QCOMPARE(f.Row(59), QStringLiteral("61"));
        QCOMPARE(f.Row(60), QStringLiteral("61"));
        QCOMPARE(f.w().txtTotalPoints->text(), QStringLiteral("61"));
    }

    void theMinuteCountdownIsShown()
    {
        GeigerFixture f;
        f.SetUnits(QStringLiteral("StandardUS"));
        f.w().optMinute->click();
        f.Start();
        for (int tick = 1; tick <= 60; ++tick) {
            f.Tick(2);
            QCOMPARE(f.w().txtTimeUpdate->text(), QString::number(60 - tick));
            QCOMPARE(f.w().txtAcumCount->text(), QString::number(tick == 60 ? 120 : 2 * tick));
        }
        QCOMPARE(f.Row(1), QStringLiteral("120"));
        QCOMPARE(f.w().txtmRh->text(), QStringLiteral("104"));
        QCOMPARE(f.w().lblmRh->text(), QStringLiteral("uR/hr"));
    }

    void aSilentCounterLooksSilent()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(4);
        for (int second = 1; second <= 3; ++second) {
            f.platform.Advance(1000);
            (void)f.s().Tick();
        }
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("No data"));
        QVERIFY(f.w().pctLED->accessibleDescription().startsWith(QStringLiteral("off")));
        QVERIFY(!f.w().Timer2->isActive());
        QCOMPARE(f.w().lblNotice->Notice(), f.s().Notice(QStringLiteral("silence")));
        QVERIFY(f.w().lblNotice->isVisibleTo(&f.w()));
        // A reading brings it all back.
        f.Tick(6);
        QVERIFY(f.w().lblNotice->Notice().isEmpty());
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Write"));
        // Stop says "Stopped" at once, also within the second after a write.
        f.w().cmdStart_Click();
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Stopped"));
        QVERIFY(!f.w().Timer2->isActive());
    }

    void startAndStopAreShown()
    {
        GeigerFixture f;
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Stopped"));
        QVERIFY(!f.w().Timer1->isActive());
        f.w().cmdStart_Click();
        QVERIFY(f.s().IsRunning());
        QCOMPARE(f.w().cmdStart->Caption(), QStringLiteral("Stop"));
        QCOMPARE(f.w().cmdStart->HoverCaption(), QStringLiteral("Stop"));
        QCOMPARE(f.w().cmdStart->PressedCaption(), QStringLiteral("Stop"));
        QCOMPARE(f.w().lblStatus->text(), QStringLiteral("Receive"));
        QVERIFY(f.w().Timer1->isActive());
        f.w().cmdStart_Click();
        QVERIFY(!f.s().IsRunning());
        QCOMPARE(f.w().cmdStart->Caption(), QStringLiteral("Start"));
        QVERIFY(!f.w().Timer1->isActive());
    }

    void thePortListShowsThePortsThatExist()
    {
        GeigerFixture f({2, 5, 8, 9});
        QCOMPARE(f.w().cboComPorts->count(), 2);
        QCOMPARE(f.w().cboComPorts->itemText(0), QStringLiteral("COM2"));
        QCOMPARE(f.w().cboComPorts->itemText(1), QStringLiteral("COM5"));
        QCOMPARE(f.w().cboComPorts->itemData(1).toInt(), 5);
        QCOMPARE(f.w().cboComPorts->currentIndex(), 0);
        QCOMPARE(f.w().cboComPorts->itemData(0, Qt::ToolTipRole).toString(), f.s().DeviceName(2));
        // Picking a port that will not open says so and leaves the list usable.
        f.platform.serial->lines[5].inUse = true;
        f.w().cboComPorts->setCurrentIndex(1);
        f.w().cboComPorts_Click();
        QVERIFY(f.w().lblNotice->Notice().contains(QStringLiteral("COM5")));
        QVERIFY(f.w().cboComPorts->isEnabled());
        f.w().cboComPorts->setCurrentIndex(0);
        f.w().cboComPorts_Click();
        QCOMPARE(f.s().PortNumber(), std::int16_t(2));
        QVERIFY(f.w().lblNotice->Notice().isEmpty());
    }

    void theAlarmPanelFollowsTheSession()
    {
        GeigerFixture f;
        f.SetAlarm(QStringLiteral("CPS"), 50);
        f.Start();
        f.Tick(50);
        QVERIFY(f.w().pctAlarm->isVisibleTo(&f.w()));
        f.Tick(49);
        QVERIFY(!f.w().pctAlarm->isVisibleTo(&f.w()));
        f.Tick(60);
        QVERIFY(f.w().pctAlarm->isVisibleTo(&f.w()));
        // Stop puts it out.
        f.w().cmdStart_Click();
        QVERIFY(!f.w().pctAlarm->isVisibleTo(&f.w()));
        f.Start();
        f.Tick(60);
        // So does turning the alarm off in the settings.
        f.Set([](Settings& s) { s.alarmOn = false; });
        QVERIFY(!f.w().pctAlarm->isVisibleTo(&f.w()));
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
        f.Tick(10);
        QVERIFY(f.w().pctAlarm->isVisibleTo(&f.w()));
        const QString raised =
            QDateTime::fromMSecsSinceEpoch(f.s().AlarmRaisedMs()).toString(QStringLiteral("HH:mm:ss"));
        QCOMPARE(f.w().lblAlarm->text(), QStringLiteral("Peak Value Reached \u2014 %1, peak 75 CPS").arg(raised));
        QVERIFY(f.w().cmdAcknowledge->isVisibleTo(&f.w()));
        QVERIFY(f.w().pctAlarm->accessibleName().startsWith(QStringLiteral("Alarm: Peak Value Reached \u2014 ")));
        // Every word of the panel and its button inside the chart.
        QVERIFY(f.w().MSChart->geometry().contains(f.w().pctAlarm->geometry()));
        QVERIFY(f.w().pctAlarm->rect().contains(f.w().cmdAcknowledge->geometry()));
        QVERIFY(f.w().pctAlarm->rect().contains(f.w().lblAlarm->geometry()));

        f.w().show();
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        QTest::keyClick(&f.w(), Qt::Key_K, Qt::AltModifier);
        QTRY_VERIFY(f.s().AlarmAcknowledged());
        QVERIFY(!f.w().pctAlarm->isVisibleTo(&f.w()));
        // A new crossing raises it again, waiting for its own acknowledgement.
        f.Tick(55);
        QVERIFY(f.w().pctAlarm->isVisibleTo(&f.w()));
        QVERIFY(f.w().cmdAcknowledge->isVisibleTo(&f.w()));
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
        QTest::keyClick(&f.w(), Qt::Key_N, Qt::AltModifier);
        EventsWindow* events = f.w().findChild<EventsWindow*>();
        QTRY_VERIFY(events && events->isVisible());
        const EventsModel& model = events->Model();
        QCOMPARE(model.rowCount(), 3); // start, settings, alarm
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Alarm raised: 60 CPS (threshold 50)"));
        f.Tick(10);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Alarm cleared, peak 60 CPS"));
        // Asked again, the open window comes forward: still one.
        QCOMPARE(f.w().mnuEvents_Click(), events);
        QCOMPARE(f.w().findChildren<EventsWindow*>().size(), 1);
        f.w().cmdStart_Click();
        f.platform.messageAnswers = {MessageAnswer::Yes};
        f.w().cmdClear_Click();
        QTRY_COMPARE(model.rowCount(), 0);
    }

    // Without the latch the panel is what it always was.
    void theUnlatchedPanelIsAsBefore()
    {
        GeigerFixture f;
        f.SetAlarm(QStringLiteral("CPS"), 50);
        f.Start();
        f.Tick(60);
        QCOMPARE(f.w().lblAlarm->text(), QStringLiteral("Peak Value Reached"));
        QVERIFY(!f.w().cmdAcknowledge->isVisibleTo(&f.w()));
        QCOMPARE(f.w().pctAlarm->size(), QSize(190, 34));
    }

    // Opening the viewer stops acquisition: the window says so until Start.
    void theViewerStoppingAcquisitionIsSaid()
    {
        GeigerFixture f;
        f.Start();
        f.w().cmdViewer_Click();
        QVERIFY(!f.s().IsRunning());
        QCOMPARE(f.w().lblNotice->Notice(QStringLiteral("viewer")),
                 QStringLiteral("Acquisition stopped while the viewer opened; press Start to go on"));
        f.w().cmdStart_Click();
        QVERIFY(f.s().IsRunning());
        QVERIFY(f.w().lblNotice->Notice(QStringLiteral("viewer")).isEmpty());
        // Stopped already, there is nothing to say.
        f.w().cmdStart_Click();
        f.w().cmdViewer_Click();
        QVERIFY(f.w().lblNotice->Notice(QStringLiteral("viewer")).isEmpty());
    }

    void theBrokerLinkIsShownBesideTheStatusLamp()
    {
        GeigerFixture f;
        QVERIFY(!f.w().pctLink->isVisibleTo(&f.w())); // not publishing
        QVERIFY(!f.w().lblLink->isVisibleTo(&f.w()));
        f.w().ShowLink(Geiger::Link::Connected, QStringLiteral("MQTT: publishing to halvik/lab"));
        QVERIFY(f.w().pctLink->isVisibleTo(&f.w()));
        // A caption says what the lamp is, and so does its name.
        QVERIFY(f.w().lblLink->isVisibleTo(&f.w()));
        QCOMPARE(f.w().lblLink->text(), QStringLiteral("MQTT"));
        QCOMPARE(f.w().pctLink->accessibleName(), QStringLiteral("MQTT"));
        QVERIFY(f.w().pctStore->rect().contains(f.w().lblLink->geometry()));
        QVERIFY(!f.w().lblLink->geometry().intersects(f.w().pctLink->geometry()));
        QCOMPARE(f.w().pctLink->toolTip(), QStringLiteral("MQTT: publishing to halvik/lab"));
        // A lost broker is a notice only while there are readings to wait.
        f.w().ShowLink(Geiger::Link::Lost, QStringLiteral("MQTT: broker unreachable (3 readings waiting)"));
        QVERIFY(f.w().lblNotice->Notice().isEmpty());
        f.w().cmdStart_Click();
        QCOMPARE(f.w().lblNotice->Notice(), QStringLiteral("MQTT: broker unreachable (3 readings waiting)"));
        f.w().cmdStart_Click();
        QVERIFY(f.w().lblNotice->Notice().isEmpty());
        f.w().cmdStart_Click();
        f.w().ShowLink(Geiger::Link::Connected, QStringLiteral("MQTT: publishing"));
        QVERIFY(f.w().lblNotice->Notice().isEmpty());
    }

    void aLostRecordIsShownWithoutABox()
    {
        GeigerFixture f;
        f.Start();
        f.Tick(1);
        QVERIFY(QFile::remove(f.w().TempFileName()));
        QVERIFY(QDir().mkdir(f.w().TempFileName()));
        f.Tick(2);
        QVERIFY(f.w().lblNotice->Notice().contains(QStringLiteral("Recording failed")));
        QVERIFY(f.w().lblNotice->isVisibleTo(&f.w()));
        QCOMPARE(f.w().txtTotalPoints->text(), QStringLiteral("2"));
        QCOMPARE(f.platform.messages.size(), std::size_t(0));
        QVERIFY(QDir().rmdir(f.w().TempFileName()));
        f.Tick(3);
        QVERIFY(!f.w().lblNotice->isVisibleTo(&f.w()));
    }
};

QTEST_MAIN(tst_Display)
#include "tst_display.moc"
