#pragma once

#include "acquisition/Alarm.h"
#include "common/Outcome.h"
#include "common/TimeMode.h"
#include "publish/PublishedReading.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace halvik {

// What a program that records and publishes keeps of the broker's
// acknowledgements, so that a restart sends again what never reached it:
// the last record of the plot file up to which every reading was
// acknowledged, in a one-line state file beside the recording,
// NAME.Rdx.mqtt: {"delivered_through_record":1234}
//
// A file of its own rather than a journal line: it moves every second, and a
// line a second would make the journal (which every reader of the recording
// reads, and every copy takes along) 86,400 lines a day longer.
[[nodiscard]] QString DeliveryStatePath(const QString& recording);
// nullopt when there is no state (or none that makes sense).
[[nodiscard]] std::optional<std::int64_t> ReadDeliveredThrough(const QString& recording);
// Replaced whole and durably.
[[nodiscard]] Outcome WriteDeliveredThrough(const QString& recording, std::int64_t record);

// The readings of records `first` to the end of the recording (1-based, at
// most `maxCount`: the newest are kept), as they were published: the file's
// counts and doses, each with its record's time from the journal (none where
// the journal does not know it) and "replayed". The alarm is what the
// thresholds say of the record's own figures (the counts per second of a
// Second record, the dose of any); the units are those of `unitSystem`, the
// one in force now, and the dose rate comes from the dose as recorded.
[[nodiscard]] std::optional<std::vector<PublishedReading>>
ReplayedReadings(const QString& recording, const TimeMode& mode, std::int64_t first, std::int64_t records,
                 const QString& unitSystem, const AlarmSettings& alarm, std::int64_t maxCount);

} // namespace halvik
