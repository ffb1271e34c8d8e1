#pragma once

#include "viewer/ViewerData.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace halvik {

// How the viewer turns an entry of its series into a dose rate: the live
// monitor's rule for one completed period of the recording's time mode, in
// the unit system of the settings file. A recording whose header names no
// time mode is taken as a Second recording, as the viewer's axis titles are
// before any load.
class ViewerDose {
public:
    ViewerDose() = default;
    ViewerDose(std::int32_t periodLength, QString unitSystem);
    // The recording's time mode as the data holds it.
    [[nodiscard]] static ViewerDose Of(const ViewerData& data, const QString& unitSystem);

    [[nodiscard]] std::int32_t PeriodLength() const { return m_periodLength; }
    // "mR/hr", "uR/hr", "mSv/hr" or "uSv/hr".
    [[nodiscard]] QString Unit() const;
    // Decimals a dose is written with: 3, as the live monitor shows it, and 5
    // in the Day mode, whose doses are tiny.
    [[nodiscard]] int Decimals() const;

    // The dose rate of an entry holding `value` counts per period. A whole
    // value is the live monitor's period total; an average of 60 or 3600
    // records (up to 3 decimals) takes the linear rule while it is at most
    // 289 and the integer rule at its nearest whole number above. nullopt
    // where the rule has no answer (a value beyond what 64 bits can count).
    [[nodiscard]] std::optional<double> Of(double value) const;

private:
    std::int32_t m_periodLength = 1;
    QString m_unitSystem;
    std::optional<double> m_perCount; // the linear rule's dose of one count
};

// Records behind one entry of a series: 1, 60 (a minute entry) or 3600.
[[nodiscard]] std::int32_t RecordsPerEntry(ViewerData::Series series);

// Figures of a run of entries of the series in force: a page, or the whole
// series at the current scale. Each entry stands for `recordsPerEntry`
// records (1 at .5X and 1X, 60 at 60X, 3600 at 3600X), each the counts of one
// period of the recording's time mode.
struct SeriesStatistics {
    std::int64_t points = 0;
    std::int32_t recordsPerEntry = 1;
    double mean = 0;    // of the entries: counts per period
    double minimum = 0;
    double maximum = 0;
    // The sample standard deviation of the entries (n - 1 under the root);
    // nullopt below two points.
    std::optional<double> standardDeviation;
    // The counts the entries stand for: their sum times recordsPerEntry.
    double totalCounts = 0;
    // The counting (Poisson) uncertainty of the mean: the square root of the
    // total counts, spread over the records behind the mean, in the mean's
    // unit; and the same as a percentage of the mean, 100 / sqrt(total).
    // nullopt when there are no counts to count (a total of 0 or less).
    std::optional<double> meanUncertainty;
    std::optional<double> meanUncertaintyPercent;
    // The mean of the entries' dose rates, in the unit of the dose rule;
    // nullopt when an entry has none.
    std::optional<double> meanDose;
};

// The page on show at the current scale and position: the entries its rows
// hold (none on an empty page). nullopt while no record is loaded (then the
// page shows nothing).
[[nodiscard]] std::optional<SeriesStatistics> PageStatistics(const ViewerData& data, const ViewerDose& dose);

// Every entry of the series at the current scale, in one pass over it (a
// year of 16-bit records is counted value by value into a table of 65536,
// so the dose rule runs once per distinct value). nullopt while no record is
// loaded.
[[nodiscard]] std::optional<SeriesStatistics> RecordingStatistics(const ViewerData& data, const ViewerDose& dose);

// The figures in words, as the viewer shows them and a screen reader reads
// them: "60 points, mean 20.4 ± 0.6 counts per second (±2.9 %), standard
// deviation 4.5, minimum 12, maximum 31, 1224 counts, mean dose rate 1.061
// mR/hr". The mean is given to the uncertainty's first significant digit.
// `period` names the recording's period ("second"). Without a record loaded
// the text is "no records"; with none at the scale in force, "no points".
[[nodiscard]] QString StatisticsText(const std::optional<SeriesStatistics>& statistics, const ViewerDose& dose,
                                     const QString& period);

// "second", "minute", "hour" or "day" for the recording's time mode.
[[nodiscard]] QString PeriodName(const ViewerData& data);

} // namespace halvik
