/*
 * Turns journal lines into rows for a table of events. EventText puts each line into fixed English
 * words, and an empty text marks a line the events leave out. ReadJournalLines reads a whole
 * journal file. EventsModel keeps the lines oldest first but shows them newest first, turning each
 * row into an index counted from the end. The clock and the record rule change every row, so
 * setting either one resets the model.
 */
#include "EventsModel.h"

#include "common/NumberText.h"

#include <QFile>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace halvik {

namespace {

// The journal's numbers as the program shows them: as many decimals as they
// have, up to six.
QString ValueText(const QJsonValue& value)
{
    return NumberText(value.toDouble(), 6);
}

// Any kind other than "dose" counts as CPS, a missing "kind" included.
bool IsCps(const QJsonObject& extra)
{
    return extra.value(QStringLiteral("kind")).toString() != QLatin1String("dose");
}

// "75 CPS", "dose rate 0.35".
QString AlarmValueText(const QJsonObject& extra, const QString& field)
{
    const QString value = ValueText(extra.value(field));
    return IsCps(extra) ? value + QStringLiteral(" CPS") : QStringLiteral("dose rate ") + value;
}

// An empty or missing reason leaves the text bare: "Broker lost" with no colon.
QString WithReason(const QString& what, const QJsonObject& extra)
{
    const QString reason = extra.value(QStringLiteral("reason")).toString();
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

// Only fields of the expected JSON type are named, always in the order units, alarm, kind,
// threshold. For example {"alarm": false, "threshold": 60} gives "Settings: alarm off, threshold
// 60", and an object with none of these fields gives "Settings changed".
QString SettingsText(const QJsonObject& extra)
{
    QStringList parts;
    if (const QJsonValue units = extra.value(QStringLiteral("units")); units.isString())
        parts << QStringLiteral("units ") + units.toString();
    if (const QJsonValue alarm = extra.value(QStringLiteral("alarm")); alarm.isBool())
        parts << (alarm.toBool() ? QStringLiteral("alarm on") : QStringLiteral("alarm off"));
    if (const QJsonValue kind = extra.value(QStringLiteral("kind")); kind.isString())
        parts << QStringLiteral("alarm kind ") + (kind.toString() == QLatin1String("dose") ? QStringLiteral("dose rate")
                                                                                          : QStringLiteral("CPS"));
    if (const QJsonValue threshold = extra.value(QStringLiteral("threshold")); threshold.isDouble())
        parts << QStringLiteral("threshold ") + ValueText(threshold);
    return parts.isEmpty() ? QStringLiteral("Settings changed") : QStringLiteral("Settings: ") + parts.join(QStringLiteral(", "));
}

} // namespace

// The kinds are checked one by one. A kind that matches none of them gets "", which SetLines and
// Append take to mean the line is left out.
QString EventText(const JournalLine& line)
{
    namespace E = JournalEvent;
    const QString& event = line.event;
    const QJsonObject& extra = line.extra;
    const auto is = [&event](const char* kind) { return event == QLatin1String(kind); };
    if (is(E::kStart))
        return QStringLiteral("Started");
    if (is(E::kContinue))
        return QStringLiteral("Went on with the file");
    if (is(E::kResume))
        return QStringLiteral("Resumed");
    if (is(E::kStop))
        return QStringLiteral("Stopped");
    if (is(E::kSilence))
        return QStringLiteral("No readings");
    if (is(E::kAlarm))
        return QStringLiteral("Alarm raised: ") + AlarmValueText(extra, QStringLiteral("value")) + QStringLiteral(" (threshold ")
               + ValueText(extra.value(QStringLiteral("threshold"))) + QLatin1Char(')');
    if (is(E::kAlarmCleared))
        return QStringLiteral("Alarm cleared, peak ") + AlarmValueText(extra, QStringLiteral("peak"));
    if (is(E::kAlarmAcknowledged))
        return QStringLiteral("Alarm acknowledged");
    if (is(E::kSoundSilenced))
        return QStringLiteral("Sound silenced");
    if (is(E::kCounterLost))
        return QStringLiteral("Counter lost");
    if (is(E::kCounterBack))
        return QStringLiteral("Counter back");
    if (is(E::kRecordFailed))
        return WithReason(QStringLiteral("Recording failed"), extra);
    if (is(E::kRecordOk))
        return QStringLiteral("Recording works again");
    if (is(E::kBrokerLost))
        return WithReason(QStringLiteral("Broker lost"), extra);
    if (is(E::kBrokerBack))
        return QStringLiteral("Broker back");
    if (is(E::kSettings))
        return SettingsText(extra);
    return {};
}

// The whole file is read at once and cut at each line feed. A line that ParseJournalLine rejects
// is skipped without ending the read.
std::vector<JournalLine> ReadJournalLines(const QString& journalPath)
{
    std::vector<JournalLine> lines;
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray text = file.readAll();
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        // A last line without its line feed is being written, or was cut
        // short: it is not a line yet.
        if (end < 0)
            break;
        if (std::optional<JournalLine> line = ParseJournalLine(QByteArrayView(text).sliced(at, end - at)))
            lines.push_back(std::move(*line));
        // Steps past the line feed. Two feeds in a row hand the parser an empty slice.
        at = end + 1;
    }
    return lines;
}

EventsModel::EventsModel(QObject* parent) : QAbstractTableModel(parent) {}

void EventsModel::SetClock(ClockZone clock)
{
    beginResetModel();
    m_clock = std::move(clock);
    endResetModel();
}

void EventsModel::SetRecordOf(RecordOfLine recordOf)
{
    beginResetModel();
    // A null function falls back to RecordBeingFilled, so m_recordOf is never empty when RecordAt
    // or Text call it.
    m_recordOf = recordOf ? std::move(recordOf) : RecordOfLine(&EventsModel::RecordBeingFilled);
    endResetModel();
}

void EventsModel::SetLines(std::span<const JournalLine> lines)
{
    beginResetModel();
    m_lines.clear();
    // The same filter as Append, so rowCount counts only lines that have words.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(m_lines),
                 [](const JournalLine& line) { return !EventText(line).isEmpty(); });
    endResetModel();
}

void EventsModel::Append(const JournalLine& line)
{
    if (EventText(line).isEmpty())
        return;
    // The newest line is stored at the back of the vector but shown at row 0, so the new row is
    // inserted at the top and every older row moves down one.
    beginInsertRows({}, 0, 0);
    m_lines.push_back(line);
    endInsertRows();
}

const JournalLine& EventsModel::LineAt(int row) const
{
    // Row r maps to index size-1-r: with three lines, row 0 is index 2 and row 2 is index 0. The
    // row must be in [0, rowCount()).
    return m_lines[m_lines.size() - 1 - std::size_t(row)];
}

int EventsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: an item has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int EventsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString EventsModel::Text(int row, int column) const
{
    const JournalLine& line = LineAt(row);
    switch (column) {
    case TimeColumn:
        return TimeText(line.timeMs, m_clock);
    case EventColumn:
        return EventText(line);
    case RecordColumn:
        // The record comes from the rule set by SetRecordOf, RecordBeingFilled unless told
        // otherwise.
        return IntegerText(m_recordOf(line));
    default:
        return {};
    }
}

QVariant EventsModel::data(const QModelIndex& index, int role) const
{
    // Rejects rows past the end before LineAt would index with them.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        // The whole line for a screen reader, cell by cell.
        return Text(index.row(), EventColumn) + QStringLiteral(", ") + Text(index.row(), TimeColumn)
               + QStringLiteral(", record ") + Text(index.row(), RecordColumn);
    case Qt::TextAlignmentRole:
        // Record numbers are right-aligned so that their digits line up; the other columns keep
        // the view's default.
        return index.column() == RecordColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant EventsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the column titles are given. Rows have no header text.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TimeColumn:
        return QStringLiteral("Time");
    case EventColumn:
        return QStringLiteral("Event");
    case RecordColumn:
        return QStringLiteral("Record");
    default:
        return {};
    }
}

} // namespace halvik
