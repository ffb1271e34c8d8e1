#pragma once

#include "plotfile/Journal.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halvik {

// When each record of a recording was made, as its journal says: runs of
// records one period apart (segments), the gaps between them, and every line
// of the journal. Records are numbered from 0 here (record i of the file is
// index i - 1). Looking a record or a time up costs O(log segments).
class Timeline {
public:
    // Records firstRecord.. (up to the next segment) start at timeMs plus a
    // period each.
    struct Segment {
        std::int64_t firstRecord = 0;
        std::int64_t timeMs = 0;
    };
    // Nothing was recorded from fromMs (the end of record beforeRecord - 1)
    // to toMs (the start of record beforeRecord).
    struct Gap {
        std::int64_t beforeRecord = 0;
        std::int64_t fromMs = 0;
        std::int64_t toMs = 0;
        [[nodiscard]] std::int64_t LengthMs() const { return toMs - fromMs; }
    };

    Timeline() = default;
    Timeline(std::int32_t periodSeconds, std::int64_t recordCount, std::vector<Segment> segments,
             std::vector<JournalLine> lines, bool damaged);

    // Some record's time is known.
    [[nodiscard]] bool Known() const { return !m_segments.empty() && m_segments.front().firstRecord < m_recordCount; }
    // Some of the journal made no sense, or records before its first time
    // line have no time: the times are partly unknown.
    [[nodiscard]] bool PartlyUnknown() const;
    [[nodiscard]] std::int32_t PeriodSeconds() const { return m_periodSeconds; }
    [[nodiscard]] std::int64_t RecordCount() const { return m_recordCount; }
    [[nodiscard]] std::span<const Segment> Segments() const { return m_segments; }
    [[nodiscard]] std::span<const Gap> Gaps() const { return m_gaps; }
    // Every line that was read and made sense, in the journal's order.
    [[nodiscard]] std::span<const JournalLine> Lines() const { return m_lines; }

    // The start of record `index`; nullopt when it is not in the file or
    // comes before the first record with a known time.
    [[nodiscard]] std::optional<std::int64_t> StartOf(std::int64_t index) const;
    // The end of the recording's last record with a known time.
    [[nodiscard]] std::optional<std::int64_t> EndMs() const;
    // The record whose period holds `timeMs`, or the nearest one when it
    // falls in a gap, before the first or after the last (nullopt while no
    // time is known).
    [[nodiscard]] std::optional<std::int64_t> RecordAt(std::int64_t timeMs) const;
    // The gaps that fall between records first and last (first < beforeRecord <= last).
    [[nodiscard]] std::span<const Gap> GapsWithin(std::int64_t first, std::int64_t last) const;

private:
    // The segment that holds record `index` (nullopt before the first).
    [[nodiscard]] std::optional<std::size_t> SegmentOf(std::int64_t index) const;

    std::int32_t m_periodSeconds = 1;
    std::int64_t m_recordCount = 0;
    std::vector<Segment> m_segments;
    std::vector<Gap> m_gaps;
    std::vector<JournalLine> m_lines;
    bool m_damaged = false;
};

// The timeline of a recording with `recordCount` records of time mode
// `timeMode`, from its journal at `journalPath`. Reading is forgiving: a
// missing journal is an empty timeline; a line cut short, a line that is not
// JSON, a record index beyond the file, a time that goes back or a journal of
// another mode is passed over (and the timeline says its times are partly
// unknown). Nothing here fails.
[[nodiscard]] Timeline ReadTimeline(const QString& journalPath, std::int16_t timeMode, std::int64_t recordCount);

// The same from the journal's bytes.
[[nodiscard]] Timeline TimelineOf(QByteArrayView journal, std::int16_t timeMode, std::int64_t recordCount);

// How a length of time reads: "1:05:10", "0:00:42", "3 d 1:05:10".
[[nodiscard]] QString GapLengthText(std::int64_t lengthMs);

} // namespace halvik
