#include "Journal.h"

#include "common/DurableFile.h"
#include "plotfile/Timeline.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace halvik {

namespace {

// A string as JSON writes it, quotes and escapes included.
QByteArray JsonString(const QString& text)
{
    // ["text"] less its brackets.
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

QString JournalPath(const QString& recordingPath)
{
    return recordingPath + QStringLiteral(".jsonl");
}

QString JournalModeName(const TimeMode& mode)
{
    return QString::fromLatin1(mode.name).toLower();
}

QByteArray JournalHeaderText(const TimeMode& mode)
{
    return QByteArrayLiteral("{\"halvik_journal\":") + QByteArray::number(kJournalVersion)
        + QByteArrayLiteral(",\"mode\":\"") + JournalModeName(mode).toLatin1() + QByteArrayLiteral("\",\"period_s\":")
        + QByteArray::number(mode.periodLength) + QByteArrayLiteral("}\n");
}

QByteArray JournalLineText(const JournalLine& line)
{
    // record, time and event first, in that order, so a person (or grep)
    // reads the journal as a log.
    QByteArray text = QByteArrayLiteral("{\"record\":") + QByteArray::number(line.record)
        + QByteArrayLiteral(",\"time\":\"") + JournalTimeText(line.timeMs).toLatin1()
        + QByteArrayLiteral("\",\"event\":") + JsonString(line.event);
    if (!line.extra.isEmpty()) {
        QByteArray rest = QJsonDocument(line.extra).toJson(QJsonDocument::Compact);
        // "{...}" joins after the fixed fields.
        text += ',' + rest.mid(1);
    } else {
        text += '}';
    }
    text += '\n';
    return text;
}

QString JournalTimeText(std::int64_t timeMs)
{
    return QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

std::optional<std::int64_t> JournalTimeOf(QStringView text)
{
    // Only a time in UTC, as the journal writes it, is taken: a time without
    // its zone would be read in the reader's local time.
    if (!text.endsWith(u'Z'))
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

bool FixesTime(const QString& event)
{
    return event == QLatin1String(JournalEvent::kStart) || event == QLatin1String(JournalEvent::kContinue)
        || event == QLatin1String(JournalEvent::kResume) || event == QLatin1String(JournalEvent::kAnchor);
}

std::optional<JournalLine> ParseJournalLine(QByteArrayView text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    const QJsonValue record = object.take(QStringLiteral("record"));
    const QJsonValue time = object.take(QStringLiteral("time"));
    const QJsonValue event = object.take(QStringLiteral("event"));
    if (!record.isDouble() || !time.isString() || !event.isString())
        return std::nullopt;
    const double index = record.toDouble();
    // Whole and within what a recording can hold.
    if (index != double(std::int64_t(index)) || index < 1 || index > 9.0e15)
        return std::nullopt;
    const std::optional<std::int64_t> timeMs = JournalTimeOf(time.toString());
    if (!timeMs)
        return std::nullopt;
    JournalLine line;
    line.event = event.toString();
    line.record = std::int64_t(index);
    line.timeMs = *timeMs;
    line.extra = std::move(object);
    return line;
}

std::optional<TimeMode> ParseJournalHeader(QByteArrayView text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("halvik_journal")).toInt() != kJournalVersion)
        return std::nullopt;
    const QString name = object.value(QStringLiteral("mode")).toString();
    const int period = object.value(QStringLiteral("period_s")).toInt();
    for (const TimeMode& mode : kTimeModes) {
        if (JournalModeName(mode) == name && mode.periodLength == period)
            return mode;
    }
    return std::nullopt;
}

// ------------------------------------------------------------------ writing

JournalWriter::JournalWriter(QString recordingPath)
    : m_path(JournalPath(recordingPath))
{
}

Outcome JournalWriter::Restart(const TimeMode& mode)
{
    return DurableFile::Replace(m_path, JournalHeaderText(mode));
}

Outcome JournalWriter::Add(const JournalLine& line)
{
    return DurableFile::Append(m_path, JournalLineText(line));
}

Outcome JournalWriter::Continue(const TimeMode& mode, std::int64_t records, Found& found)
{
    found = {};
    const QString shown = QDir::toNativeSeparators(m_path);
    QFile file(m_path);
    if (!file.exists())
        return Restart(mode);
    if (!QFileInfo(m_path).isFile())
        return Outcome::Failure(QStringLiteral("%1 is not a regular file").arg(shown));
    if (!file.open(QIODevice::ReadWrite))
        return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));
    const QByteArray bytes = file.readAll();
    const qsizetype headerEnd = bytes.indexOf('\n');
    const std::optional<TimeMode> headerMode =
        headerEnd > 0 ? ParseJournalHeader(QByteArrayView(bytes).first(headerEnd)) : std::nullopt;
    if (!headerMode || headerMode->number != mode.number) {
        // Not this recording's journal: kept aside, never written over.
        file.close();
        const QString aside = m_path + QStringLiteral(".old");
        QFile::remove(aside);
        if (!QFile::rename(m_path, aside))
            return Outcome::Failure(QStringLiteral("%1 could not be moved aside").arg(shown));
        return Restart(mode);
    }

    // A line a power cut left half-written would join the next one.
    if (!bytes.endsWith('\n')) {
        if (!file.resize(bytes.lastIndexOf('\n') + 1))
            return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));
    }
    file.close();
    found.kept = true;
    const Timeline timeline = TimelineOf(bytes, mode.number, records);
    found.lastKnownMs = timeline.EndMs();
    for (const JournalLine& line : timeline.Lines()) {
        if (!found.lastKnownMs || line.timeMs > *found.lastKnownMs)
            found.lastKnownMs = line.timeMs;
    }
    return Outcome::Done();
}

} // namespace halvik
