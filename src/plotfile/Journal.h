#pragma once

#include "common/Outcome.h"
#include "common/TimeMode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace halvik {

// The journal beside a recording, NAME.Rdx.jsonl: JSON Lines, one object a
// line. The plot file holds no time at all; the journal says when its records
// were made. Its first line names the time mode:
//
//     {"halvik_journal":1,"mode":"second","period_s":1}
//
// and every later line names the record it refers to (1-based: the next record
// to be written when the line was), the start of that record's period in UTC
// and what happened:
//
//     {"record":1,"time":"2026-12-13T08:40:02.000Z","event":"start"}
//
// start, continue, resume and anchor fix the time: from such a line on,
// record i starts at time + (i - record) * period_s, until the next one. The
// other events (stop, silence, ...) only say what happened.
namespace JournalEvent {
inline constexpr char kStart[] = "start";
inline constexpr char kContinue[] = "continue";
inline constexpr char kResume[] = "resume";
inline constexpr char kAnchor[] = "anchor";
inline constexpr char kStop[] = "stop";
inline constexpr char kSilence[] = "silence";
inline constexpr char kAlarm[] = "alarm";
inline constexpr char kAlarmCleared[] = "alarm_cleared";
inline constexpr char kAlarmAcknowledged[] = "alarm_acknowledged";
inline constexpr char kSoundSilenced[] = "sound_silenced";
inline constexpr char kCounterLost[] = "counter_lost";
inline constexpr char kCounterBack[] = "counter_back";
inline constexpr char kRecordFailed[] = "record_failed";
inline constexpr char kRecordOk[] = "record_ok";
inline constexpr char kBrokerLost[] = "broker_lost";
inline constexpr char kBrokerBack[] = "broker_back";
inline constexpr char kSettings[] = "settings";
} // namespace JournalEvent

// Every kind above, in that order.
[[nodiscard]] const QStringList& JournalEventKinds();

inline constexpr int kJournalVersion = 1;

struct JournalLine {
    QString event;
    std::int64_t record = 1; // 1-based
    std::int64_t timeMs = 0; // UTC, milliseconds since 1970
    QJsonObject extra;       // any further fields ("note", ...)
};

// NAME.Rdx -> NAME.Rdx.jsonl
[[nodiscard]] QString JournalPath(const QString& recordingPath);

// The mode's name as the journal spells it ("second", "minute", ...).
[[nodiscard]] QString JournalModeName(const TimeMode& mode);

// The lines as written, each with its line feed.
[[nodiscard]] QByteArray JournalHeaderText(const TimeMode& mode);
[[nodiscard]] QByteArray JournalLineText(const JournalLine& line);

// "2026-12-13T08:40:02.000Z"; and back (nullopt when it is not such a time).
[[nodiscard]] QString JournalTimeText(std::int64_t timeMs);
[[nodiscard]] std::optional<std::int64_t> JournalTimeOf(QStringView text);

// start, continue, resume and anchor.
[[nodiscard]] bool FixesTime(const QString& event);

// One line read back; nullopt for a header, a line cut short, or anything that
// is not a journal line.
[[nodiscard]] std::optional<JournalLine> ParseJournalLine(QByteArrayView text);

// The header's mode; nullopt when `text` is not a journal header.
[[nodiscard]] std::optional<TimeMode> ParseJournalHeader(QByteArrayView text);

// Writing, each line durably (on the disk before the call answers) with the
// same append as a record.
class JournalWriter {
public:
    explicit JournalWriter(QString recordingPath);

    [[nodiscard]] const QString& Path() const { return m_path; }

    // The journal now holds its header alone.
    [[nodiscard]] Outcome Restart(const TimeMode& mode);
    [[nodiscard]] Outcome Add(const JournalLine& line);

    // What a program going on with an existing recording finds.
    struct Found {
        // The journal was there with the header of this mode (otherwise it
        // starts afresh, and the times of the records already in the file are
        // unknown).
        bool kept = false;
        // The end of the last record whose time is known, or the latest line
        // after it (a stop, a silence), whichever is later.
        std::optional<std::int64_t> lastKnownMs;
    };
    // Goes on with the journal of a recording that holds `records` records.
    // A journal cut short by a power cut loses its broken last line; one of
    // another mode, or not a journal at all, is kept beside as NAME.Rdx.jsonl.old
    // and a fresh one begins.
    [[nodiscard]] Outcome Continue(const TimeMode& mode, std::int64_t records, Found& found);

private:
    QString m_path;
};

} // namespace halvik
