// The events window by the keyboard and the mouse: the list has the focus,
// newest first; Enter or a double click names the event; a line written
// meanwhile goes on top; Escape and Close close it; it opens once.

#include "support/Controls.h"
#include "widgets/EventsWindow.h"
#include "widgets/HoverButton.h"
#include "widgets/WindowKit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace halvik;
using halvik::testing::Click;
using halvik::testing::Control;

// Makes JournalLine known to the meta-type system, so QSignalSpy can hold the argument of
// Activated and value<JournalLine>() can return it; initTestCase also registers it at run time.
Q_DECLARE_METATYPE(halvik::JournalLine)

namespace {

const ClockZone kCet{QTimeZone(3600)};

std::int64_t Utc(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
}

// Four lines, oldest first, with records 1, 57, 67 and 121. The window shows them reversed, so row
// 0 is stop and row 3 is start.
std::vector<JournalLine> Morning()
{
    return {
        JournalLine{"start", 1, Utc(7, 40, 2), {}},
        JournalLine{"alarm", 57, Utc(7, 40, 58), {{"kind", "CPS"}, {"value", 75}, {"threshold", 60}}},
        JournalLine{"alarm_cleared", 67, Utc(7, 41, 8), {{"kind", "CPS"}, {"peak", 81}}},
        JournalLine{"stop", 121, Utc(7, 42, 2), {}},
    };
}

// A window shown and active, with the morning's events.
struct Shown {
    // Clock, name and lines are all set before show(). The test then waits for the window to
    // become active so that focus and key clicks reach it; if it never does, qFatal ends the run
    // before any check runs against an inactive window.
    Shown()
    {
        window = new EventsWindow;
        window->KeepPlaceIn(WindowPlace());
        window->SetClock(kCet);
        window->SetRecordingName(QStringLiteral("Temp.Rdx"));
        window->SetLines(Morning());
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qFatal("the events window did not come up");
    }
    // window is a QPointer, so once the window has been destroyed, as after Escape or Close,
    // data() is null and the delete does nothing.
    ~Shown() { delete window.data(); }
    // Controls are looked up by object name on each call instead of being kept as pointers.
    QTreeView& List() const { return *Control<QTreeView>(*window, u"lstEvents"); }
    QString Count() const { return Control<QLabel>(*window, u"lblEvents")->text(); }
    // Reads the text through the list's own model, so it is exactly what the list shows.
    QString Event(int row) const { return List().model()->index(row, EventsModel::EventColumn).data().toString(); }

    QPointer<EventsWindow> window;
};

} // namespace

class tst_EventsWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations, so anything the window stores stays
        // away from the user's real settings.
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<halvik::JournalLine>();
    }

    void listsNewestFirstWithTheFocus()
    {
        Shown s;
        QTreeView& list = s.List();
        QCOMPARE(QApplication::focusWidget(), &list);
        QCOMPARE(list.model()->rowCount(), 4);
        QCOMPARE(s.Event(0), QStringLiteral("Stopped"));
        QCOMPARE(s.Event(3), QStringLiteral("Started"));
        // The current row starts at 0, the newest event, so Enter at once names it.
        QCOMPARE(list.currentIndex().row(), 0);
        QCOMPARE(s.Count(),
                 QStringLiteral("4 events in Temp.Rdx"));
        QCOMPARE(s.window->windowTitle(), QStringLiteral("Halvik Events (Temp.Rdx)"));
        QCOMPARE(list.accessibleName(), QStringLiteral("Events"));
        QCOMPARE(list.header()->model()->headerData(EventsModel::TimeColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Time"));
        QCOMPARE(Control<HoverButton>(*s.window, u"cmdClose")->Caption(), QStringLiteral("Close"));
    }

    // Enter names the event in hand; the arrows move through the list.
    void enterActivates_data()
    {
        // downs is the number of Down presses before Enter. Nine presses on four rows stop at the
        // last row, so start with record 1 is named. The expected records, such as 121, are the
        // journal's values, not the shown minus-one values.
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("event");
        QTest::addColumn<qint64>("record");
        QTest::newRow("the newest") << 0 << "stop" << qint64(121);
        QTest::newRow("two down") << 2 << "alarm" << qint64(57);
        QTest::newRow("past the oldest") << 9 << "start" << qint64(1);
    }
    void enterActivates()
    {
        QFETCH(int, downs);
        QFETCH(QString, event);
        QFETCH(qint64, record);
        Shown s;
        QSignalSpy activated(s.window.data(), &EventsWindow::Activated);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(&s.List(), Qt::Key_Down);
        QTest::keyClick(&s.List(), Qt::Key_Return);
        // Exactly one Activated signal is expected, carrying the JournalLine as its first
        // argument.
        QCOMPARE(activated.size(), 1);
        const auto line = activated.front().front().value<JournalLine>();
        QCOMPARE(line.event, event);
        QCOMPARE(line.record, record);
        // Enter names the event but leaves the window open.
        QVERIFY(s.window->isVisible());
    }

    void doubleClickActivates()
    {
        Shown s;
        QSignalSpy activated(s.window.data(), &EventsWindow::Activated);
        QTreeView& list = s.List();
        // Row 2, counted from the newest, is the alarm.
        const QPoint at = list.visualRect(list.model()->index(2, EventsModel::EventColumn)).center();
        // The view takes a double click on the item a press was on.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.front().front().value<JournalLine>().event, QStringLiteral("alarm"));
    }

    // A line written while the list is open goes on top; a reader further
    // down the list stays on the event being read.
    void appendedLinesGoOnTop()
    {
        Shown s;
        // With row 0 current, the appended line takes row 0 and the current row stays 0, so the
        // reader keeps seeing the top of the list.
        s.window->Append(JournalLine{"counter_lost", 130, Utc(7, 42, 11), {}});
        QCOMPARE(s.Event(0), QStringLiteral("Counter lost"));
        QCOMPARE(s.List().currentIndex().row(), 0);
        // Down makes row 1 (stop) current. The next append pushes stop to row 2, and the current
        // row must move with it.
        QTest::keyClick(&s.List(), Qt::Key_Down);
        s.window->Append(JournalLine{"counter_back", 140, Utc(7, 42, 21), {}});
        QCOMPARE(s.Event(0), QStringLiteral("Counter back"));
        QCOMPARE(s.List().currentIndex().row(), 2);
        QCOMPARE(s.Event(2), QStringLiteral("Stopped"));
        // The four morning lines plus two appended lines make six in the count label.
        QCOMPARE(s.Count(),
                 QStringLiteral("6 events in Temp.Rdx"));
    }

    void escapeAndCloseClose_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Close") << false;
    }
    void escapeAndCloseClose()
    {
        QFETCH(bool, escape);
        Shown s;
        if (escape)
            QTest::keyClick(&s.List(), Qt::Key_Escape);
        else
            Click(*s.window, u"cmdClose");
        // QTRY_VERIFY keeps running the event loop until the QPointer goes null, so the window may
        // be destroyed after the key press or click has returned.
        QTRY_VERIFY(!s.window);
    }

    // The live recording's events: its journal read on opening, then each
    // line as the session writes it.
    void showsAJournalThenFollowsIt()
    {
        QTemporaryDir directory;
        const QString recording = directory.filePath(QStringLiteral("Temp.Rdx"));
        // The journal is written by hand from the same four lines, so ShowJournal has a file to
        // read.
        QByteArray text = JournalHeaderText(*TimeModeByNumber(1));
        for (const JournalLine& line : Morning())
            text += JournalLineText(line);
        QFile file(JournalPath(recording));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        Shown s;
        // A recording with no journal file empties the list, and the count label still names that
        // recording.
        s.window->ShowJournal(directory.filePath(QStringLiteral("Missing.Rdx")));
        QCOMPARE(s.List().model()->rowCount(), 0);
        QCOMPARE(s.Count(), QStringLiteral("No events in Missing.Rdx"));
        // Opening the real journal replaces the empty list with its four lines.
        s.window->ShowJournal(recording);
        QCOMPARE(s.List().model()->rowCount(), 4);
        s.window->Append(JournalLine{"resume", 121, Utc(7, 50, 0), {}});
        QCOMPARE(s.Event(0), QStringLiteral("Resumed"));
        // The appended resume line, record 121, shows as 120, like the lines read from the file.
        QCOMPARE(s.List().model()->index(0, EventsModel::RecordColumn).data().toString(), QStringLiteral("120"));
        QCOMPARE(s.window->windowTitle(), QStringLiteral("Halvik Events (Temp.Rdx)"));
    }

    // The one events window of its owner comes back to the front, as it is.
    void opensOnce()
    {
        // open holds the single window. ShowOrRaise calls make only while open is null; otherwise
        // it brings the existing window forward.
        QPointer<EventsWindow> open;
        int made = 0;
        const auto make = [&] {
            ++made;
            auto* window = new EventsWindow;
            window->KeepPlaceIn(WindowPlace());
            window->SetLines(Morning());
            return window;
        };
        EventsWindow* first = ShowOrRaise(open, make);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // The second call returns the same window, and make has run once.
        QCOMPARE(ShowOrRaise(open, make), first);
        QCOMPARE(made, 1);
        // No recording name was set on this window, so the count label has no " in" part.
        QCOMPARE(Control<QLabel>(*first, u"lblEvents")->text(), QStringLiteral("4 events"));
        delete first;
    }
};

QTEST_MAIN(tst_EventsWindow)
#include "tst_eventswindow.moc"
