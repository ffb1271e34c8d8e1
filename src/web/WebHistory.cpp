/*
 * Holds the recording's counts per period in memory, either loaded from a file or appended live,
 * and answers history queries from them. Times are kept as segments, each a first record and its
 * start time, with later records one period apart, so a record's time is found by binary search.
 * ParseHistoryQuery reads from, to and scale. Select turns them into a record range and picks a
 * scale whose PointsFor count fits kMaxPoints; Collect then averages records into points, with
 * null points at gaps, and HistoryJson writes the result.
 */
#include "WebHistory.h"

#include "common/NumberText.h"
#include "viewer/ViewerData.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace halvik {

namespace {

// 9999-12-31T23:59:59Z: beyond it a time is a mistake, not a wish.
constexpr std::int64_t kLastSecond = 253402300799;

// Scales tried in turn when none is given: records per point.
constexpr std::array<std::int64_t, 16> kScales = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 21600, 86400};

// Only digits and points are let in, so signs, exponents and spaces fail before from_chars runs.
// The value must lie between 0 and kLastSecond and is rounded to the millisecond: "1700000000.25"
// gives 1700000000250.
std::optional<std::int64_t> SecondsToMs(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return std::nullopt;
    double seconds = 0;
    // from_chars must consume every byte: "1.2.3" stops at the second point and fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0
        || seconds > double(kLastSecond))
        return std::nullopt;
    return std::int64_t(std::llround(seconds * 1000.0));
}

std::string CountsText(double value)
{
    // Three decimals, a half to the even digit, as the viewer gives a mean.
    const double rounded = RoundHalfEven(value, 3);
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

} // namespace

// Splits on '&', skips empty pairs and ignores unknown keys. A key with no '=' has an empty value,
// which fails for from, to and scale. Values are not percent-decoded, and parsed is written only
// on success: "from=10&to=20&scale=5" gives 10000 ms, 20000 ms and 5.
Outcome ParseHistoryQuery(QByteArrayView query, HistoryQuery& parsed)
{
    HistoryQuery result;
    qsizetype at = 0;
    while (at < query.size()) {
        qsizetype next = query.indexOf('&', at);
        if (next < 0)
            next = query.size();
        const QByteArrayView pair = query.sliced(at, next - at);
        at = next + 1;
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArrayView key = equals < 0 ? pair : pair.first(equals);
        const QByteArrayView value = equals < 0 ? QByteArrayView() : pair.sliced(equals + 1);
        if (key == "from" || key == "to") {
            std::optional<std::int64_t>& slot = key == "from" ? result.fromMs : result.toMs;
            // A repeated from, to or scale is refused rather than letting one of them win.
            if (slot)
                return Outcome::Failure(QStringLiteral("%1 is given twice").arg(QLatin1String(key)));
            slot = SecondsToMs(value);
            if (!slot)
                return Outcome::Failure(QStringLiteral("%1 must be seconds since 1970, up to the year 9999")
                                            .arg(QLatin1String(key)));
        } else if (key == "scale") {
            if (result.scale)
                return Outcome::Failure(QStringLiteral("scale is given twice"));
            std::int64_t scale = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
            // Trailing text, an empty value and anything below 1 all fail.
            if (value.isEmpty() || error != std::errc() || end != value.data() + value.size() || scale < 1)
                return Outcome::Failure(QStringLiteral("scale must be a whole number of records per point, 1 or more"));
            result.scale = scale;
        }
    }
    if (result.fromMs && result.toMs && *result.fromMs > *result.toMs)
        return Outcome::Failure(QStringLiteral("from comes after to"));
    parsed = result;
    return Outcome::Done();
}

bool WebHistory::Load(const QString& path)
{
    ViewerData::PreparedLoad prepared = ViewerData::Prepare(path, {}, nullptr);
    if (prepared.failure != ViewerData::LoadFailure::None)
        return false;
    // Reset comes only after Prepare has succeeded, so a failed load leaves the history as it was.
    Reset(prepared.times.PeriodSeconds());
    m_values = std::move(prepared.values);
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_countsTotal += m_values[i];
    // Segments that start at or beyond the loaded record count have no records and are dropped.
    for (const Timeline::Segment& segment : prepared.times.Segments())
        if (segment.firstRecord < Records())
            m_segments.push_back({segment.firstRecord, segment.timeMs});
    // As the viewer's export has it: a journal, even one that times no
    // record, gives the column.
    m_hasTimes = prepared.times.Known() || prepared.times.PartlyUnknown();
    // This is set after Reset, because Reset clears it.
    m_wholeRecording = true;
    return true;
}

void WebHistory::Reset(std::int32_t periodSeconds)
{
    // A period of at least one second keeps periodMs above zero for the division in FirstFrom.
    m_periodSeconds = std::max(periodSeconds, 1);
    m_values.clear();
    m_countsTotal = 0;
    m_segments.clear();
    m_hasTimes = false;
    m_wholeRecording = false;
    ++m_generation;
}

void WebHistory::Append(std::int64_t index, std::int64_t startMs, double counts)
{
    // Only the next record is taken, so a repeated or skipped index is ignored and m_values keeps
    // one entry per record from 0.
    if (index != Records())
        return;
    m_values.push_back(counts);
    m_countsTotal += counts;
    // A new segment starts only when the given start differs from the extrapolated one. With a 10
    // s period and segment {0, 0 ms}, record 3 is expected at 30000 ms, so a start of 31000 ms
    // adds segment {3, 31000}.
    if (m_segments.empty() || StartOf(index) != startMs)
        m_segments.push_back({index, startMs});
    m_hasTimes = true;
}

std::int64_t WebHistory::SegmentEnd(std::size_t segment) const
{
    // The end is exclusive: the next segment's first record, or the record count for the last
    // segment.
    return segment + 1 < m_segments.size() ? m_segments[segment + 1].firstRecord : Records();
}

std::optional<std::int64_t> WebHistory::StartOf(std::int64_t index) const
{
    if (m_segments.empty() || index < m_segments.front().firstRecord || index < 0)
        return std::nullopt;
    // upper_bound finds the first segment that starts after index, and the one before it holds
    // index. With segments {0, 0} and {5, 100000} and a 10 s period, record 7 starts at 100000 + 2
    // × 10000 = 120000 ms. Indexes past the last record are extrapolated, not refused.
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                                        [](std::int64_t i, const Segment& s) { return i < s.firstRecord; });
    const Segment& segment = *std::prev(after);
    return segment.timeMs + (index - segment.firstRecord) * std::int64_t(m_periodSeconds) * 1000;
}

// Gives the first record that starts at or after timeMs. The search is by segment time, so the
// segments must be in time order. A time before every segment gives the first segment's first
// record.
std::int64_t WebHistory::FirstFrom(std::int64_t timeMs) const
{
    if (m_segments.empty())
        return Records();
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), timeMs,
                                        [](std::int64_t t, const Segment& s) { return t < s.timeMs; });
    if (after == m_segments.begin())
        return m_segments.front().firstRecord;
    const std::size_t segment = std::size_t(std::prev(after) - m_segments.begin());
    const std::int64_t periodMs = std::int64_t(m_periodSeconds) * 1000;
    const std::int64_t offset = timeMs - m_segments[segment].timeMs;
    // Rounds up to the next period start: with segment {0, 0 ms}, a 10 s period and 25000 ms,
    // (25000 + 9999) / 10000 = 3.
    const std::int64_t index = m_segments[segment].firstRecord + (offset + periodMs - 1) / periodMs;
    // The result is clamped to the segment's end, so a time in the gap after a segment gives the
    // next segment's first record, or the record count.
    return std::min(index, SegmentEnd(segment));
}

// Counts the points Collect would make for records [first, last) at this scale, counting one gap
// point between each pair of segments touched. Collect adds a gap only when the next segment
// starts a period or more late, so this count can be higher than the real one.
std::int64_t WebHistory::PointsFor(std::int64_t first, std::int64_t last, std::int64_t scale) const
{
    std::int64_t points = 0;
    auto segment = std::upper_bound(m_segments.begin(), m_segments.end(), first,
                                    [](std::int64_t i, const Segment& s) { return i < s.firstRecord; });
    // Starts at the segment that holds first, or at segment 0 when first comes before every
    // segment.
    std::size_t at = segment == m_segments.begin() ? 0 : std::size_t(std::prev(segment) - m_segments.begin());
    for (; at < m_segments.size() && m_segments[at].firstRecord < last; ++at) {
        const std::int64_t lo = std::max(first, m_segments[at].firstRecord);
        const std::int64_t hi = std::min(last, SegmentEnd(at));
        if (hi <= lo)
            continue;
        // Buckets keep to whole multiples of the scale from the segment's start.
        const std::int64_t base = m_segments[at].firstRecord;
        // Buckets are aligned to the segment's first record: base 0, lo 3, hi 12 and scale 5 give
        // 11/5 - 3/5 + 1 = 3 buckets, [3,5), [5,10) and [10,12).
        points += (hi - 1 - base) / scale - (lo - base) / scale + 1;
        if (points > 0)
            ++points; // room for the gap after it
        // Past kMaxPoints + 1 the count still exceeds kMaxPoints even after the final subtraction,
        // so counting can stop early.
        if (points > kMaxPoints + 1)
            return points;
    }
    // The last segment has no gap after it, hence the one taken off.
    return std::max<std::int64_t>(points - 1, 0);
}

// Appends to points without clearing it, and stops without notice at kMaxPoints.
void WebHistory::Collect(std::int64_t first, std::int64_t last, std::int64_t scale, std::vector<Point>& points) const
{
    const std::int64_t periodMs = std::int64_t(m_periodSeconds) * 1000;
    auto segment = std::upper_bound(m_segments.begin(), m_segments.end(), first,
                                    [](std::int64_t i, const Segment& s) { return i < s.firstRecord; });
    std::size_t at = segment == m_segments.begin() ? 0 : std::size_t(std::prev(segment) - m_segments.begin());
    std::optional<std::int64_t> previousEnd;
    for (; at < m_segments.size() && m_segments[at].firstRecord < last; ++at) {
        const std::int64_t lo = std::max(first, m_segments[at].firstRecord);
        const std::int64_t hi = std::min(last, SegmentEnd(at));
        if (hi <= lo)
            continue;
        const Segment& s = m_segments[at];
        const std::int64_t startMs = s.timeMs + (lo - s.firstRecord) * periodMs;
        // A new segment only a clock's correction away is no gap; a missing
        // period or more is.
        if (previousEnd && startMs - *previousEnd >= periodMs) {
            if (points.size() >= std::size_t(kMaxPoints))
                return;
            points.push_back({*previousEnd, std::nullopt});
        }
        // The first bucket is the aligned one that holds lo, so a partial bucket at the start is
        // averaged over fewer records: with scale 5 and lo 3, the first point averages records 3
        // and 4 at record 3's time.
        std::int64_t bucket = s.firstRecord + (lo - s.firstRecord) / scale * scale;
        for (; bucket < hi; bucket += scale) {
            if (points.size() >= std::size_t(kMaxPoints))
                return;
            const std::int64_t from = std::max(bucket, lo);
            const std::int64_t to = std::min(bucket + scale, hi);
            double sum = 0;
            for (std::int64_t i = from; i < to; ++i)
                sum += m_values[std::size_t(i)];
            // Each point is timed at its first included record and holds the mean counts per
            // record over its part of the bucket.
            points.push_back({s.timeMs + (from - s.firstRecord) * periodMs, sum / double(to - from)});
        }
        // The end of this segment's part is compared with the next segment's start to decide on a
        // gap point.
        previousEnd = s.timeMs + (hi - s.firstRecord) * periodMs;
    }
}

Outcome WebHistory::Select(const HistoryQuery& query, std::int64_t nowMs, Selection& selection) const
{
    Selection result;
    const std::int64_t periodMs = std::int64_t(m_periodSeconds) * 1000;
    // The range ends at now or at the last record's end, whichever is later. With no segments,
    // from and to both default to now.
    const std::int64_t endMs = m_segments.empty() ? nowMs
                                                  : std::max(nowMs, *StartOf(Records() - 1) + periodMs);
    result.fromMs = query.fromMs.value_or(m_segments.empty() ? nowMs : m_segments.front().timeMs);
    result.toMs = query.toMs.value_or(endMs);
    // Default and given bounds can still cross, e.g. a from given after the end with no to, which
    // fails here.
    if (result.fromMs > result.toMs)
        return Outcome::Failure(QStringLiteral("from comes after to"));
    const std::int64_t first = FirstFrom(result.fromMs);
    // last is kept at or above first, so records is never negative.
    const std::int64_t last = std::max(first, FirstFrom(result.toMs));
    result.records = last - first;
    if (query.scale) {
        if (PointsFor(first, last, *query.scale) > kMaxPoints)
            return Outcome::Failure(QStringLiteral("scale %1 gives more than %2 points: choose a larger one")
                                        .arg(*query.scale)
                                        .arg(kMaxPoints));
        result.scale = *query.scale;
    } else {
        // Without a given scale, the smallest listed scale that fits is chosen. If none fits, the
        // scale doubles from a day per point (86400, 172800, and so on) until it fits or reaches
        // the record count.
        result.scale = kScales.back();
        for (const std::int64_t scale : kScales) {
            if (PointsFor(first, last, scale) <= kMaxPoints) {
                result.scale = scale;
                break;
            }
        }
        // Beyond a day a point: whole days, as many as fit.
        while (PointsFor(first, last, result.scale) > kMaxPoints && result.scale < Records())
            result.scale *= 2;
    }
    // PointsFor can overshoot, so the reserve is capped at kMaxPoints.
    result.points.reserve(std::size_t(std::min<std::int64_t>(kMaxPoints, PointsFor(first, last, result.scale))));
    Collect(first, last, result.scale, result.points);
    selection = std::move(result);
    return Outcome::Done();
}

std::vector<WebHistory::Point> WebHistory::Recent(std::int64_t count) const
{
    std::vector<Point> points;
    // Takes the last count records at one record per point, with gap points. A count larger than
    // the record count starts from record 0.
    Collect(std::max<std::int64_t>(0, Records() - count), Records(), 1, points);
    return points;
}

// Writes period_s, scale, from and to in milliseconds, and records, then points as [time ms,
// counts] pairs, with null counts at gaps.
QByteArray HistoryJson(const WebHistory::Selection& selection, std::int32_t periodSeconds)
{
    std::string out;
    out.reserve(64 + selection.points.size() * 24);
    out += "{\"period_s\": " + std::to_string(periodSeconds);
    out += ", \"scale\": " + std::to_string(selection.scale);
    out += ", \"from\": " + std::to_string(selection.fromMs);
    out += ", \"to\": " + std::to_string(selection.toMs);
    out += ", \"records\": " + std::to_string(selection.records);
    out += ", \"points\": [";
    bool first = true;
    for (const WebHistory::Point& point : selection.points) {
        if (!first)
            out += ',';
        first = false;
        out += '[';
        out += std::to_string(point.timeMs);
        out += ',';
        out += point.counts ? CountsText(*point.counts) : std::string("null");
        out += ']';
    }
    out += "]}";
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace halvik
