#pragma once

#include "common/TimeMode.h"
#include "plotfile/Timeline.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerStatistics.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace halvik {

// What `halvik-rdx info` says of a recording, gathered once so that the text
// and the JSON say the same.
struct RecordingFacts {
    QString file; // as given
    TimeMode mode = kTimeModes[0];
    std::int64_t records = 0;
    QString journal; // its path; empty when there is none
    // "known" (every record's time), "partly unknown", "unknown" (a journal
    // that times no record), "no journal", or "no records".
    QString times;
    std::optional<std::int64_t> firstStartMs; // of the first record whose time is known
    std::optional<std::int64_t> lastEndMs;    // of the last record
    std::int64_t segments = 0;                // runs of records timed from one journal line
    std::vector<Timeline::Gap> gaps;
    double counts = 0; // of every record
    // Of every record, as the viewer's Recording statistics at 1X; nullopt
    // without records.
    std::optional<SeriesStatistics> statistics;
    ViewerDose dose;
};

// The facts of the recording `data` holds, read from `file` in `mode`; the
// dose in the unit system given. Shows the 1X scale.
[[nodiscard]] RecordingFacts FactsOf(const QString& file, ViewerData& data, const TimeMode& mode,
                                     const QString& unitSystem);

// "name: value" lines, one per fact and one per gap, the figures in the
// viewer's words.
[[nodiscard]] QString FactsText(const RecordingFacts& facts);

// One JSON object on one line: numbers as numbers, times as in the journal,
// null where a value is unknown.
[[nodiscard]] QByteArray FactsJson(const RecordingFacts& facts);

} // namespace halvik
