#pragma once

#include "common/Outcome.h"
#include "plotfile/RecordValues.h"
#include "plotfile/Timeline.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace halvik {

// What /api/history was asked: times in milliseconds since 1970 (UTC), the
// scale in records per point. Each is nullopt when not given.
struct HistoryQuery {
    std::optional<std::int64_t> fromMs;
    std::optional<std::int64_t> toMs;
    std::optional<std::int64_t> scale;
};

// "from=1765600000&to=1765686400&scale=60": from and to in seconds since
// 1970 (a decimal fraction allowed), scale a whole number of records per
// point. Anything else named is passed over. A value that is not a number,
// a time before 1970 or after 9999, a scale below 1, a key given twice, or
// from after to is a failure whose reason is one line.
[[nodiscard]] Outcome ParseHistoryQuery(QByteArrayView query, HistoryQuery& parsed);

// The recording's records and their times, held once in the logger (the
// narrowest type that holds them, as the viewer holds them) and grown by a
// record each period, so that a request reads no file.
class WebHistory {
public:
    static constexpr std::int64_t kMaxPoints = 10000;

    // A point: the mean counts of the records it covers and the start of its
    // first; a gap (nothing recorded from timeMs on) has no counts.
    struct Point {
        std::int64_t timeMs = 0;
        std::optional<double> counts;
    };
    struct Selection {
        std::int64_t fromMs = 0;
        std::int64_t toMs = 0;
        std::int64_t scale = 1;
        std::int64_t records = 0;
        std::vector<Point> points;
    };

    // The recording as it is on the disk now: its records and its journal's
    // times. False (and nothing held) when it cannot be read.
    [[nodiscard]] bool Load(const QString& path);
    // A recording of `periodSeconds` without a file, for tests and benches.
    void Reset(std::int32_t periodSeconds);
    // Record `index` (0-based) was written with `counts`, its period starting
    // at `startMs` by the journal's rule. Only the next record is taken: one
    // out of order (a write that failed) is passed over.
    void Append(std::int64_t index, std::int64_t startMs, double counts);

    [[nodiscard]] std::int32_t PeriodSeconds() const { return m_periodSeconds; }
    [[nodiscard]] std::int64_t Records() const { return std::int64_t(m_values.size()); }
    [[nodiscard]] double CountsTotal() const { return m_countsTotal; }
    [[nodiscard]] double At(std::int64_t index) const { return m_values[std::size_t(index)]; }
    [[nodiscard]] std::optional<std::int64_t> StartOf(std::int64_t index) const;
    // The records have times (the recording has a journal, or a record was
    // appended with its time): the CSV then has its time_utc column.
    [[nodiscard]] bool HasTimes() const { return m_hasTimes; }
    // What is held is the whole recording, read by Load and grown since; not
    // so after Reset, which holds only what is appended from then on.
    [[nodiscard]] bool WholeRecording() const { return m_wholeRecording; }
    // Changes with each Load or Reset, so a reader part-way through knows
    // that the records it started on are gone.
    [[nodiscard]] std::uint64_t Generation() const { return m_generation; }

    // The records whose periods start from fromMs (default: the first with a
    // known time) up to toMs (default: `nowMs`), averaged `scale` records a
    // point, at most kMaxPoints points. Without a scale the finest that fits
    // is chosen; a scale given that does not fit is a failure.
    [[nodiscard]] Outcome Select(const HistoryQuery& query, std::int64_t nowMs, Selection& selection) const;
    // The last `count` records one a point, with their gaps.
    [[nodiscard]] std::vector<Point> Recent(std::int64_t count) const;

private:
    struct Segment {
        std::int64_t firstRecord = 0;
        std::int64_t timeMs = 0;
    };
    [[nodiscard]] std::int64_t SegmentEnd(std::size_t segment) const;
    // The first record (0-based) whose period starts at or after `timeMs`.
    [[nodiscard]] std::int64_t FirstFrom(std::int64_t timeMs) const;
    [[nodiscard]] std::int64_t PointsFor(std::int64_t first, std::int64_t last, std::int64_t scale) const;
    void Collect(std::int64_t first, std::int64_t last, std::int64_t scale, std::vector<Point>& points) const;

    std::int32_t m_periodSeconds = 1;
    RecordValues m_values;
    double m_countsTotal = 0;
    std::vector<Segment> m_segments;
    bool m_hasTimes = false;
    bool m_wholeRecording = false;
    std::uint64_t m_generation = 0;
};

// {"period_s": 1, "scale": 60, "from": ms, "to": ms, "records": n,
//  "points": [[ms, counts], [ms, null], ...]}
[[nodiscard]] QByteArray HistoryJson(const WebHistory::Selection& selection, std::int32_t periodSeconds);

} // namespace halvik
