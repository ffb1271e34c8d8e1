// The main window's size: the layout as it grows, the lit alarm over the
// plot, the place kept between runs, and the keyboard.

#include "GeigerFixture.h"

#include "widgets/WindowPlace.h"

#include "support/KeyboardWalks.h"
#include "support/WindowPlaceRuns.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;
using namespace halvik::testing;

namespace {

// Shown at `size`, so the window has placed its controls for it.
void ShowAt(Geiger& window, QSize size)
{
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Where the lit alarm is, and the plot, both in the window's coordinates.
struct AlarmPlace {
    QRect alarm;
    QRect plot;
};
AlarmPlace LitAlarm(GeigerFixture& f)
{
    const Chart& chart = *Control<Chart>(f.w(), u"MSChart");
    return {Control<QFrame>(f.w(), u"pctAlarm")->geometry(), chart.PlotArea().translated(chart.pos())};
}

} // namespace

class tst_MainLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nothing here may reach the user's own configuration.
        QStandardPaths::setTestModeEnabled(true);
    }

    // Today's geometries at the smallest size; at a larger one the chart
    // takes the room and the panels keep to their edges.
    void panelsKeepToTheirEdges_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("smallest"); // at 766 x 393
        QTest::addColumn<QRect>("larger");   // at 1200 x 700
        QTest::newRow("time options") << "pctTO" << QRect(6, 6, 125, 140) << QRect(6, 6, 125, 140);
        QTest::newRow("graph type") << "pctGraphType" << QRect(6, 152, 125, 170) << QRect(6, 152, 125, 170);
        QTest::newRow("chart") << "MSChart" << QRect(137, 6, 497, 316) << QRect(137, 6, 931, 623);
        QTest::newRow("notice strip") << "lblNotice" << QRect(150, 8, 470, 36) << QRect(150, 8, 904, 36);
        QTest::newRow("live values") << "pctCPS" << QRect(640, 6, 120, 196) << QRect(1074, 6, 120, 196);
        QTest::newRow("others") << "pctOthers" << QRect(640, 208, 120, 114) << QRect(1074, 208, 120, 114);
        QTest::newRow("plot") << "pctPlot" << QRect(6, 328, 125, 59) << QRect(6, 635, 125, 59);
        QTest::newRow("graph") << "pctGraph" << QRect(137, 328, 250, 59) << QRect(137, 635, 250, 59);
        QTest::newRow("dose rate") << "pctmRh" << QRect(393, 328, 125, 59) << QRect(827, 635, 125, 59);
        QTest::newRow("serial port") << "pctSP" << QRect(524, 328, 110, 59) << QRect(958, 635, 110, 59);
        QTest::newRow("status") << "pctStore" << QRect(640, 328, 120, 59) << QRect(1074, 635, 120, 59);
    }
    void panelsKeepToTheirEdges()
    {
        QFETCH(QString, control);
        QFETCH(QRect, smallest);
        QFETCH(QRect, larger);
        GeigerFixture f;
        QCOMPARE(f.w().minimumSize(), QSize(766, 393));
        QVERIFY(f.w().maximumSize().width() > 3000 && f.w().maximumSize().height() > 3000);
        auto* widget = Control<QWidget>(f.w(), control);
        QCOMPARE(widget->geometry(), smallest);
        ShowAt(f.w(), {1200, 700});
        QCOMPARE(widget->geometry(), larger);
        // Back to the smallest size, back to today's geometry; never smaller.
        f.w().resize(766, 393);
        QCOMPARE(widget->geometry(), smallest);
        f.w().resize(500, 300);
        QCOMPARE(f.w().size(), QSize(766, 393));
        QCOMPARE(widget->geometry(), smallest);
    }

    // A notice takes its own room over the chart, which shrinks as for a
    // smaller window and gets it back when the notice goes: the strip never
    // covers the chart's title or its top labels.
    void aNoticeTakesItsOwnRoom_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("lines");
        QTest::newRow("smallest, one line") << QSize(766, 393) << 1;
        QTest::newRow("smallest, two lines") << QSize(766, 393) << 2;
        QTest::newRow("larger, one line") << QSize(1200, 700) << 1;
    }
    void aNoticeTakesItsOwnRoom()
    {
        QFETCH(QSize, size);
        QFETCH(int, lines);
        GeigerFixture f;
        ShowAt(f.w(), size);
        NoticeStrip& notice = *Control<NoticeStrip>(f.w(), u"lblNotice");
        const Chart& msChart = *Control<Chart>(f.w(), u"MSChart");
        const QRect chart = msChart.geometry();
        notice.SetNotice(QStringLiteral("a"), QStringLiteral("No readings from COM1 (/dev/ttyUSB0) for 5 s"));
        if (lines > 1)
            notice.SetNotice(QStringLiteral("b"), QStringLiteral("Recording failed, records are being lost"));
        const QRect strip = notice.geometry();
        const QRect shrunk = msChart.geometry();
        QVERIFY(notice.isVisibleTo(&f.w()));
        QVERIFY2(!strip.intersects(shrunk), qPrintable(QStringLiteral("strip %1,%2 %3x%4, chart top %5")
                                                           .arg(strip.x()).arg(strip.y()).arg(strip.width())
                                                           .arg(strip.height()).arg(shrunk.y())));
        QCOMPARE(shrunk.bottom(), chart.bottom());
        QCOMPARE(shrunk.left(), chart.left());
        QCOMPARE(shrunk.width(), chart.width());
        QCOMPARE(strip.left(), chart.left());
        QCOMPARE(strip.top(), chart.top());
        // Every line of it shows.
        QVERIFY(strip.height() >= lines * notice.fontMetrics().lineSpacing());
        notice.SetNotice(QStringLiteral("a"), {});
        notice.SetNotice(QStringLiteral("b"), {});
        QCOMPARE(msChart.geometry(), chart);
    }

    void maximisedWindowIsFilled()
    {
        GeigerFixture f;
        f.w().showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
        QTRY_VERIFY(f.w().isMaximized());
        // The whole of the screen, the window's frame included.
        QTRY_COMPARE(f.w().frameGeometry(), f.w().screen()->availableGeometry());
        Geiger& w = f.w();
        // The right column and the bottom row at their edges, 6 pixels in.
        QCOMPARE(Control<QFrame>(w, u"pctCPS")->geometry().right() + 1, w.width() - 6);
        QCOMPARE(Control<QFrame>(w, u"pctStore")->geometry().bottom() + 1, w.height() - 6);
        QCOMPARE(Control<Chart>(w, u"MSChart")->geometry().right() + 1 + 6, Control<QFrame>(w, u"pctCPS")->x());
        QCOMPARE(Control<Chart>(w, u"MSChart")->geometry().bottom() + 1 + 6, Control<QFrame>(w, u"pctPlot")->y());
        // The background picture fills the window again.
        const auto* picture = w.findChild<QLabel*>(QStringLiteral("imgBackgroundImage0"));
        QVERIFY(picture && picture->parentWidget() == &w);
        QCOMPARE(picture->size(), w.frameGeometry().size());
    }

    // Lit, the alarm lies inside the plot at its lower left, above the time
    // axis and its numbers, whatever the window's size and the chart type.
    void alarmStaysAboveTheTimeAxis_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("chartType");
        QTest::newRow("smallest, line") << QSize(766, 393) << "cmdLineChart";
        QTest::newRow("smallest, 3-D bars") << QSize(766, 393) << "cmd3DBarChart";
        QTest::newRow("larger, 3-D line") << QSize(1300, 800) << "cmd3DLineChart";
        QTest::newRow("larger, bars") << QSize(1300, 800) << "cmdBarChart";
    }
    void alarmStaysAboveTheTimeAxis()
    {
        QFETCH(QSize, size);
        QFETCH(QString, chartType);
        GeigerFixture f;
        ShowAt(f.w(), size);
        Click(f.w(), chartType);
        f.SetAlarm(QStringLiteral("CPS"), 5);
        f.Start();
        f.Tick(12);
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->isVisible());
        AlarmPlace lit = LitAlarm(f);
        QVERIFY2(lit.plot.contains(lit.alarm), qPrintable(QStringLiteral("alarm %1,%2 %3x%4 outside the plot")
                                                              .arg(lit.alarm.x())
                                                              .arg(lit.alarm.y())
                                                              .arg(lit.alarm.width())
                                                              .arg(lit.alarm.height())));
        // At the lower left: nearer the plot's bottom and left than its top and right.
        QVERIFY(lit.alarm.left() - lit.plot.left() < 10);
        QVERIFY(lit.plot.bottom() - lit.alarm.bottom() < 10);

        // Numbers that need wider labels move the plot; the alarm follows.
        for (int i = 0; i < 5; ++i)
            f.Tick(2000000);
        lit = LitAlarm(f);
        QVERIFY(lit.plot.contains(lit.alarm));
        QVERIFY(lit.alarm.left() - lit.plot.left() < 10);

        // And so it does when the window grows while it is lit; the first
        // point, now low at the left, stays in sight below it.
        f.w().resize(size + QSize(200, 150));
        lit = LitAlarm(f);
        QVERIFY(lit.plot.contains(lit.alarm));
        const Chart& chart = *Control<Chart>(f.w(), u"MSChart");
        const QPoint first = chart.PointPosition(1) + chart.pos();
        QVERIFY(lit.alarm.bottom() < first.y() - 4);
        QVERIFY(first.y() - lit.alarm.bottom() < 20);
    }

    // The lit alarm hides no point: no marker lies under the panel, whatever
    // the points and the chart type.
    void alarmHidesNoPoint_data()
    {
        QTest::addColumn<QString>("chartType");
        QTest::addColumn<QList<int>>("counts");
        const QList<int> lowAtTheLeft = QList<int>(12, 6) + QList<int>(8, 30);
        QList<int> background;
        for (int i = 0; i < 60; ++i)
            background << 6 + (i * 7) % 11;
        for (const char* type : {"cmdLineChart", "cmd3DLineChart", "cmdBarChart", "cmd3DBarChart"}) {
            QTest::addRow("%s, low points at the left", type) << QString::fromLatin1(type) << lowAtTheLeft;
            QTest::addRow("%s, a full window of background", type) << QString::fromLatin1(type) << background;
        }
    }
    void alarmHidesNoPoint()
    {
        QFETCH(QString, chartType);
        QFETCH(QList<int>, counts);
        GeigerFixture f;
        ShowAt(f.w(), QSize(766, 393));
        Click(f.w(), chartType);
        f.SetAlarm(QStringLiteral("CPS"), 5);
        f.Start();
        for (int count : counts)
            f.Tick(count);
        QVERIFY(Control<QFrame>(f.w(), u"pctAlarm")->isVisible());
        const QRect alarm = Control<QFrame>(f.w(), u"pctAlarm")->geometry();
        QVERIFY(Control<Chart>(f.w(), u"MSChart")->geometry().contains(alarm));
        const int filled = int(std::min<qsizetype>(counts.size(), 60));
        for (int row = 1; row <= filled; ++row) {
            const QPoint point = Control<Chart>(f.w(), u"MSChart")->PointPosition(row) + Control<Chart>(f.w(), u"MSChart")->pos();
            const QRect marker(point - QPoint(4, 4), QSize(9, 9));
            QVERIFY2(!marker.intersects(alarm), qPrintable(QStringLiteral("row %1 at %2,%3 under the alarm %4,%5 %6x%7")
                                                               .arg(row).arg(point.x()).arg(point.y()).arg(alarm.x())
                                                               .arg(alarm.y()).arg(alarm.width()).arg(alarm.height())));
        }
    }

    // Size and place are kept where the window is told, and it comes back
    // there, maximised if it was.
    void placeIsKeptBetweenRuns_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void placeIsKeptBetweenRuns()
    {
        QFETCH(bool, maximised);
        CheckPlaceKeptBetweenRuns<GeigerFixture>([](GeigerFixture& f) -> Geiger& { return f.w(); },
                                                 QStringLiteral("MainWindow"), QRect(30, 40, 780, 450), maximised,
                                                 [](Geiger&) {});
    }

    // The program's own settings are the default; a test that named no
    // organisation keeps nothing (the fixture's windows above never saved).
    void placeIsTheProgramsOwn()
    {
        QVERIFY(QCoreApplication::organizationName().isEmpty());
        QVERIFY(!WindowPlace::OfApplication(QStringLiteral("MainWindow")).Keeps());
    }

    void keyboardStartsAtStartAndFollowsTheLayout()
    {
        GeigerFixture f({1});
        Geiger& w = f.w();
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), Control<HoverButton>(w, u"cmdStart"));
        QList<QWidget*> order;
        for (const char* name : {"cmdStart", "cmdClear", "cmdSave", "cmdSaveAs", "cmdViewer", "txtmRh", "cboComPorts",
                                 "optSecond", "cmdLineChart", "cmd3DLineChart", "cmdBarChart", "cmd3DBarChart",
                                 "txtCPS", "txtAcumCount", "txtTimeUpdate", "txtTotalPoints", "cmdPrintChart",
                                 "cmdSettings", "cmdAbout", "cmdEnd", "cmdStart"})
            order << Control<QWidget>(w, QString::fromLatin1(name));
        WalkTabOrder(order);
    }

    // Alt and a letter press each button; the captions are as they were.
    void altLetterPressesEachButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        QTest::newRow("Start") << "cmdStart" << "Start" << int(Qt::Key_T);
        QTest::newRow("Clear") << "cmdClear" << "Clear" << int(Qt::Key_C);
        QTest::newRow("Save") << "cmdSave" << "Save" << int(Qt::Key_S);
        QTest::newRow("Save As") << "cmdSaveAs" << "Save As" << int(Qt::Key_A);
        QTest::newRow("Viewer") << "cmdViewer" << "Viewer" << int(Qt::Key_V);
        QTest::newRow("Line Chart") << "cmdLineChart" << "Line Chart" << int(Qt::Key_L);
        QTest::newRow("3D Line Chart") << "cmd3DLineChart" << "3D Line Chart" << int(Qt::Key_3);
        QTest::newRow("Bar Chart") << "cmdBarChart" << "Bar Chart" << int(Qt::Key_B);
        QTest::newRow("3D Bar Chart") << "cmd3DBarChart" << "3D Bar Chart" << int(Qt::Key_D);
        QTest::newRow("Print Chart") << "cmdPrintChart" << "Print Chart" << int(Qt::Key_P);
        QTest::newRow("Settings") << "cmdSettings" << "Settings" << int(Qt::Key_E);
        QTest::newRow("About") << "cmdAbout" << "About" << int(Qt::Key_U);
        QTest::newRow("Exit") << "cmdEnd" << "Exit" << int(Qt::Key_X);
    }
    void altLetterPressesEachButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, key);
        GeigerFixture f;
        f.w().show();
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        auto* pressed = Control<HoverButton>(f.w(), button);
        QCOMPARE(pressed->Caption(), caption);
        QCOMPARE(pressed->text(), caption);
        // From a box that takes typing, too.
        PressWithAltLetter(f.w(), Control<QLineEdit>(f.w(), u"txtCPS"), pressed, key);
    }

    // Start becomes Stop and keeps its key.
    void startAndStopShareTheirKey()
    {
        GeigerFixture f;
        f.w().show();
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        QTest::keyClick(&f.w(), Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(f.s().IsRunning());
        QCOMPARE(Control<HoverButton>(f.w(), u"cmdStart")->Caption(), QStringLiteral("Stop"));
        QTest::keyClick(&f.w(), Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(!f.s().IsRunning());
        QCOMPARE(Control<HoverButton>(f.w(), u"cmdStart")->text(), QStringLiteral("Start"));
    }
};

QTEST_MAIN(tst_MainLayout)
#include "tst_mainlayout.moc"
