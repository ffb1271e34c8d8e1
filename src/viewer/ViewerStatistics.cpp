/*
 * Gathers figures over what the viewer shows, either the current page or the whole recording at
 * the current scale, and turns them into one line of text. PageStatistics and RecordingStatistics
 * pick the series the scale names (records, minute or hour averages), feed each value to an
 * Accumulator and read back a SeriesStatistics. StatisticsText formats that result. ViewerDose
 * turns each value into a dose rate and gives the unit and decimals for it. RecordsPerEntry lets
 * counts of an averaged series be spoken of in records.
 */
#include "ViewerStatistics.h"

#include "acquisition/DoseRate.h"
#include "common/NumberText.h"
#include "common/TimeMode.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace halvik {

namespace {

// Sums in one pass. The spread is kept as Welford's running sum of squared
// deviations, which stays exact enough where a sum of squares of a year of
// values would cancel; a run of equal values (one bin of the 16-bit table)
// enters at once.
class Accumulator {
public:
    // The dose is held by reference, so it must outlive the accumulator.
    Accumulator(const ViewerDose& dose, std::int32_t recordsPerEntry)
        : m_dose(dose)
        , m_recordsPerEntry(recordsPerEntry)
    {
    }

    void Add(double value, std::int64_t times = 1) { Add(value, m_dose.Of(value), times); }

    // A weighted Welford step: `times` equal values merge as one block. Example: one point of 2,
    // then 4 three times gives before 1, now 4, delta 2, mean 2 + 2·3/4 = 3.5, squares 4·1·3/4 =
    // 3, as 2,4,4,4 give.
    void Add(double value, std::optional<double> dose, std::int64_t times)
    {
        // An empty table bin or a non-positive count adds nothing, so it never divides by a zero
        // `now`.
        if (times <= 0)
            return;
        const auto before = double(m_points);
        m_points += times;
        const auto now = double(m_points);
        const double delta = value - m_mean;
        m_mean += delta * double(times) / now;
        m_squares += delta * delta * before * double(times) / now;
        // The mean reported comes from this long double sum; m_mean only drives the squared
        // deviations.
        m_sum += static_cast<long double>(value) * times;
        m_minimum = std::min(m_minimum, value);
        m_maximum = std::max(m_maximum, value);
        // A single value without a dose leaves the whole set without a mean dose.
        if (dose)
            m_doseSum += static_cast<long double>(*dose) * times;
        else
            m_doseMissing = true;
    }

    [[nodiscard]] SeriesStatistics Result() const
    {
        SeriesStatistics s;
        s.points = m_points;
        s.recordsPerEntry = m_recordsPerEntry;
        // With no points, only the counts are filled in and every figure keeps its default.
        if (m_points == 0)
            return s;
        s.mean = double(m_sum / m_points);
        s.minimum = m_minimum;
        s.maximum = m_maximum;
        // A sample deviation over n − 1 needs two points. The max with 0 keeps a rounding residue
        // from going negative.
        if (m_points > 1)
            s.standardDeviation = std::sqrt(std::max(m_squares, 0.0) / double(m_points - 1));
        // Averages become counts again: an hour series summing to 10 gives 10 × 3600 = 36000
        // counts.
        s.totalCounts = double(m_sum * m_recordsPerEntry);
        // Counting uncertainty is the root of the total. For 10000 counts over 100 records, root
        // 100 gives ±1 on the mean and ±1 %.
        if (s.totalCounts > 0 && std::isfinite(s.totalCounts)) {
            const double root = std::sqrt(s.totalCounts);
            s.meanUncertainty = root / (double(m_points) * m_recordsPerEntry);
            s.meanUncertaintyPercent = 100.0 / root;
        }
        if (!m_doseMissing)
            s.meanDose = double(m_doseSum / m_points);
        return s;
    }

private:
    const ViewerDose& m_dose;
    std::int32_t m_recordsPerEntry = 1;
    std::int64_t m_points = 0;
    double m_mean = 0;
    double m_squares = 0;
    long double m_sum = 0;
    double m_minimum = std::numeric_limits<double>::infinity();
    double m_maximum = -std::numeric_limits<double>::infinity();
    long double m_doseSum = 0;
    bool m_doseMissing = false;
};

// The records of a year of seconds are counted into a table by value; the
// figures then come from the table, each distinct value once.
void AddRecords(Accumulator& sums, const RecordValues& records, const ViewerDose& dose)
{
    // Only values held as 16 bits go through the table; any other width adds value by value.
    if (records.Held() != RecordValues::Width::U16) {
        for (const double value : records)
            sums.Add(value);
        return;
    }
    // One bin per 16-bit value. The block callback is instantiated for every width but counts only
    // 16-bit blocks.
    std::vector<std::uint32_t> table(65536, 0);
    records.ForEachBlock([&](auto block) {
        using Held = typename decltype(block)::value_type;
        if constexpr (std::is_same_v<Held, std::uint16_t>) {
            for (const std::uint16_t value : block)
                ++table[value];
        }
    });
    // Bins are added in rising value, each once with its count, which leaves minimum and maximum
    // as a pass over the records would.
    for (std::size_t value = 0; value < table.size(); ++value) {
        if (table[value] != 0)
            sums.Add(double(value), dose.Of(double(value)), table[value]);
    }
}

// Decimals that show `value` to `digits` significant digits, within 0..9.
int DecimalsFor(double value, int digits)
{
    // Zero, negative, NaN and infinite values take no decimals. Example: 0.034 to one digit has
    // floor(log10) −2, so 1 − 1 + 2 = 2 decimals.
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    return std::clamp(digits - 1 - int(std::floor(std::log10(value))), 0, 9);
}

} // namespace

// Records fall through to 1 record per entry.
std::int32_t RecordsPerEntry(ViewerData::Series series)
{
    switch (series) {
    case ViewerData::Series::Records:
        break;
    case ViewerData::Series::Minutes:
        return 60;
    case ViewerData::Series::Hours:
        return 3600;
    }
    return 1;
}

// A period length of zero or less counts as 1. The dose of a single count is worked out once for
// the fractional values below.
ViewerDose::ViewerDose(std::int32_t periodLength, QString unitSystem)
    : m_periodLength(periodLength > 0 ? periodLength : 1)
    , m_unitSystem(std::move(unitSystem))
    , m_perCount(DoseOfPoint(1, m_periodLength, m_unitSystem))
{
}

ViewerDose ViewerDose::Of(const ViewerData& data, const QString& unitSystem)
{
    // A recording whose time mode is unknown is taken as one-second periods.
    const std::optional<TimeMode> mode = TimeModeByNumber(data.FileTimeMode());
    return ViewerDose(mode ? mode->periodLength : 1, unitSystem);
}

QString ViewerDose::Unit() const
{
    return DoseUnitCaption(DoseMultiplierFor(m_periodLength) == 1, m_unitSystem);
}

int ViewerDose::Decimals() const
{
    return DoseScaleDecimals(m_periodLength, DoseScaleEvent::SettingsOrMode);
}

std::optional<double> ViewerDose::Of(double value) const
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Fractional values up to 289 scale linearly, so 2.5 gives 2.5 × the dose of one count. Whole
    // values and larger ones are rounded and go through the integer rule, so 300.4 goes as 300.
    const double whole = std::nearbyint(value); // half to even, as the rounding mode stands
    if (whole != value && value <= 289) {
        if (!m_perCount)
            return std::nullopt;
        return value * *m_perCount;
    }
    // Within what a 64-bit count holds; the integer rule's own 64-bit steps
    // say when it has no answer.
    if (std::fabs(whole) >= 9.2e18)
        return std::nullopt;
    return DoseOfPoint(std::int64_t(whole), m_periodLength, m_unitSystem);
}

std::optional<SeriesStatistics> PageStatistics(const ViewerData& data, const ViewerDose& dose)
{
    // The figures cover exactly the entries on the page at the current position, from `first` for
    // as many rows as the page has.
    const std::optional<ViewerData::Page> page = data.PageAt(data.Position());
    if (!page)
        return std::nullopt;
    const ViewerData::Series series = ViewerData::RowOf(data.ScaleMode()).series;
    Accumulator sums(dose, RecordsPerEntry(series));
    const auto first = std::size_t(page->first);
    const std::size_t count = page->rows.size();
    switch (series) {
    case ViewerData::Series::Records:
        for (std::size_t i = first; i < first + count; ++i)
            sums.Add(data.RecordPoints()[i]);
        break;
    case ViewerData::Series::Minutes:
        for (const double value : data.MinutePoints().subspan(first, count))
            sums.Add(value);
        break;
    case ViewerData::Series::Hours:
        for (const double value : data.HourPoints().subspan(first, count))
            sums.Add(value);
        break;
    }
    return sums.Result();
}

// The whole record series goes through the value table, and the averages go value by value.
std::optional<SeriesStatistics> RecordingStatistics(const ViewerData& data, const ViewerDose& dose)
{
    // As for a page: no records, nothing to say (the averages of an earlier
    // recording may still be held, but nothing shows them).
    if (data.NumPoints() == 0)
        return std::nullopt;
    const ViewerData::Series series = ViewerData::RowOf(data.ScaleMode()).series;
    Accumulator sums(dose, RecordsPerEntry(series));
    switch (series) {
    case ViewerData::Series::Records:
        AddRecords(sums, data.RecordPoints(), dose);
        break;
    case ViewerData::Series::Minutes:
        for (const double value : data.MinutePoints())
            sums.Add(value);
        break;
    case ViewerData::Series::Hours:
        for (const double value : data.HourPoints())
            sums.Add(value);
        break;
    }
    return sums.Result();
}

QString StatisticsText(const std::optional<SeriesStatistics>& statistics, const ViewerDose& dose,
                       const QString& period)
{
    // A missing result and an empty one read differently: "no records" against "no points".
    if (!statistics)
        return QStringLiteral("no records");
    if (statistics->points == 0)
        return QStringLiteral("no points");
    const SeriesStatistics& s = *statistics;
    QStringList parts;
    parts << IntegerText(s.points) + (s.points == 1 ? QStringLiteral(" point") : QStringLiteral(" points"));

    QString mean = QStringLiteral("mean ");
    if (s.meanUncertainty && s.meanUncertaintyPercent) {
        // The uncertainty to one significant digit, the mean to the same place.
        const int decimals = DecimalsFor(*s.meanUncertainty, 1);
        mean += NumberText(s.mean, decimals) + QStringLiteral(" ± ") + NumberText(*s.meanUncertainty, decimals);
        mean += QStringLiteral(" counts per ") + period;
        const int percentDecimals = DecimalsFor(*s.meanUncertaintyPercent, 2);
        mean += QStringLiteral(" (±") + NumberText(*s.meanUncertaintyPercent, percentDecimals) + QStringLiteral(" %)");
    } else {
        // Without a counting uncertainty (no positive, finite total), the mean shows to 3
        // decimals.
        mean += NumberText(s.mean, 3) + QStringLiteral(" counts per ") + period + QStringLiteral(" (no counts)");
    }
    parts << mean;
    if (s.standardDeviation)
        parts << QStringLiteral("standard deviation ")
                     + NumberText(*s.standardDeviation, DecimalsFor(*s.standardDeviation, 2));
    parts << QStringLiteral("minimum ") + NumberText(s.minimum, 3);
    parts << QStringLiteral("maximum ") + NumberText(s.maximum, 3);
    parts << NumberText(s.totalCounts, 0) + QStringLiteral(" counts");
    if (s.meanDose)
        parts << QStringLiteral("mean dose rate ") + NumberText(*s.meanDose, dose.Decimals()) + QLatin1Char(' ')
                     + dose.Unit();
    return parts.join(QStringLiteral(", "));
}

QString PeriodName(const ViewerData& data)
{
    const std::optional<TimeMode> mode = TimeModeByNumber(data.FileTimeMode());
    // A recording without a known time mode reads per "second".
    return mode ? QString::fromLatin1(mode->name).toLower() : QStringLiteral("second");
}

} // namespace halvik
