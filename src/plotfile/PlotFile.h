#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace halvik {

// Creates or truncates the file and writes the header record (the time mode
// number and CR LF). Returns the reason on failure.
[[nodiscard]] std::optional<QString> WritePlotHeader(const QString& path, std::int16_t timeMode);

// Appends one record "value,dose" CR LF in a single write, creating the file
// (without a header) if it is missing. Returns the reason on failure.
[[nodiscard]] std::optional<QString> AppendPlotRecord(const QString& path, double value, double dose);

struct PlotData {
    std::int64_t recordCount = 0; // N
    double header = 0;            // the time mode as read (round it for the mode)
    std::vector<double> values;   // the N values in file order (fewer when the file ends early)
};

// nullopt when the file cannot be opened.
[[nodiscard]] std::optional<PlotData> ReadPlotFile(const QString& path);

} // namespace halvik
