#pragma once

#include "common/ClockText.h"
#include "plotfile/Timeline.h"
#include "viewer/ViewerData.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halvik {

// "1 gap of 0:02:00", "2 gaps, longest 1:05:10", or "" without a gap.
[[nodiscard]] QString GapsText(std::span<const Timeline::Gap> gaps);

// When entry `entry` of the series at the current scale starts: the start of
// the first record behind it; nullopt when that time is unknown.
[[nodiscard]] std::optional<std::int64_t> EntryStartMs(const ViewerData& data, std::int64_t entry);

// Records i..last (from 0, both counted) of the recording.
struct RecordRun {
    std::int64_t first = 0;
    std::int64_t last = 0;
    friend bool operator==(const RecordRun&, const RecordRun&) = default;
};

// The records during which an alarm was lit, one run per alarm, from its
// `alarm` line to the next `alarm_cleared` (or the end of the recording): a
// record is in the run when a reading of its period was taken while the
// alarm was lit, the one that raised it included and the one that cleared
// it not. Empty while no time is known.
[[nodiscard]] std::vector<RecordRun> AlarmRuns(const Timeline& times);

// The record (from 0) an event of the journal refers to: the one whose
// reading was taken at the tick of the line's time (the reading that raised
// an alarm, the last one before a stop), or, where the time cannot be placed,
// the one being filled when the line was written; within the recording.
[[nodiscard]] std::int64_t EventRecord(const Timeline& times, const JournalLine& line);

// Rows (from 1) of a page.
struct RowRun {
    int first = 0;
    int last = 0;
    friend bool operator==(const RowRun&, const RowRun&) = default;
};

// What the page on show says of time.
struct PageTimes {
    // Its span and its gaps in words, "" when no time on it is known.
    QString text;
    // Rows (from 1) after which a gap falls: the row's entry starts before
    // the gap and the next row's after it. A gap inside an averaged entry
    // goes after that entry, whose start is before it.
    std::vector<int> gapAfterRows;
    // What each row's point stands for, "" where its time is unknown:
    // "13 Dec 2026 08:40:02 (UTC+01:00): 37 counts per second".
    std::vector<QString> pointTexts;
    // The rows of entries that hold a record of an alarm's run, a run per
    // alarm on the page.
    std::vector<RowRun> alarmRows;
};
[[nodiscard]] PageTimes PageTimesOf(const ViewerData& data, const ClockZone& clock);

// The whole recording's span, from its first record with a known time to its
// last record, and its gaps; "" when no time is known.
[[nodiscard]] QString RecordingTimesText(const ViewerData& data, const ClockZone& clock);

// The entry of the series at the current scale that holds `utcMs`: the
// nearest one when it falls in a gap, before the first record or after the
// last. nullopt while no time is known.
[[nodiscard]] std::optional<std::int32_t> EntryAtTime(const ViewerData& data, std::int64_t utcMs);

// What the viewer says once of a recording's times: "" when they are all
// known, or when the recording has no journal at all.
[[nodiscard]] QString TimesNotice(const ViewerData& data);

} // namespace halvik
