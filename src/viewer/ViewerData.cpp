#include "ViewerData.h"

#include "common/NumberText.h"
#include "common/TimeMode.h"
#include "plotfile/PlotFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace halvik {

namespace {

using Scale = ViewerData::Scale;
using Series = ViewerData::Series;

constexpr std::array<ViewerData::ScaleRow, 4> kScales{{
    {Scale::HalfX, 30, Series::Records, ".5 X", ".5X Compression"},
    {Scale::X1, 60, Series::Records, "1 X", "1X Standard"},
    {Scale::X60, 60, Series::Minutes, "60 X", "60X Compression"},
    {Scale::X3600, 24, Series::Hours, "3600 X", "3600X Compression"},
}};

// A load opens at 60X from 3599 records on and at 3600X from 86399 on: the
// thresholds are 3598 and 86398, not 3600 and 86400, so a recording one
// record short of a whole hour already opens compressed (with 59 minute
// entries).
constexpr std::int32_t k60XAbove = 3598;
constexpr std::int32_t k3600XAbove = 86398;

constexpr std::int32_t kPerEntry = 60; // records per minute entry, minute entries per hour entry
constexpr int kEntryDecimals = 3;

// Each entry is the sum of 60 inputs divided by 60, rounded to 3 decimals,
// half to even. Inputs after the last whole group of 60 enter no entry; a
// single entry over fewer than 60 inputs is still divided by 60.
double AverageOf(double sum)
{
    return RoundHalfEven(sum / kPerEntry, kEntryDecimals);
}

std::vector<double> Averages(std::span<const double> inputs, std::size_t entries)
{
    std::vector<double> result(entries);
    for (std::size_t k = 0; k < entries; ++k) {
        double sum = 0;
        for (std::size_t i = k * kPerEntry; i < std::min((k + 1) * kPerEntry, inputs.size()); ++i)
            sum += inputs[i];
        result[k] = AverageOf(sum);
    }
    return result;
}

// The minute series of the records as held. Whole values are summed as
// integers: every partial sum of 60 of them is a whole number far below 2^53,
// which a double holds exactly, so the integer sum is the very double that
// adding them one by one as doubles gives, only sooner.
std::vector<double> MinuteAverages(const RecordValues& records, std::size_t entries)
{
    constexpr std::size_t group = kPerEntry;
    std::vector<double> result;
    result.reserve(entries);
    if (records.size() < group) {
        double sum = 0;
        for (const double value : records)
            sum += value;
        result.push_back(AverageOf(sum));
        return result;
    }
    // A block holds whole groups of 60, so none straddles two blocks.
    static_assert(RecordValues::kBlockSize % group == 0);
    records.ForEachBlock([&](auto block) {
        using Held = typename decltype(block)::value_type;
        for (std::size_t first = 0; first + group <= block.size(); first += group) {
            if constexpr (std::is_integral_v<Held>) {
                // 60 16-bit values stay below 2^32: a narrow sum the
                // processor adds many at a time.
                using Sum = std::conditional_t<sizeof(Held) == 2, std::uint32_t, std::uint64_t>;
                Sum sum = 0;
                for (std::size_t i = first; i < first + group; ++i)
                    sum += block[i];
                result.push_back(AverageOf(double(sum)));
            } else {
                double sum = 0;
                for (std::size_t i = first; i < first + group; ++i)
                    sum += block[i];
                result.push_back(AverageOf(sum));
            }
        }
    });
    return result;
}

// The header rounded half to even; 0, which names no time mode, when it
// does not fit the 16 bits the time mode is kept in.
std::int16_t TimeModeOfHeader(double header)
{
    const double rounded = RoundHalfEven(header, 0);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int16_t>::min()
        || rounded > std::numeric_limits<std::int16_t>::max())
        return 0;
    return std::int16_t(rounded);
}

ViewerData::PreparedLoad FailedLoad(ViewerData::LoadFailure why)
{
    ViewerData::PreparedLoad prepared;
    prepared.failure = why;
    return prepared;
}

QString EntryText(double value)
{
    // 15 significant digits, as the file holds them; minute and hour entries
    // are rounded to 3 decimals already and come out with at most those.
    return QString::fromStdString(SignificantText(value, 15, SignificantRounding::AtDecimals));
}

} // namespace

std::span<const ViewerData::ScaleRow> ViewerData::Scales()
{
    return kScales;
}

const ViewerData::ScaleRow& ViewerData::RowOf(Scale scale)
{
    for (const ScaleRow& row : kScales)
        if (row.scale == scale)
            return row;
    return kScales[1]; // only a number cast into a Scale gets here: 1X, as the window starts
}

ViewerData::LoadOutcome ViewerData::LoadDataFile()
{
    return Take(Prepare(m_dataFile, m_hooks, nullptr));
}

std::int64_t ViewerData::MemoryToLoad(std::int64_t fileBytes)
{
    // Every field takes a byte at least (its delimiter), so a record takes
    // two. One double a record, in whole blocks; a widening holds one block
    // twice. The averages take a double per 60 records and per 3600.
    constexpr std::int64_t block = std::int64_t(RecordValues::kBlockSize) * std::int64_t(sizeof(double));
    const std::int64_t records = std::max<std::int64_t>(fileBytes, 0) / 2 + 1;
    const std::int64_t blocks = records / std::int64_t(RecordValues::kBlockSize) + 2;
    const std::int64_t averages = records / kPerEntry + records / (kPerEntry * kPerEntry) + 2;
    return blocks * block + averages * std::int64_t(sizeof(double));
}

std::int64_t ViewerData::FreeMemory()
{
#if defined(Q_OS_LINUX)
    // MemAvailable: what can be had without swapping, page cache included.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
            if (!line.startsWith("MemAvailable:"))
                continue;
            bool ok = false;
            const std::int64_t kilobytes =
                line.mid(int(sizeof "MemAvailable:") - 1).trimmed().split(' ').value(0).toLongLong(&ok);
            if (ok && kilobytes >= 0)
                return kilobytes * 1024;
        }
    }
#endif
    // Nothing to ask: an allocation that fails still fails the load cleanly.
    return std::int64_t(64) << 30;
}

ViewerData::PreparedLoad ViewerData::Prepare(const QString& path, const LoadHooks& hooks, LoadProgress* progress)
{
    PreparedLoad prepared;
    // Refused before anything is read: on a machine that hands out memory
    // it does not have, running out is not an exception but the end of
    // the program.
    prepared.bytesNeeded = MemoryToLoad(QFileInfo(path).size());
    prepared.bytesFree = hooks.freeMemory ? hooks.freeMemory() : FreeMemory();
    if (prepared.bytesNeeded > prepared.bytesFree) {
        prepared.failure = LoadFailure::NotEnoughMemory;
        return prepared;
    }

    PlotReadControl control;
    if (progress) {
        control.cancel = &progress->cancel;
        control.progress = [progress, &hooks](std::int64_t read, std::int64_t size) {
            progress->bytesTotal.store(size, std::memory_order_relaxed);
            progress->bytesRead.store(read, std::memory_order_relaxed);
            if (hooks.afterBlock)
                hooks.afterBlock();
        };
    } else if (hooks.afterBlock) {
        control.progress = [&hooks](std::int64_t, std::int64_t) { hooks.afterBlock(); };
    }
    PlotRead read = ReadPlotFile(path, control);
    switch (read.failure) {
    case PlotReadFailure::None:
        break;
    case PlotReadFailure::Unreadable:
        prepared.failure = LoadFailure::Unreadable;
        return prepared;
    case PlotReadFailure::Cancelled:
        prepared.failure = LoadFailure::Cancelled;
        return prepared;
    case PlotReadFailure::OutOfMemory:
        prepared.failure = LoadFailure::NotEnoughMemory;
        prepared.bytesNeeded = 0; // no estimate was wrong: an allocation failed
        return prepared;
    }
    if (read.data->recordCount > std::numeric_limits<std::int32_t>::max())
        return prepared;

    // The values are taken over, not copied: a year of seconds is 63 MB.
    prepared.values = std::move(read.data->values);
    prepared.header = read.data->header;
    // A file whose last line holds only a value ends in the reading pass
    // after that value, which counts like any other; a file cut shorter while
    // it was read holds as many records as were read. Either way the series
    // below are built from the records now held, never left from an earlier
    // file.
    prepared.count = std::int32_t(prepared.values.size());
    if (prepared.count > 0) {
        prepared.minutes = std::max(prepared.count / kPerEntry, 1);
        prepared.hours = prepared.minutes / kPerEntry;
        try {
            prepared.minutePoints = MinuteAverages(prepared.values, std::size_t(prepared.minutes));
            prepared.hourPoints = Averages(prepared.minutePoints, std::size_t(prepared.hours));
        } catch (const std::bad_alloc&) {
            return FailedLoad(LoadFailure::NotEnoughMemory);
        } catch (const std::length_error&) {
            return FailedLoad(LoadFailure::NotEnoughMemory);
        }
    }
    prepared.times = ReadTimeline(JournalPath(path), TimeModeOfHeader(prepared.header), prepared.count);
    // The averages of a year take a moment: a Cancel pressed meanwhile
    // still counts.
    if (progress && progress->cancel.load())
        return FailedLoad(LoadFailure::Cancelled);
    prepared.failure = LoadFailure::None;
    return prepared;
}

ViewerData::LoadOutcome ViewerData::Take(PreparedLoad&& prepared)
{
    LoadOutcome outcome;
    outcome.failure = prepared.failure;
    if (prepared.failure == LoadFailure::NotEnoughMemory) {
        const auto megabytes = [](std::int64_t bytes) { return IntegerText((bytes + (1 << 20) - 1) >> 20); };
        outcome.note = prepared.bytesNeeded > 0
            ? QStringLiteral("Not enough memory to load this recording (needs about %1 MB, %2 MB free)")
                  .arg(megabytes(prepared.bytesNeeded), IntegerText(prepared.bytesFree >> 20))
            : QStringLiteral("Not enough memory to load this recording");
    }
    if (prepared.failure != LoadFailure::None)
        return outcome;

    outcome.read = true;
    if (prepared.count == 0) {
        // No records: the titles and the series of the last load stay.
        m_numPoints = 0;
        m_recordPoints.clear();
        m_times = {};
        SetPosition(m_position);
        return outcome;
    }

    m_numPoints = prepared.count;
    m_recordPoints = std::move(prepared.values);
    m_fileTimeMode = TimeModeOfHeader(prepared.header);
    m_times = std::move(prepared.times);
    if (const auto mode = TimeModeByNumber(m_fileTimeMode))
        outcome.valueAxisTitle = QLatin1String(mode->countAxisTitle);
    m_numMinutes = prepared.minutes;
    m_minutePoints = std::move(prepared.minutePoints);
    m_numHours = prepared.hours;
    m_hourPoints = std::move(prepared.hourPoints);
    SetPosition(m_position);
    return outcome;
}

std::vector<ViewerData::Scale> ViewerData::ScalesAfterLoad() const
{
    std::vector<Scale> scales{Scale::X1};
    if (m_numPoints > k60XAbove)
        scales.push_back(Scale::X60);
    if (m_numPoints > k3600XAbove)
        scales.push_back(Scale::X3600);
    return scales;
}

ViewerData::ScaleSetup ViewerData::SetUpScale(Scale scale)
{
    m_scale = scale;
    m_position = 0;
    const ScaleRow& row = RowOf(scale);
    ScaleSetup setup;
    setup.pageSize = row.pageSize;
    setup.categoryTitle = QLatin1String(row.categoryTitle);
    setup.sliderMaximum = SliderMaximum();
    setup.total = Total();
    return setup;
}

std::int32_t ViewerData::Total() const
{
    return std::int32_t(SeriesOf(RowOf(m_scale).series).size());
}

std::int32_t ViewerData::SliderMaximum() const
{
    const std::int32_t total = Total();
    const std::int32_t page = PageSize();
    // At a count equal to the page the record scales stop at 0 while the
    // averaged ones stop at the count: the slider can then still be moved
    // through a single minute or hour page.
    if (RowOf(m_scale).series == Series::Records)
        return total < page ? total : total - page;
    return total > page ? total - page : total;
}

ViewerData::SeriesView ViewerData::SeriesOf(Series series) const
{
    switch (series) {
    case Series::Records:
        return {&m_recordPoints, {}};
    case Series::Minutes:
        return {nullptr, m_minutePoints};
    case Series::Hours:
        return {nullptr, m_hourPoints};
    }
    return {};
}

std::optional<ViewerData::Page> ViewerData::PageAt(std::int32_t position) const
{
    if (m_numPoints == 0)
        return std::nullopt;
    const std::int32_t maximum = SliderMaximum();
    const std::int32_t start = std::clamp(position, 0, std::max(maximum, 0));
    const std::int32_t total = Total();
    const std::int16_t pageSize = PageSize();

    Page page;
    page.first = start;
    if (total == 0)
        page.span = QStringLiteral("0");
    else if (total > pageSize)
        page.span = IntegerText(start) + QLatin1Char('-') + IntegerText(std::int64_t(start) + pageSize);
    else
        page.span = IntegerText(start) + QLatin1Char('-') + IntegerText(maximum);

    const SeriesView series = SeriesOf(RowOf(m_scale).series);
    const auto count = std::int64_t(series.size());
    const std::int64_t rows = std::min<std::int64_t>(count, pageSize);
    for (std::int64_t r = 0; r < rows && start + r < count; ++r)
        page.rows.push_back(EntryText(series[std::size_t(start + r)]));
    return page;
}

bool ViewerData::SetPosition(std::int32_t position)
{
    const std::int32_t held = std::clamp(position, 0, std::max(SliderMaximum(), 0));
    if (held == m_position)
        return false;
    m_position = held;
    return true;
}

bool ViewerData::ShowEntry(std::int32_t entry)
{
    const std::int32_t shown = std::min<std::int32_t>(PageSize(), std::max(Total() - m_position, 0));
    if (entry >= m_position && entry < m_position + shown)
        return false;
    return SetPosition(std::int32_t(std::max<std::int64_t>(std::int64_t(entry) - PageSize() / 2, 0)));
}

std::int32_t ViewerData::PreviousPosition(std::int32_t position) const
{
    // In 64 bits, as Next steps: ten back from the lowest 32-bit position
    // would overflow.
    return std::int32_t(std::max<std::int64_t>(std::int64_t(position) - kStep, 0));
}

std::int32_t ViewerData::NextPosition(std::int32_t position) const
{
    // Only a series longer than a page pages forward: a short one would
    // otherwise step its few entries off the top of the chart.
    if (Total() <= PageSize())
        return position;
    return std::int32_t(std::min<std::int64_t>(std::int64_t(position) + kStep, SliderMaximum()));
}

std::int32_t ViewerData::LastPosition(std::int32_t position) const
{
    if (Total() <= PageSize())
        return position;
    return SliderMaximum();
}

} // namespace halvik
