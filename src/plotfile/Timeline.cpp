/*
 * Builds a Timeline from a journal's bytes and answers time questions about it. TimelineOf checks
 * the journal's header against the time mode, then walks its lines once. It keeps each line that
 * parses and turns each line whose event FixesTime accepts into a segment. The constructor drops
 * segments beyond the records and derives the gaps between neighbouring segments. The lookups
 * binary-search the segments, which stay in rising record and time order, and GapsWithin relies on
 * the gaps being in that same order. A line that cannot be used marks the timeline damaged instead
 * of failing.
 */
#include "Timeline.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace halvik {

// A period of 0 or less becomes 1 second, so RecordAt never divides by zero.
Timeline::Timeline(std::int32_t periodSeconds, std::int64_t recordCount, std::vector<Segment> segments,
                   std::vector<JournalLine> lines, bool damaged)
    : m_periodSeconds(std::max(periodSeconds, 1))
    , m_recordCount(recordCount)
    , m_segments(std::move(segments))
    , m_lines(std::move(lines))
    , m_damaged(damaged)
{
    // Only segments that hold a record time anything.
    std::erase_if(m_segments, [&](const Segment& s) { return s.firstRecord >= m_recordCount; });
    const std::int64_t periodMs = std::int64_t(m_periodSeconds) * 1000;
    for (std::size_t k = 1; k < m_segments.size(); ++k) {
        const Segment& before = m_segments[k - 1];
        const Segment& after = m_segments[k];
        // This is where the earlier segment's records would have ended. For a 60 s period,
        // segments {0, 0 ms} and {10, 660000 ms} expect 600000; the 60000 ms difference exceeds
        // 30000, so there is a gap from 600000 to 660000 before record 10.
        const std::int64_t expected = before.timeMs + (after.firstRecord - before.firstRecord) * periodMs;
        // Less than half a period is the clock's own wobble, not a gap.
        if (after.timeMs - expected > periodMs / 2)
            m_gaps.push_back({after.firstRecord, expected, after.timeMs});
    }
}

bool Timeline::PartlyUnknown() const
{
    if (m_damaged)
        return true;
    if (m_recordCount == 0)
        return false;
    // Records before the first segment have no start time.
    return m_segments.empty() || m_segments.front().firstRecord > 0;
}

std::optional<std::size_t> Timeline::SegmentOf(std::int64_t index) const
{
    // Finds the last segment whose firstRecord is not past index: with segments at records 0 and
    // 10, index 9 gives segment 0 and index 10 gives segment 1.
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                                        [](std::int64_t i, const Segment& s) { return i < s.firstRecord; });
    if (after == m_segments.begin())
        return std::nullopt;
    return std::size_t(after - m_segments.begin() - 1);
}

std::optional<std::int64_t> Timeline::StartOf(std::int64_t index) const
{
    if (index < 0 || index >= m_recordCount)
        return std::nullopt;
    const std::optional<std::size_t> k = SegmentOf(index);
    if (!k)
        return std::nullopt;
    const Segment& s = m_segments[*k];
    // With a 60 s period and segment {10, 1000000}, index 12 starts at 1000000 + 2 * 60000 =
    // 1120000.
    return s.timeMs + (index - s.firstRecord) * std::int64_t(m_periodSeconds) * 1000;
}

std::optional<std::int64_t> Timeline::EndMs() const
{
    if (m_segments.empty())
        return std::nullopt;
    const Segment& last = m_segments.back();
    // The end of the last record, one period after its start.
    return last.timeMs + (m_recordCount - last.firstRecord) * std::int64_t(m_periodSeconds) * 1000;
}

std::optional<std::int64_t> Timeline::RecordAt(std::int64_t timeMs) const
{
    if (m_segments.empty())
        return std::nullopt;
    const std::int64_t periodMs = std::int64_t(m_periodSeconds) * 1000;
    // Segments start later and later (a time that went back was not taken).
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), timeMs,
                                        [](std::int64_t t, const Segment& s) { return t < s.timeMs; });
    // A time before every segment maps to the first record with a known time.
    if (after == m_segments.begin())
        return m_segments.front().firstRecord;
    const std::size_t k = std::size_t(after - m_segments.begin() - 1);
    const Segment& s = m_segments[k];
    const std::int64_t last = (k + 1 < m_segments.size() ? m_segments[k + 1].firstRecord : m_recordCount) - 1;
    // Here timeMs is at or after s.timeMs, so the division rounds down to the period that holds
    // it.
    const std::int64_t index = s.firstRecord + (timeMs - s.timeMs) / periodMs;
    if (index <= last)
        return index;
    // In the gap after this segment, or after the last record: the nearer end.
    if (k + 1 == m_segments.size())
        return last;
    const std::int64_t gapFrom = s.timeMs + (last + 1 - s.firstRecord) * periodMs;
    const std::int64_t gapTo = m_segments[k + 1].timeMs;
    // A time exactly midway goes to the later segment's first record.
    return timeMs - gapFrom < gapTo - timeMs ? last : m_segments[k + 1].firstRecord;
}

std::span<const Timeline::Gap> Timeline::GapsWithin(std::int64_t first, std::int64_t last) const
{
    // Spans from the first gap past `first` through the last gap at or before `last`. Both
    // searches use beforeRecord, by which m_gaps is sorted because gaps are made in segment order.
    const auto begin = std::upper_bound(m_gaps.begin(), m_gaps.end(), first,
                                        [](std::int64_t i, const Gap& g) { return i < g.beforeRecord; });
    const auto end = std::upper_bound(begin, m_gaps.end(), last,
                                      [](std::int64_t i, const Gap& g) { return i < g.beforeRecord; });
    return {begin, end};
}

Timeline TimelineOf(QByteArrayView journal, std::int16_t timeMode, std::int64_t recordCount)
{
    const std::optional<TimeMode> mode = TimeModeByNumber(timeMode);
    std::vector<Timeline::Segment> segments;
    std::vector<JournalLine> lines;
    bool damaged = false;

    qsizetype at = 0;
    const qsizetype headerEnd = journal.indexOf('\n');
    const std::optional<TimeMode> headerMode =
        ParseJournalHeader(journal.first(headerEnd < 0 ? journal.size() : headerEnd));
    // A journal without a line feed is all header. An unknown mode, an unreadable header or a
    // header of another mode yields a damaged timeline without segments.
    if (!mode || !headerMode || headerMode->number != mode->number)
        return Timeline(mode ? mode->periodLength : 1, recordCount, {}, {}, true);
    at = headerEnd < 0 ? journal.size() : headerEnd + 1;

    while (at < journal.size()) {
        qsizetype end = journal.indexOf('\n', at);
        // A last line without its line feed was cut short by a power cut.
        if (end < 0) {
            damaged = true;
            break;
        }
        const QByteArrayView text = journal.sliced(at, end - at);
        at = end + 1;
        if (text.trimmed().isEmpty())
            continue;
        std::optional<JournalLine> line = ParseJournalLine(text);
        // The line after the last record is the next record's: any further is
        // not this file's.
        if (!line || line->record > recordCount + 1) {
            damaged = true;
            continue;
        }
        if (FixesTime(line->event)) {
            // Journal record numbers count from 1, segment indices from 0. A line naming record
            // recordCount + 1 makes a segment that the constructor drops, but the line itself is
            // kept.
            const std::int64_t index = line->record - 1;
            if (!segments.empty()) {
                const Timeline::Segment& previous = segments.back();
                // A line that goes back in record or in time is refused; this keeps segments
                // sorted for the binary searches.
                if (index < previous.firstRecord || line->timeMs < previous.timeMs) {
                    damaged = true;
                    continue;
                }
                // No record between the two: the later one says when the next came.
                if (index == previous.firstRecord) {
                    segments.back().timeMs = line->timeMs;
                    lines.push_back(std::move(*line));
                    continue;
                }
            }
            segments.push_back({index, line->timeMs});
        }
        lines.push_back(std::move(*line));
    }
    return Timeline(mode->periodLength, recordCount, std::move(segments), std::move(lines), damaged);
}

Timeline ReadTimeline(const QString& journalPath, std::int16_t timeMode, std::int64_t recordCount)
{
    // A missing journal is a recording from before journals: times unknown,
    // and nothing to say about it.
    const QFileInfo info(journalPath);
    // The default timeline also reports 0 records and period 1, whatever recordCount was asked
    // for.
    if (!info.exists())
        return {};
    QFile file(journalPath);
    // A path that is a folder or cannot be opened keeps recordCount but marks the times partly
    // unknown.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        const std::optional<TimeMode> mode = TimeModeByNumber(timeMode);
        return Timeline(mode ? mode->periodLength : 1, recordCount, {}, {}, true);
    }
    return TimelineOf(file.readAll(), timeMode, recordCount);
}

QString GapLengthText(std::int64_t lengthMs)
{
    // Rounds to the nearest second and reads a negative length as zero: 42499 ms reads 0:00:42,
    // and 42500 ms reads 0:00:43.
    const std::int64_t seconds = (std::max<std::int64_t>(lengthMs, 0) + 500) / 1000;
    const std::int64_t days = seconds / 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(seconds % 86400 / 3600)
                              .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Hours are not padded and stay below 24 once days show: 263110 s reads 3 d 1:05:10.
    return days > 0 ? QStringLiteral("%1 d %2").arg(QString::number(days), clock) : clock;
}

} // namespace halvik
