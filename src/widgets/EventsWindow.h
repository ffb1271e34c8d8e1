#pragma once

#include "plotfile/Journal.h"
#include "widgets/EventsModel.h"
#include "widgets/WindowPlace.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <span>
#include <vector>

class QLabel;
class QTreeView;

namespace halvik {

class HoverButton;

// A small window listing a recording's events, newest first: the time, the
// event in words and the record it refers to. The list has the keyboard;
// Enter or a double click on an event says which one (Activated), Escape or
// Close close the window. Whoever opens it keeps one (ShowOrRaise) and fills
// it: all of a journal at once, then each line as it is written.
class EventsWindow : public QWidget {
    Q_OBJECT

public:
    explicit EventsWindow(QWidget* parent = nullptr);

    static constexpr QSize kMinimumSize{420, 240};
    // Where the window's size and place are kept between runs ("Events"
    // in the program's settings unless told otherwise); restores them.
    void KeepPlaceIn(WindowPlace place);

    // The recording the events are of, named in the caption ("" for none).
    void SetRecordingName(const QString& name);
    // Every line of a journal, oldest first as it holds them; replaces the list.
    void SetLines(std::span<const JournalLine> lines);
    void SetLines(const std::vector<JournalLine>& lines) { SetLines(std::span<const JournalLine>(lines)); }
    // The events of the recording at `recordingPath`, read from its journal
    // (NAME.Rdx.jsonl) now, the file's name in the caption.
    void ShowJournal(const QString& recordingPath);
    // A line just written: it goes on top, and the list stays on the event
    // it was on.
    void Append(const JournalLine& line);
    // The clock the times are read on (the machine's local time unless told).
    void SetClock(ClockZone clock);
    // Which record a line refers to (the one being filled unless told).
    void SetRecordOf(EventsModel::RecordOfLine recordOf);

    [[nodiscard]] const EventsModel& Model() const { return m_model; }

signals:
    // Enter or a double click on an event.
    void Activated(const halvik::JournalLine& line);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowCount();

    EventsModel m_model;
    QString m_recordingName;
    WindowPlace m_place = WindowPlace::OfApplication(QStringLiteral("Events"));

    // Controls, named as the window names them.
    QLabel* lblEvents = nullptr;
    QTreeView* lstEvents = nullptr;
    HoverButton* cmdClose = nullptr;
};

} // namespace halvik
