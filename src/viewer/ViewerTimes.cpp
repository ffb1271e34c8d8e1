#include "ViewerTimes.h"

#include "common/NumberText.h"
#include "viewer/ViewerStatistics.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace halvik {

namespace {

std::int32_t PerEntry(const ViewerData& data)
{
    return RecordsPerEntry(ViewerData::RowOf(data.ScaleMode()).series);
}

QString PointText(std::int64_t startMs, const QString& value, std::int32_t perEntry, const QString& period,
                  const ClockZone& clock)
{
    if (perEntry == 1)
        return TimeText(startMs, clock) + QStringLiteral(": ") + value + QStringLiteral(" counts per ") + period;
    return IntegerText(perEntry) + QLatin1Char(' ') + period + QStringLiteral("s from ") + TimeText(startMs, clock)
           + QStringLiteral(": mean ") + value + QStringLiteral(" counts per ") + period;
}

QString JoinTimes(const QString& span, std::span<const Timeline::Gap> gaps)
{
    const QString gapsText = GapsText(gaps);
    return gapsText.isEmpty() ? span : span + QStringLiteral(", ") + gapsText;
}

constexpr std::int64_t kTickMs = 1000;

// The tick nearest to a line's time on the records' own clock: the lines'
// times come from the same clock as the records', read a few milliseconds
// later, and the records' may lie up to half a period off it until the
// journal anchors again.
std::optional<std::int64_t> TickOf(const Timeline& times, std::int64_t timeMs)
{
    const std::optional<std::int64_t> record = times.RecordAt(timeMs);
    const std::optional<std::int64_t> start = record ? times.StartOf(*record) : std::nullopt;
    if (!start)
        return std::nullopt;
    const std::int64_t offset = timeMs - *start;
    const std::int64_t ticks = (offset >= 0 ? offset + kTickMs / 2 : offset - kTickMs / 2) / kTickMs;
    return *start + ticks * kTickMs;
}

// The record whose period took the reading of the tick at `tickMs` (a
// period's readings come at the ticks after its start, up to its end),
// held to the records `lowest`..`highest` that the line's record allows.
std::optional<std::int64_t> ReadingRecord(const Timeline& times, std::int64_t tickMs, std::int64_t lowest,
                                          std::int64_t highest)
{
    const std::optional<std::int64_t> found = times.RecordAt(tickMs - 1);
    if (!found)
        return std::nullopt;
    return std::clamp(*found, lowest, highest);
}

} // namespace

std::int64_t EventRecord(const Timeline& times, const JournalLine& line)
{
    std::int64_t record = line.record - 1;
    if (const std::optional<std::int64_t> tick = TickOf(times, line.timeMs))
        record = ReadingRecord(times, *tick, line.record - 2, line.record - 1).value_or(record);
    return std::clamp<std::int64_t>(record, 0, std::max<std::int64_t>(times.RecordCount() - 1, 0));
}

std::vector<RecordRun> AlarmRuns(const Timeline& times)
{
    std::vector<RecordRun> runs;
    if (!times.Known() || times.RecordCount() == 0)
        return runs;
    const std::int64_t lastRecord = times.RecordCount() - 1;
    std::optional<std::int64_t> raisedAt; // the first record of the alarm lit now
    const auto close = [&](std::int64_t last) {
        last = std::min(last, lastRecord);
        if (raisedAt && *raisedAt <= last)
            runs.push_back({*raisedAt, last});
        raisedAt.reset();
    };
    for (const JournalLine& line : times.Lines()) {
        const bool raised = line.event == QLatin1String(JournalEvent::kAlarm);
        const bool cleared = line.event == QLatin1String(JournalEvent::kAlarmCleared);
        if (!raised && !cleared)
            continue;
        const std::optional<std::int64_t> tick = TickOf(times, line.timeMs);
        if (!tick)
            continue;
        if (raised) {
            // A second alarm before a clearing (a run that ended without
            // one) goes on with the first.
            // The line names the next record to be written: the reading
            // that raised it is of the record just written or of the one
            // being filled (from 0: record - 2 or record - 1).
            if (!raisedAt)
                raisedAt = std::max<std::int64_t>(
                    ReadingRecord(times, *tick, line.record - 2, line.record - 1).value_or(0), 0);
            continue;
        }
        // The reading that cleared it was taken at this tick: the last lit
        // one a tick before.
        if (raisedAt)
            close(ReadingRecord(times, *tick - kTickMs, line.record - 3, line.record - 1).value_or(-1));
    }
    if (raisedAt)
        close(lastRecord);
    return runs;
}

QString GapsText(std::span<const Timeline::Gap> gaps)
{
    if (gaps.empty())
        return {};
    if (gaps.size() == 1)
        return QStringLiteral("1 gap of ") + GapLengthText(gaps.front().LengthMs());
    const auto longest = std::max_element(gaps.begin(), gaps.end(), [](const Timeline::Gap& a, const Timeline::Gap& b) {
        return a.LengthMs() < b.LengthMs();
    });
    return IntegerText(std::int64_t(gaps.size())) + QStringLiteral(" gaps, longest ")
           + GapLengthText(longest->LengthMs());
}

std::optional<std::int64_t> EntryStartMs(const ViewerData& data, std::int64_t entry)
{
    if (entry < 0)
        return std::nullopt;
    return data.Times().StartOf(entry * PerEntry(data));
}

PageTimes PageTimesOf(const ViewerData& data, const ClockZone& clock)
{
    PageTimes result;
    const Timeline& times = data.Times();
    const std::optional<ViewerData::Page> page = data.PageAt(data.Position());
    if (!page || !times.Known() || page->rows.empty())
        return result;
    const std::int32_t perEntry = PerEntry(data);
    const QString period = PeriodName(data);
    const std::int64_t first = page->first;
    const auto count = std::int64_t(page->rows.size());

    result.pointTexts.resize(page->rows.size());
    std::optional<std::int64_t> firstKnown;
    std::optional<std::int64_t> lastKnown;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::optional<std::int64_t> start = EntryStartMs(data, first + i);
        if (!start)
            continue;
        result.pointTexts[std::size_t(i)] = PointText(*start, page->rows[std::size_t(i)], perEntry, period, clock);
        if (!firstKnown)
            firstKnown = start;
        lastKnown = start;
    }
    if (!firstKnown)
        return result;

    // A gap before record b falls after entry (b - 1) / perEntry; it lies
    // between two rows of the page for b in (first, last] * perEntry.
    const std::span<const Timeline::Gap> gaps = times.GapsWithin(first * perEntry, (first + count - 1) * perEntry);
    for (const Timeline::Gap& gap : gaps)
        result.gapAfterRows.push_back(int((gap.beforeRecord - 1) / perEntry - first + 1));
    result.text = JoinTimes(SpanText(*firstKnown, *lastKnown, clock), gaps);

    const std::int64_t lastEntry = first + count - 1;
    for (const RecordRun& run : AlarmRuns(times)) {
        const std::int64_t from = std::max(run.first / perEntry, first);
        const std::int64_t to = std::min(run.last / perEntry, lastEntry);
        if (from <= to)
            result.alarmRows.push_back({int(from - first + 1), int(to - first + 1)});
    }
    return result;
}

QString RecordingTimesText(const ViewerData& data, const ClockZone& clock)
{
    const Timeline& times = data.Times();
    if (!times.Known() || data.NumPoints() == 0)
        return {};
    const std::optional<std::int64_t> from = times.StartOf(times.Segments().front().firstRecord);
    const std::optional<std::int64_t> to = times.StartOf(std::int64_t(data.NumPoints()) - 1);
    if (!from || !to)
        return {};
    return JoinTimes(SpanText(*from, *to, clock), times.Gaps());
}

std::optional<std::int32_t> EntryAtTime(const ViewerData& data, std::int64_t utcMs)
{
    const std::int32_t total = data.Total();
    if (total <= 0 || data.NumPoints() == 0)
        return std::nullopt;
    const std::optional<std::int64_t> record = data.Times().RecordAt(utcMs);
    if (!record)
        return std::nullopt;
    // The records after the last whole minute or hour are in no entry: the
    // last entry is the nearest.
    return std::int32_t(std::clamp<std::int64_t>(*record / PerEntry(data), 0, total - 1));
}

QString TimesNotice(const ViewerData& data)
{
    const Timeline& times = data.Times();
    if (!times.PartlyUnknown())
        return {};
    return times.Known() ? QStringLiteral("Times are partly unknown: the recording's journal is incomplete")
                         : QStringLiteral("Times are unknown: the recording's journal gives none");
}

} // namespace halvik
