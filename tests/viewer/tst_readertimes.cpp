// The viewer tells time from a recording's journal: the spans and gaps
// under the chart, gap marks on it, each point's time under the mouse and
// the keyboard, Go to time, the notice for a damaged journal, and none of it
// for a recording without one. The machine's clock is Central European time
// throughout.

#include "JournalFiles.h"
#include "ViewerWindow.h"
#include "platform/fakes/FakePlatform.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "viewer/Reader.h"
#include "widgets/ChartMenu.h"
#include "widgets/HoverButton.h"
#include "widgets/NoticeStrip.h"
#include "widgets/PlotFileDialog.h"
#include "widgets/WindowKit.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

using namespace halvik;
using namespace halvik::testing;

namespace {

// Before Qt first reads the zone: the windows read local time.
const bool kCentralEurope = [] { return qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3"); }();

// Notice text expected after loading a recording whose journal is damaged, both on first load and
// after paging, a scale change and a reload, so it is compared as a whole string.
const QString kPartlyUnknown = QStringLiteral("Times are partly unknown: the recording's journal is incomplete");

// Writes the settings and a recording with its journal into the fake platform's program folder;
// the viewer is opened only when a test calls Open, so a test can change things first.
struct Fixture {
    // With no arguments it writes the morning recording and its journal; passing an empty journal
    // writes a recording without one.
    explicit Fixture(const QByteArray& journal = morning::Journal(), const QByteArray& recording = morning::Recording())
    {
        if (WriteSettingsFile(SettingsFilePath(platform.ProgramDirectory()), SettingsRecord::Defaults()).Failed())
            qFatal("cannot write the settings file");
        // Temp.Rdx is the file Open later shows, so it must exist before any viewer is created.
        Write(QStringLiteral("Temp.Rdx"), recording, journal);
    }
    // Deleting through the QPointer is harmless when Open was never called or the window is
    // already gone, because the pointer is then null.
    ~Fixture() { delete window.data(); }

    QString PathOf(const QString& name) const { return platform.ProgramDirectory() + QLatin1Char('/') + name; }
    // A recording and, unless it is empty, its journal.
    QString Write(const QString& name, const QByteArray& recording, const QByteArray& journal) const
    {
        // Journals sit beside their recording under JournalPath, so the path is worked out once
        // and used for both files.
        const QString path = PathOf(name);
        // Removing any earlier journal first keeps a stale one from pairing with a recording
        // written without a journal, as Old.Rdx is in the tests below.
        QFile::remove(JournalPath(path));
        // An empty journal skips its write, so only the recording exists afterwards.
        if (!WriteText(path, recording) || (!journal.isEmpty() && !WriteText(JournalPath(path), journal)))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Opens the viewer on Temp.Rdx and keeps it in window, which the destructor later deletes.
    Reader& Open()
    {
        return OpenViewer(window, platform, data, fileDialog, PathOf(QStringLiteral("Temp.Rdx")));
    }
    // Loads through the viewer and returns only after the load has ended, so the checks after it
    // see the new recording.
    void Load(Reader& w, const QString& path) { LoadAndWait(w, data, path); }

    FakePlatform platform;
    ViewerData data;
    PlotFileDialog fileDialog;
    QPointer<Reader> window;
};

// Tooltips and keyboard focus only behave as tested on an active window, so the test stops at once
// if the window never becomes active.
void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The time line is the first line of a statistics box; the figures follow on later lines.
QString FirstLine(const QPlainTextEdit* box)
{
    return box->toPlainText().section(QLatin1Char('\n'), 0, 0);
}

// Menu texts without separators and with '&' mnemonic markers removed, so "Go to time…" compares
// whatever key letter the menu gives it.
QStringList Commands(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&'));
    return texts;
}

// December date in local time, which TZ above makes Central European, so each time shown carries
// UTC+01:00; the day defaults to the recording's day, the 13th.
QDateTime Local(int hour, int minute, int second, int day = 13)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second), Qt::LocalTime);
}

} // namespace

class tst_ReaderTimes : public QObject {
    Q_OBJECT

private slots:
    // Test mode keeps standard paths away from the user's real folders, and the check stops the
    // run if TZ could not be set.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(kCentralEurope);
    }

    // ------------------------------------------------------- figures

    void spansAndGapsUnderTheChart_data()
    {
        // Each row picks a scale button and slider position, then gives the page's expected time
        // line and the chart rows that carry gap marks.
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVector<int>>("marks");
        // At 1X position 0 the page shows points 1 to 60, one a second from 08:40:02, so it ends
        // at 08:41:01 with no gap.
        QTest::newRow("1X first page") << "opt1X" << 0 << "13 Dec 2026 08:40:02 – 08:41:01 (UTC+01:00)"
                                       << QVector<int>{};
        // Position 101 shows points 102 to 161; the long gap follows point 120 (row 19) and a
        // 30-second gap follows point 160 (row 59), so a mark sits on the row before each gap.
        QTest::newRow("1X both gaps") << "opt1X" << 101
                                      << "13 Dec 2026 08:41:43 – 09:48:22 (UTC+01:00), 2 gaps, longest 1:05:10"
                                      << QVector<int>{19, 59};
        // At .5X the page holds 30 points: 111 at 08:41:52 to 140 at 09:47:31, with only the long
        // gap after point 120, row 10.
        QTest::newRow(".5X one gap") << "optHalfX" << 110
                                     << "13 Dec 2026 08:41:52 – 09:47:31 (UTC+01:00), 1 gap of 1:05:10"
                                     << QVector<int>{10};
        // At 60X each row is a minute of 60 points; row 2 (points 61 to 120) and row 3 (points 121
        // to 180) each end on or hold a gap.
        QTest::newRow("60X minutes") << "opt60X" << 0
                                     << "13 Dec 2026 08:40:02 – 09:49:42 (UTC+01:00), 2 gaps, longest 1:05:10"
                                     << QVector<int>{2, 3};
    }
    // The page's time line changes with the scale and the slider, while the recording's line is
    // always the full span 08:40:02 to 09:50:41.
    void spansAndGapsUnderTheChart()
    {
        QFETCH(QString, scale);
        QFETCH(int, position);
        QFETCH(QString, page);
        QFETCH(QVector<int>, marks);
        Fixture f;
        Reader& w = f.Open();
        Click(w, scale);
        Control<QSlider>(w, u"Slider")->setValue(position);
        // The slider drives the data's position directly, so both must agree before the texts are
        // checked.
        QCOMPARE(f.data.Position(), position);
        QCOMPARE(FirstLine(Control<QPlainTextEdit>(w, u"txtPageStatistics")), page);
        // The figures must still follow the time line on the next line, not be replaced by it.
        QVERIFY(Control<QPlainTextEdit>(w, u"txtPageStatistics")->toPlainText().section(QLatin1Char('\n'), 1).contains(u" points, mean "));
        // 08:42:01 to 09:47:12 is 1:05:11 apart, one second's spacing more than the longest gap
        // shown.
        QCOMPARE(FirstLine(Control<QPlainTextEdit>(w, u"txtRecordingStatistics")),
                 QStringLiteral("13 Dec 2026 08:40:02 – 09:50:41 (UTC+01:00), 2 gaps, longest 1:05:10"));
        QCOMPARE(Control<Chart>(w, u"Chart")->GapMarks(), marks);
        // Each marked row must also have a place on the chart where its mark is drawn.
        for (const int row : marks)
            QVERIFY(Control<Chart>(w, u"Chart")->GapMarkX(row));
    }

    // The line of times comes on top of the figures: the strip under the
    // chart grows by a line a box, so the smallest window still shows all.
    void figuresKeepTheirRoom()
    {
        // Position 101 gives the longest time line, with two gaps, so the boxes need their most
        // room here.
        Fixture f;
        Reader& w = f.Open();
        w.resize(Reader::kMinimumSize);
        Control<QSlider>(w, u"Slider")->setValue(101);
        QVERIFY(Control<QFrame>(w, u"pctStatistics")->height() > 92);
        for (QPlainTextEdit* box : {Control<QPlainTextEdit>(w, u"txtPageStatistics"), Control<QPlainTextEdit>(w, u"txtRecordingStatistics")}) {
            const qreal needed = box->document()->documentLayout()->documentSize().height();
            // The text's laid-out height must fit the visible viewport, or part of a box would
            // need scrolling.
            QVERIFY2(needed <= box->viewport()->height(),
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(box->objectName()).arg(needed).arg(box->viewport()->height())));
        }
        // Every pair of these parts is checked: each must lie inside the window and none may
        // overlap another.
        const QList<QWidget*> parts{Control<Chart>(w, u"Chart"), Control<QFrame>(w, u"pctStatistics"), Control<QFrame>(w, u"pctControls"), Control<QFrame>(w, u"pctGraph"), Control<QFrame>(w, u"pctScale"), Control<QFrame>(w, u"pctGraphType")};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QVERIFY(w.rect().contains(parts[i]->geometry()));
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                QVERIFY(!parts[i]->geometry().intersects(parts[j]->geometry()));
        }
        // The recording box must end inside the statistics strip, so the extra line did not push
        // it out.
        QVERIFY(Control<QPlainTextEdit>(w, u"txtRecordingStatistics")->geometry().bottom() < Control<QFrame>(w, u"pctStatistics")->height());
    }

    // ------------------------------------------------------- points

    void restingMouseTellsTheTime_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        // Position 100 row 20 is point 120, the last before the long gap; row 21 is point 121, the
        // first after it, so neighbouring rows are an hour apart.
        QTest::newRow("1X before the gap") << "opt1X" << 100 << 20
                                           << "13 Dec 2026 08:42:01 (UTC+01:00): 120 counts per second";
        QTest::newRow("1X after the gap") << "opt1X" << 100 << 21
                                          << "13 Dec 2026 09:47:12 (UTC+01:00): 121 counts per second";
        // Minute row 3 covers points 121 to 180, whose mean is 150.5 and whose first time is
        // 09:47:12.
        QTest::newRow("60X a minute") << "opt60X" << 0 << 3
                                      << "60 seconds from 13 Dec 2026 09:47:12 (UTC+01:00): mean 150.5 counts per second";
    }
    void restingMouseTellsTheTime()
    {
        QFETCH(QString, scale);
        QFETCH(int, position);
        QFETCH(int, row);
        QFETCH(QString, text);
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        Click(w, scale);
        Control<QSlider>(w, u"Slider")->setValue(position);
        const QPoint at = Control<Chart>(w, u"Chart")->PointPosition(row);
        // A tooltip help event at the point's position stands in for a mouse that rests there.
        QHelpEvent help(QEvent::ToolTip, at, Control<Chart>(w, u"Chart")->mapToGlobal(at));
        QApplication::sendEvent(Control<Chart>(w, u"Chart"), &help);
        // Tooltips appear asynchronously, so the text is polled until it matches.
        QTRY_COMPARE(QToolTip::text(), text);
    }

    // The chart takes the focus after the layout's last control and before
    // the figures; its point in hand tells its time, and paging keeps the row
    // in hand while its entry changes.
    void keyboardReadsThePoints()
    {
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        // Starting from the last control of the layout, Tab must land on the chart, then the page
        // figures, and Backtab returns.
        Control<HoverButton>(w, u"cmd3DBarChart")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Control<Chart>(w, u"Chart"));
        QTest::keyClick(Control<Chart>(w, u"Chart"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Control<QPlainTextEdit>(w, u"txtPageStatistics"));
        QTest::keyClick(Control<QPlainTextEdit>(w, u"txtPageStatistics"), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Control<Chart>(w, u"Chart"));

        // The chart starts with row 1 in hand, point 1 at 08:40:02.
        QCOMPARE(Control<Chart>(w, u"Chart")->FocusedPoint(), 1);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("13 Dec 2026 08:40:02 (UTC+01:00): 1 counts per second"));
        QTest::keyClick(Control<Chart>(w, u"Chart"), Qt::Key_Right);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("13 Dec 2026 08:40:03 (UTC+01:00): 2 counts per second"));
        QTest::keyClick(Control<Chart>(w, u"Chart"), Qt::Key_PageDown);
        // PageDown pages by 10 points but keeps row 2 in hand, so the point becomes 12 at
        // 08:40:13.
        QCOMPARE(f.data.Position(), 10);
        QCOMPARE(Control<Chart>(w, u"Chart")->FocusedPoint(), 2);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("13 Dec 2026 08:40:13 (UTC+01:00): 12 counts per second"));
        // A screen reader gets the same words as the tooltip.
        QCOMPARE(Control<Chart>(w, u"Chart")->accessibleDescription(), QToolTip::text());
    }

    // ------------------------------------------------------- go to time

    void goToTime_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("tip");
        // 09:47:30 is 18 seconds after point 121, so point 139; it lands at row 31, with position
        // 108 = 139 - 31.
        QTest::newRow("in a segment") << "opt1X" << Local(9, 47, 30) << 108 << 31
                                      << "13 Dec 2026 09:47:30 (UTC+01:00): 139 counts per second";
        // A time in the long gap goes to whichever side is nearer: here point 120 at 08:42:01,
        // position 89.
        QTest::newRow("in the gap, nearer its start") << "opt1X" << Local(8, 52, 2) << 89 << 31
                                                      << "13 Dec 2026 08:42:01 (UTC+01:00): 120 counts per second";
        QTest::newRow("in the gap, nearer its end") << "opt1X" << Local(9, 40, 0) << 90 << 31
                                                    << "13 Dec 2026 09:47:12 (UTC+01:00): 121 counts per second";
        // Times outside the recording clamp to point 1 at position 0, or to point 300 on the last
        // page, position 240 row 60.
        QTest::newRow("before the start") << "opt1X" << Local(23, 0, 0, 12) << 0 << 1
                                          << "13 Dec 2026 08:40:02 (UTC+01:00): 1 counts per second";
        QTest::newRow("after the end") << "opt1X" << Local(7, 0, 0, 14) << 240 << 60
                                       << "13 Dec 2026 09:50:41 (UTC+01:00): 300 counts per second";
        // 09:48:50 falls in minute row 4, points 181 to 240, which start at 09:48:42 after the
        // 30-second gap and average 210.5.
        QTest::newRow("60X the minute that holds it")
            << "opt60X" << Local(9, 48, 50) << 0 << 4
            << "60 seconds from 13 Dec 2026 09:48:42 (UTC+01:00): mean 210.5 counts per second";
    }
    void goToTime()
    {
        QFETCH(QString, scale);
        QFETCH(QDateTime, time);
        QFETCH(int, position);
        QFETCH(int, row);
        QFETCH(QString, tip);
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        Click(w, scale);
        Control<QSlider>(w, u"Slider")->setFocus();
        // Ctrl+G with the slider focused opens the field, which takes the focus.
        QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_G));
        QVERIFY(Control<QFrame>(w, u"pctGoTo")->isVisible());
        QCOMPARE(QApplication::focusWidget(), Control<QDateTimeEdit>(w, u"dtGoTo"));
        // It opens on the page's first time.
        QCOMPARE(Control<QDateTimeEdit>(w, u"dtGoTo")->dateTime(), Local(8, 40, 2));
        Control<QDateTimeEdit>(w, u"dtGoTo")->setDateTime(time);
        QTest::keyClick(Control<QDateTimeEdit>(w, u"dtGoTo"), Qt::Key_Return);
        QVERIFY(!Control<QFrame>(w, u"pctGoTo")->isVisible());
        QCOMPARE(f.data.Position(), position);
        QCOMPARE(Control<QSlider>(w, u"Slider")->value(), position);
        // After Go the chart takes the focus with the found row in hand, so its tooltip tells the
        // found time.
        QCOMPARE(QApplication::focusWidget(), Control<Chart>(w, u"Chart"));
        QCOMPARE(Control<Chart>(w, u"Chart")->FocusedPoint(), row);
        QTRY_COMPARE(QToolTip::text(), tip);
    }

    // The chart's menu offers it too, and the field opens on the point in
    // hand; Escape and Cancel leave the page and the focus as they were.
    void goToTimeFromTheMenuAndCancelled()
    {
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        Control<QSlider>(w, u"Slider")->setValue(100);
        Control<Chart>(w, u"Chart")->setFocus();
        // Two Right keys from row 1 put row 3 in hand, point 103, at 08:41:44, which the field
        // then opens on.
        QTest::keyClick(Control<Chart>(w, u"Chart"), Qt::Key_Right);
        QTest::keyClick(Control<Chart>(w, u"Chart"), Qt::Key_Right);
        QCOMPARE(Commands(*ChartMenuOf(w).Menu()),
                 (QStringList{"Copy picture", "Save picture as…", "Export as CSV…", "Go to time…", "Events…"}));
        QCOMPARE(Control<QAction>(w, u"mnuGoToTime")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QVERIFY(Control<QAction>(w, u"mnuGoToTime")->isEnabled());
        Control<QAction>(w, u"mnuGoToTime")->trigger();
        QVERIFY(Control<QFrame>(w, u"pctGoTo")->isVisible());
        QCOMPARE(Control<QDateTimeEdit>(w, u"dtGoTo")->dateTime(), Local(8, 41, 44));

        Control<QDateTimeEdit>(w, u"dtGoTo")->setDateTime(Local(9, 50, 0));
        // Escape discards the time typed; the page stays at 100 and the focus goes back to the
        // chart, where it was.
        QTest::keyClick(Control<QDateTimeEdit>(w, u"dtGoTo"), Qt::Key_Escape);
        QVERIFY(!Control<QFrame>(w, u"pctGoTo")->isVisible());
        QCOMPARE(f.data.Position(), 100);
        QCOMPARE(QApplication::focusWidget(), Control<Chart>(w, u"Chart"));

        Control<QSlider>(w, u"Slider")->setFocus();
        QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_G));
        QVERIFY(Control<QFrame>(w, u"pctGoTo")->isVisible());
        // Tab walks the date's fields first, then leaves for Go.
        for (int field = 0; field < 6 && QApplication::focusWidget() == Control<QDateTimeEdit>(w, u"dtGoTo"); ++field)
            QTest::keyClick(Control<QDateTimeEdit>(w, u"dtGoTo"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Control<HoverButton>(w, u"cmdGoTo"));
        QTest::keyClick(Control<HoverButton>(w, u"cmdGoTo"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Control<HoverButton>(w, u"cmdCancelGoTo"));
        QTest::keyClick(Control<HoverButton>(w, u"cmdCancelGoTo"), Qt::Key_Return);
        QTRY_VERIFY(!Control<QFrame>(w, u"pctGoTo")->isVisible());
        QCOMPARE(f.data.Position(), 100);
        // Cancel returns the focus to the slider, the control focused before Ctrl+G.
        QCOMPARE(QApplication::focusWidget(), Control<QSlider>(w, u"Slider"));
    }

    // A screen reader meets the field as a named group of named controls.
    void theFieldIsNamed()
    {
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        Control<QAction>(w, u"mnuGoToTime")->trigger();
        // Each expected control with the accessible role and name a screen reader should report.
        const struct {
            QWidget* widget;
            QAccessible::Role role;
            const char* name;
        } controls[] = {{Control<QFrame>(w, u"pctGoTo"), QAccessible::Grouping, "Go to time"},
                        {Control<QDateTimeEdit>(w, u"dtGoTo"), QAccessible::SpinBox, "Local time"},
                        {Control<HoverButton>(w, u"cmdGoTo"), QAccessible::PushButton, "Go"},
                        {Control<HoverButton>(w, u"cmdCancelGoTo"), QAccessible::PushButton, "Cancel"}};
        for (const auto& control : controls) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control.widget);
            QVERIFY(node);
            QCOMPARE(node->role(), control.role);
            QCOMPARE(node->text(QAccessible::Name), QString::fromUtf8(control.name));
        }
        // The date field's value reads as a date, starting with the recording's day.
        QVERIFY(QAccessible::queryAccessibleInterface(Control<QDateTimeEdit>(w, u"dtGoTo"))->text(QAccessible::Value).startsWith(u"13 Dec 2026"));
    }

    // Home and End move within the date, not the page.
    void theFieldKeepsItsKeys()
    {
        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        Control<QSlider>(w, u"Slider")->setValue(100);
        QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_G));
        // PageDown is also tried, since the page must not move whatever key the date field takes.
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown})
            QTest::keyClick(Control<QDateTimeEdit>(w, u"dtGoTo"), key);
        QCOMPARE(f.data.Position(), 100);
        QVERIFY(Control<QFrame>(w, u"pctGoTo")->isVisible());
    }

    // ------------------------------------------------- damaged, or none

    void damagedJournalIsSaidOnce()
    {
        Fixture f(morning::DamagedJournal());
        Reader& w = f.Open();
        // The notice is set at open and must be visible inside the window even before it is shown.
        QCOMPARE(Control<NoticeStrip>(w, u"lblNotice")->Notice(), kPartlyUnknown);
        QVERIFY(Control<NoticeStrip>(w, u"lblNotice")->isVisibleTo(&w));
        // Paging, another scale and the same file again add nothing.
        Control<QSlider>(w, u"Slider")->setValue(100);
        Click(w, u"optHalfX");
        // Reloading the same file must not add a second notice, so the text stays exactly the
        // single sentence.
        f.Load(w, f.data.DataFile());
        QCOMPARE(Control<NoticeStrip>(w, u"lblNotice")->Notice(), kPartlyUnknown);
        // Where times are unknown, the points say nothing; the span starts at
        // the first known time.
        Click(w, u"opt1X");
        // In the damaged journal points 1 to 50 have no time; point 51 is the first known, at
        // 08:40:52.
        QCOMPARE(FirstLine(Control<QPlainTextEdit>(w, u"txtPageStatistics")), QStringLiteral("13 Dec 2026 08:40:52 – 08:41:01 (UTC+01:00)"));
        QCOMPARE(Control<Chart>(w, u"Chart")->PointDescription(50), QString());
        QCOMPARE(Control<Chart>(w, u"Chart")->PointDescription(51),
                 QStringLiteral("13 Dec 2026 08:40:52 (UTC+01:00): 51 counts per second"));
        // A recording without a journal has nothing to say.
        f.Load(w, f.Write(QStringLiteral("Old.Rdx"), RecordingText(1, Numbered(100)), {}));
        QCOMPARE(Control<NoticeStrip>(w, u"lblNotice")->Notice(), QString());
        QVERIFY(!Control<NoticeStrip>(w, u"lblNotice")->isVisibleTo(&w));
    }

    // A recording without a journal shows what it always has, where it
    // always has; one loaded after a recording with times puts all back.
    void nothingWithoutAJournal()
    {
        // An empty journal writes none, giving a reference window laid out as a plain recording
        // is.
        Fixture plain({}, RecordingText(1, Numbered(100)));
        Reader& before = plain.Open();
        ShowActive(before);
        before.resize(900, 640);
        const QRect chart = Control<Chart>(before, u"Chart")->geometry();
        const QRect strip = Control<QFrame>(before, u"pctStatistics")->geometry();

        Fixture f;
        Reader& w = f.Open();
        ShowActive(w);
        w.resize(900, 640);
        // With a journal the chart is smaller, as the strip below grows by a line per box.
        QVERIFY(Control<Chart>(w, u"Chart")->geometry() != chart);
        // Loading a journal-less recording into the timed window must put chart and strip back
        // where the plain window has them.
        f.Load(w, f.Write(QStringLiteral("Old.Rdx"), RecordingText(1, Numbered(100)), {}));
        QCOMPARE(Control<Chart>(w, u"Chart")->geometry(), chart);
        QCOMPARE(Control<QFrame>(w, u"pctStatistics")->geometry(), strip);
        for (Reader* reader : {&before, &w}) {
            QVERIFY(!Control<QPlainTextEdit>(*reader, u"txtPageStatistics")->toPlainText().contains(QLatin1Char('\n')));
            // Without a journal the figures are a single line, starting with the point count.
            QVERIFY(Control<QPlainTextEdit>(*reader, u"txtPageStatistics")->toPlainText().startsWith(u"60 points"));
            QVERIFY(Control<QPlainTextEdit>(*reader, u"txtRecordingStatistics")->toPlainText().startsWith(u"100 points"));
            QVERIFY(Control<Chart>(*reader, u"Chart")->GapMarks().isEmpty());
            QCOMPARE(Control<Chart>(*reader, u"Chart")->PointDescription(1), QString());
            // Without times the chart takes no focus and Go to time is disabled and absent from
            // the chart's menu.
            QCOMPARE(Control<Chart>(*reader, u"Chart")->focusPolicy(), Qt::NoFocus);
            QVERIFY(!Control<QAction>(*reader, u"mnuGoToTime")->isEnabled());
            QVERIFY(!ChartMenuOf(*reader).Menu()->actions().contains(Control<QAction>(*reader, u"mnuGoToTime")));
            QCOMPARE(Control<NoticeStrip>(*reader, u"lblNotice")->Notice(), QString());
        }
        Control<QSlider>(w, u"Slider")->setFocus();
        QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_G));
        // Neither the shortcut nor triggering the action opens the field while there are no times,
        // and the focus stays on the slider.
        Control<QAction>(w, u"mnuGoToTime")->trigger();
        QVERIFY(!Control<QFrame>(w, u"pctGoTo")->isVisible());
        QCOMPARE(QApplication::focusWidget(), Control<QSlider>(w, u"Slider"));
    }
};

QTEST_MAIN(tst_ReaderTimes)
#include "tst_readertimes.moc"
