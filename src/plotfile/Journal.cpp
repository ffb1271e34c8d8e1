/*
 * Writes and reads the JSON Lines journal that gives a plot file's records their times.
 * JournalHeaderText, JournalLineText and JournalTimeText build lines with the fixed fields first.
 * ParseJournalLine reads a line back in two steps: a hand-written path that takes only the exact
 * form the writer gives a line without extra fields, then QJsonDocument for anything else.
 * JournalWriter holds one journal path. Restart replaces the file with its header, Add appends a
 * line, and Continue, for a recording that goes on, checks the header against the mode, trims a
 * broken last line and reports the latest known time.
 */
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

const QStringList& JournalEventKinds()
{
    using namespace JournalEvent;
    // Filled once, on the first call; EventName hands out these same QStrings and searches them in
    // this order.
    static const QStringList kinds = [] {
        QStringList names;
        for (const char* name : {kStart, kContinue, kResume, kAnchor, kStop, kSilence, kAlarm, kAlarmCleared,
                                 kAlarmAcknowledged, kSoundSilenced, kCounterLost, kCounterBack, kRecordFailed,
                                 kRecordOk, kBrokerLost, kBrokerBack, kSettings})
            names << QString::fromLatin1(name);
        return names;
    }();
    return kinds;
}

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
    // Built by hand rather than through QJsonDocument, so the key order stays fixed; the mode name
    // goes in unescaped.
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
        // Compact JSON of a non-empty object is "{...}"; dropping its "{" keeps the closing brace,
        // so extra {"note":"x"} ends the line with ,"note":"x"}.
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
    // In UTC, ISODateWithMs ends the text with Z, the form JournalTimeOf and WrittenTimeOf insist
    // on; 0 gives 1970-01-01T00:00:00.000Z.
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
    // Only these four events anchor the timeline; every other kind only annotates it.
    return event == QLatin1String(JournalEvent::kStart) || event == QLatin1String(JournalEvent::kContinue)
        || event == QLatin1String(JournalEvent::kResume) || event == QLatin1String(JournalEvent::kAnchor);
}

namespace {

// "YYYY-MM-DDTHH:MM:SS.mmmZ" as the writer spells it; nullopt for anything
// else (the general reader then decides).
std::optional<std::int64_t> WrittenTimeOf(QByteArrayView t)
{
    // The fixed punctuation is checked first, so any other length or layout is refused before a
    // digit is read.
    if (t.size() != 24 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != '.'
        || t[23] != 'Z')
        return std::nullopt;
    // Reads `digits` decimal digits starting at `from`; a non-digit gives -1, which each range
    // check below rejects.
    const auto number = [&](qsizetype from, qsizetype digits) -> int {
        int n = 0;
        for (qsizetype i = from; i < from + digits; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            n = n * 10 + (t[i] - '0');
        }
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2), ms = number(20, 3);
    // The day is checked against its month below; a leap second (60) is refused here and left to
    // the general reader.
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59 || ms < 0)
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return std::nullopt;
    // Days from 1970-01-01 of a proleptic Gregorian date.
    const int y = year - (month <= 2 ? 1 : 0);
    // y counts years from March, so January and February belong to the year before and the leap
    // day falls at its end. Tracing 1970-01-01: y = 1969, era = 4, yearOfEra = 369, dayOfYear =
    // 306, dayOfEra = 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = std::int64_t(era) * 146097 + dayOfEra - 719468;
    return ((days * 24 + hour) * 60 + minute) * 60'000 + second * 1000 + ms;
}

QString EventName(QByteArrayView name)
{
    // The known names share one string each: a year's journal holds
    // thousands of them.
    for (const QString& k : JournalEventKinds()) {
        // On a match the shared kind is returned; Qt shares its data implicitly instead of copying
        // it.
        if (QLatin1String(name.data(), name.size()) == k)
            return k;
    }
    // A name outside the list still parses, with a string of its own.
    return QString::fromLatin1(name.data(), name.size());
}

// The lines the writer writes without further fields, read without a JSON
// parser; nullopt hands the line to the general reader.
std::optional<JournalLine> ParseWrittenForm(QByteArrayView text)
{
    constexpr QByteArrayView kRecord = "{\"record\":";
    constexpr QByteArrayView kTime = ",\"time\":\"";
    constexpr QByteArrayView kEvent = "\",\"event\":\"";
    if (!text.startsWith(kRecord) || !text.endsWith("\"}"))
        return std::nullopt;
    qsizetype at = kRecord.size();
    std::int64_t record = 0;
    const qsizetype digitsFrom = at;
    // At most 15 digits, so record * 10 cannot overflow; a longer number stops here and then fails
    // the kTime check.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digitsFrom < 15)
        record = record * 10 + (text[at++] - '0');
    // A leading zero is refused, as JSON refuses it, and record 0 is refused because records are
    // 1-based.
    if (at == digitsFrom || record < 1 || text[digitsFrom] == '0' || !text.sliced(at).startsWith(kTime))
        return std::nullopt;
    at += kTime.size();
    if (text.size() < at + 24)
        return std::nullopt;
    const std::optional<std::int64_t> timeMs = WrittenTimeOf(text.sliced(at, 24));
    at += 24;
    if (!timeMs || !text.sliced(at).startsWith(kEvent))
        return std::nullopt;
    at += kEvent.size();
    // The name runs from after kEvent up to the closing quote and brace.
    const QByteArrayView name = text.sliced(at, text.size() - 2 - at);
    // Only lower-case letters and underscores, so the name needs no unescaping; a line whose extra
    // fields end in a string gets this far, but its name then takes in quotes and commas and
    // fails.
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || c == '_'))
            return std::nullopt;
    }
    JournalLine line;
    line.event = EventName(name);
    line.record = record;
    line.timeMs = *timeMs;
    return line;
}

} // namespace

std::optional<JournalLine> ParseJournalLine(QByteArrayView text)
{
    // nullopt from the hand-written path only means the line is not in the plain form, so it is
    // then tried as general JSON.
    if (std::optional<JournalLine> line = ParseWrittenForm(text))
        return line;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    // take() removes the fixed fields, so what is left in `object` becomes `extra`, and
    // JournalLineText writes it back without duplicating them.
    const QJsonValue record = object.take(QStringLiteral("record"));
    const QJsonValue time = object.take(QStringLiteral("time"));
    const QJsonValue event = object.take(QStringLiteral("event"));
    if (!record.isDouble() || !time.isString() || !event.isString())
        return std::nullopt;
    // The bound keeps the value below 2^53, where a whole double is exact, so the int64 cast keeps
    // the record as written.
    const double index = record.toDouble();
    // Whole and within what a recording can hold.
    if (index != double(std::int64_t(index)) || index < 1 || index > 9.0e15)
        return std::nullopt;
    const std::optional<std::int64_t> timeMs = JournalTimeOf(time.toString());
    if (!timeMs)
        return std::nullopt;
    JournalLine line;
    // Here any event string is taken, each with its own QString.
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
    // toInt gives 0 for a missing or non-numeric field, so a line without the version key is no
    // header.
    if (object.value(QStringLiteral("halvik_journal")).toInt() != kJournalVersion)
        return std::nullopt;
    const QString name = object.value(QStringLiteral("mode")).toString();
    const int period = object.value(QStringLiteral("period_s")).toInt();
    // Both the name and the period must match one known mode.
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
    // Cleared first, so every failure and every fresh start report kept = false and no time.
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
    // An empty first line (headerEnd 0), or a file with no line feed (-1), has no header and is
    // moved aside like a foreign journal.
    const std::optional<TimeMode> headerMode =
        headerEnd > 0 ? ParseJournalHeader(QByteArrayView(bytes).first(headerEnd)) : std::nullopt;
    // Only the mode number is compared with the caller's mode.
    if (!headerMode || headerMode->number != mode.number) {
        // Not this recording's journal: kept aside, never written over.
        file.close();
        const QString aside = m_path + QStringLiteral(".old");
        // QFile::rename does not overwrite an existing target, so an older .old file is removed
        // first.
        QFile::remove(aside);
        if (!QFile::rename(m_path, aside))
            return Outcome::Failure(QStringLiteral("%1 could not be moved aside").arg(shown));
        return Restart(mode);
    }

    // A line a power cut left half-written would join the next one.
    if (!bytes.endsWith('\n')) {
        // Cuts after the last line feed, which exists because the header ended in one; "H\nL1\nL2"
        // becomes "H\nL1\n".
        if (!file.resize(bytes.lastIndexOf('\n') + 1))
            return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, file.errorString()));
    }
    file.close();
    found.kept = true;
    const Timeline timeline = TimelineOf(bytes, mode.number, records);
    found.lastKnownMs = timeline.EndMs();
    // A line later than the timeline's end, such as a stop after the last record, moves
    // lastKnownMs forward.
    for (const JournalLine& line : timeline.Lines()) {
        if (!found.lastKnownMs || line.timeMs > *found.lastKnownMs)
            found.lastKnownMs = line.timeMs;
    }
    return Outcome::Done();
}

} // namespace halvik
