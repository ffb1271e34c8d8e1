#pragma once

#include "plotfile/Journal.h"
#include "common/ClockText.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace halvik {

// What a journal line says, in words and fixed English: "Alarm raised: 75 CPS
// (threshold 60)", "Broker lost: connection refused", "Stopped". "" for a
// line the events leave out: an anchor (the journal's own bookkeeping when
// the clock and the readings part) and a kind this program does not know.
[[nodiscard]] QString EventText(const JournalLine& line);

// Every line of the journal at `journalPath` that reads as one, in its
// order, whatever records it names (a live recording's journal runs ahead
// of any count of records read before it); none for a missing or
// unreadable file.
[[nodiscard]] std::vector<JournalLine> ReadJournalLines(const QString& journalPath);

// A recording's events, newest first: when (in local time, as the viewer
// words it), what, and the record it refers to (numbered from 0, as the
// viewer's position and the CSV's index count them). No widgets.
class EventsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { TimeColumn, EventColumn, RecordColumn, ColumnCount };

    explicit EventsModel(QObject* parent = nullptr);

    // The clock the times are read on (the machine's local time unless told).
    void SetClock(ClockZone clock);

    // All the lines of a journal at once, oldest first as it holds them.
    void SetLines(std::span<const JournalLine> lines);
    // A line just written: it goes on top.
    void Append(const JournalLine& line);

    // The line of a row (from 0, the newest first).
    [[nodiscard]] const JournalLine& LineAt(int row) const;
    // Which record a line refers to: unless told, the one being filled
    // when it was written (a recording's timeline can tell better, see
    // EventRecord).
    using RecordOfLine = std::function<std::int64_t(const JournalLine&)>;
    void SetRecordOf(RecordOfLine recordOf);
    [[nodiscard]] static std::int64_t RecordBeingFilled(const JournalLine& line)
    {
        return std::max<std::int64_t>(line.record - 1, 0);
    }
    // The record a row's line refers to, from 0.
    [[nodiscard]] std::int64_t RecordAt(int row) const { return m_recordOf(LineAt(row)); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

private:
    [[nodiscard]] QString Text(int row, int column) const;

    // Oldest first, as the journal holds them; row r shows the one from the end.
    std::vector<JournalLine> m_lines;
    ClockZone m_clock;
    RecordOfLine m_recordOf = &EventsModel::RecordBeingFilled;
};

} // namespace halvik
