/*
 * A window that shows an EventsModel in a tree view, with a label counting the events and a Close
 * button. It is filled with SetLines or ShowJournal, then with Append as lines are written, and
 * ShowCount redoes the label and the caption after each change. Its size and place are restored
 * when it is built and again when KeepPlaceIn gives a new place, and they are saved when it
 * closes. Activated hands on a copy of the line under an activated row.
 */
#include "EventsWindow.h"

#include "common/NumberText.h"
#include "widgets/Accessibility.h"
#include "widgets/HoverButton.h"
#include "widgets/WindowKit.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace halvik {

EventsWindow::EventsWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    InstallAccessibility();
    setObjectName(QStringLiteral("frmEvents"));
    SetAccessibleRole(this, QAccessible::Window);
    // Closing deletes the window, and with it the model and its lines, which are members.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(kMinimumSize);
    resize(640, 360);

    lblEvents = new QLabel(this);
    lblEvents->setObjectName(QStringLiteral("lblEvents"));

    lstEvents = new QTreeView(this);
    lstEvents->setObjectName(QStringLiteral("lstEvents"));
    lstEvents->setModel(&m_model);
    lstEvents->setRootIsDecorated(false);
    lstEvents->setItemsExpandable(false);
    lstEvents->setUniformRowHeights(true);
    lstEvents->setAllColumnsShowFocus(true);
    lstEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstEvents->setSelectionMode(QAbstractItemView::SingleSelection);
    lstEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With the last section not stretched, the Event column takes the spare width and Time and
    // Record fit their contents.
    lstEvents->header()->setStretchLastSection(false);
    lstEvents->header()->setSectionResizeMode(EventsModel::TimeColumn, QHeaderView::ResizeToContents);
    lstEvents->header()->setSectionResizeMode(EventsModel::EventColumn, QHeaderView::Stretch);
    lstEvents->header()->setSectionResizeMode(EventsModel::RecordColumn, QHeaderView::ResizeToContents);
    lstEvents->setAccessibleName(QStringLiteral("Events"));
    lstEvents->setAccessibleDescription(QStringLiteral("Newest first; Enter shows the event on the chart"));
    lblEvents->setBuddy(lstEvents);

    cmdClose = new HoverButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->SetFaceColors(MonitorButtonColors().face, MonitorButtonColors().hover);
    cmdClose->setFixedSize(80, 30);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(lblEvents);
    layout->addWidget(lstEvents, 1);
    layout->addLayout(buttons);

    SetTabOrder({lstEvents, cmdClose});
    // The list has the keyboard from the start, so Enter and the arrow keys work at once.
    lstEvents->setFocus();

    connect(lstEvents, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        // A copy: a listener may add lines, which moves the model's.
        const JournalLine line = m_model.LineAt(index.row());
        emit Activated(line);
    });
    // Close goes through close(), so closeEvent saves the place just as Escape does.
    connect(cmdClose, &HoverButton::Pressed, this, &QWidget::close);
    // An empty model: "No events", and the caption without a name.
    ShowCount();
    (void)m_place.Restore(this);
}

// The place given here is the one closeEvent saves to.
void EventsWindow::KeepPlaceIn(WindowPlace place)
{
    m_place = std::move(place);
    (void)m_place.Restore(this);
}

void EventsWindow::SetRecordingName(const QString& name)
{
    m_recordingName = name;
    ShowCount();
}

void EventsWindow::SetLines(std::span<const JournalLine> lines)
{
    m_model.SetLines(lines);
    // Starts on row 0, the newest event; an empty list has no current row.
    if (m_model.rowCount() > 0)
        lstEvents->setCurrentIndex(m_model.index(0, 0));
    ShowCount();
}

// The name is set directly, not through SetRecordingName, because SetLines runs ShowCount itself.
void EventsWindow::ShowJournal(const QString& recordingPath)
{
    m_recordingName = QFileInfo(recordingPath).fileName();
    SetLines(ReadJournalLines(JournalPath(recordingPath)));
}

void EventsWindow::Append(const JournalLine& line)
{
    // Taken before the insert. Inserting at row 0 moves the current row down by one, so it would
    // no longer read 0 afterwards; for example, current row 5 becomes row 6, which is still the
    // same event.
    const bool onTop = !lstEvents->currentIndex().isValid() || lstEvents->currentIndex().row() == 0;
    m_model.Append(line);
    // A list read from its top follows the newest event; one being read
    // further down stays where the reader is.
    if (onTop && m_model.rowCount() > 0)
        lstEvents->setCurrentIndex(m_model.index(0, 0));
    ShowCount();
}

void EventsWindow::SetClock(ClockZone clock)
{
    m_model.SetClock(std::move(clock));
}

void EventsWindow::SetRecordOf(EventsModel::RecordOfLine recordOf)
{
    m_model.SetRecordOf(std::move(recordOf));
}

// For example 0 gives "No events", 1 gives "1 event", and 12 with the name "a.rdx" gives "12
// events in a.rdx" under the caption "Halvik Events (a.rdx)".
void EventsWindow::ShowCount()
{
    const int count = m_model.rowCount();
    const QString events = count == 0 ? QStringLiteral("No events")
                           : count == 1 ? QStringLiteral("1 event")
                                        : IntegerText(count) + QStringLiteral(" events");
    lblEvents->setText(m_recordingName.isEmpty() ? events : events + QStringLiteral(" in ") + m_recordingName);
    setWindowTitle(m_recordingName.isEmpty() ? QStringLiteral("Halvik Events")
                                             : QStringLiteral("Halvik Events (") + m_recordingName + QLatin1Char(')'));
}

void EventsWindow::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes the window; Escape with a modifier and every other key go to
    // QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EventsWindow::closeEvent(QCloseEvent* event)
{
    // Saved before QWidget handles the event, while the window still has its size and place.
    m_place.Save(this);
    QWidget::closeEvent(event);
}

} // namespace halvik
