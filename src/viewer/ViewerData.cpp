#include "ViewerData.h"

#include "common/NumberText.h"
#include "common/TimeMode.h"
#include "plotfile/PlotFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace halvik {

namespace {

constexpr std::array<ViewerData::Scale, 4> kScales{{
    {ViewerData::kHalfX, 30, ".5 X", ".5X Compression"},
    {ViewerData::k1X, 60, "1 X", "1X Standard"},
    {ViewerData::k60X, 60, "60 X", "60X Compression"},
    {ViewerData::k3600X, 24, "3600 X", "3600X Compression"},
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
std::vector<double> Averages(std::span<const double> inputs, std::size_t entries)
{
    std::vector<double> result(entries);
    for (std::size_t k = 0; k < entries; ++k) {
        double sum = 0;
        for (std::size_t i = k * kPerEntry; i < std::min((k + 1) * kPerEntry, inputs.size()); ++i)
            sum += inputs[i];
        result[k] = RoundHalfEven(sum / kPerEntry, kEntryDecimals);
    }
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

QString EntryText(double value)
{
    // 15 significant digits, as the file holds them; minute and hour entries
    // are rounded to 3 decimals already and come out with at most those.
    if (value == 0 || !std::isfinite(value))
        return NumberText(value, 0);
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    return NumberText(value, std::clamp(14 - magnitude, 0, 400));
}

} // namespace

std::span<const ViewerData::Scale> ViewerData::Scales()
{
    return kScales;
}

std::optional<ViewerData::Scale> ViewerData::ScaleByMode(std::int16_t scaleMode)
{
    for (const Scale& scale : kScales)
        if (scale.scaleMode == scaleMode)
            return scale;
    return std::nullopt;
}

ViewerData::LoadOutcome ViewerData::LoadDataFile()
{
    std::optional<PlotData> data = ReadPlotFile(m_dataFile);
    if (!data || data->recordCount > std::numeric_limits<std::int32_t>::max())
        return {};

    LoadOutcome outcome;
    outcome.read = true;
    // The values are taken over, not copied: a year of seconds is 250 MB.
    std::vector<double> values = std::move(data->values);
    // A file whose last line holds only a value ends in the reading pass
    // after that value, which counts like any other; a file cut shorter while
    // it was read holds as many records as were read. Either way the series
    // below are built from the records now held, never left from an earlier
    // file.
    const auto count = std::int32_t(values.size());
    if (count == 0) {
        // No records: the titles and the series of the last load stay.
        m_numPoints = 0;
        std::vector<double>().swap(m_recordPoints);
        return outcome;
    }

    const std::int32_t minutes = std::max(count / kPerEntry, 1);
    const std::int32_t hours = minutes / kPerEntry;
    std::vector<double> minutePoints;
    std::vector<double> hourPoints;
    try {
        minutePoints = Averages(values, std::size_t(minutes));
        hourPoints = Averages(minutePoints, std::size_t(hours));
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        return {};
    }

    m_numPoints = count;
    m_recordPoints = std::move(values);
    m_fileTimeMode = TimeModeOfHeader(data->header);
    if (const auto mode = TimeModeByNumber(m_fileTimeMode))
        outcome.valueAxisTitle = QLatin1String(mode->countAxisTitle);
    m_numMinutes = minutes;
    m_minutePoints = std::move(minutePoints);
    m_numHours = hours;
    m_hourPoints = std::move(hourPoints);
    return outcome;
}

std::vector<std::int16_t> ViewerData::ScalesAfterLoad() const
{
    std::vector<std::int16_t> scales{k1X};
    if (m_numPoints > k60XAbove)
        scales.push_back(k60X);
    if (m_numPoints > k3600XAbove)
        scales.push_back(k3600X);
    return scales;
}

std::optional<ViewerData::ScaleSetup> ViewerData::SetUpScale(std::int16_t scaleMode)
{
    const auto scale = ScaleByMode(scaleMode);
    if (!scale)
        return std::nullopt;
    m_pageSize = scale->pageSize;
    m_scaleMode = scale->scaleMode;
    ScaleSetup setup;
    setup.pageSize = scale->pageSize;
    setup.categoryTitle = QLatin1String(scale->categoryTitle);
    setup.sliderMaximum = SliderMaximum();
    setup.total = Total();
    return setup;
}

std::int32_t ViewerData::Total() const
{
    switch (m_scaleMode) {
    case kHalfX:
    case k1X:
        return m_numPoints;
    case k60X:
        return m_numMinutes;
    case k3600X:
        return m_numHours;
    default:
        return 0;
    }
}

std::int32_t ViewerData::SliderMaximum() const
{
    const std::int32_t total = Total();
    // At a count equal to the page the record scales stop at 0 while the
    // compressed ones stop at the count: the slider can then still be moved
    // through a single minute or hour page.
    switch (m_scaleMode) {
    case kHalfX:
    case k1X:
        return total < m_pageSize ? total : total - m_pageSize;
    case k60X:
    case k3600X:
        return total > m_pageSize ? total - m_pageSize : total;
    default:
        return 0;
    }
}

std::span<const double> ViewerData::Series() const
{
    switch (m_scaleMode) {
    case kHalfX:
    case k1X:
        return m_recordPoints;
    case k60X:
        return m_minutePoints;
    case k3600X:
        return m_hourPoints;
    default:
        return {};
    }
}

std::optional<ViewerData::Page> ViewerData::PageAt(std::int32_t position) const
{
    if (m_numPoints == 0)
        return std::nullopt;
    const std::int32_t maximum = SliderMaximum();
    const std::int32_t start = std::clamp(position, 0, std::max(maximum, 0));
    const std::int32_t total = Total();

    Page page;
    page.first = start;
    if (total == 0)
        page.span = QStringLiteral("0");
    else if (total > m_pageSize)
        page.span = IntegerText(start) + QLatin1Char('-') + IntegerText(std::int64_t(start) + m_pageSize);
    else
        page.span = IntegerText(start) + QLatin1Char('-') + IntegerText(maximum);

    const std::span<const double> series = Series();
    const auto count = std::int64_t(series.size());
    const std::int64_t rows = std::min<std::int64_t>(count, m_pageSize);
    for (std::int64_t r = 0; r < rows && start + r < count; ++r)
        page.rows.push_back(EntryText(series[std::size_t(start + r)]));
    return page;
}

std::int32_t ViewerData::PreviousPosition(std::int32_t position) const
{
    return std::max(position - kStep, 0);
}

std::int32_t ViewerData::NextPosition(std::int32_t position) const
{
    // Only a series longer than a page pages forward: a short one would
    // otherwise step its few entries off the top of the chart.
    if (Total() <= m_pageSize)
        return position;
    return std::int32_t(std::min<std::int64_t>(std::int64_t(position) + kStep, SliderMaximum()));
}

std::int32_t ViewerData::LastPosition(std::int32_t position) const
{
    if (Total() <= m_pageSize)
        return position;
    return SliderMaximum();
}

} // namespace halvik
