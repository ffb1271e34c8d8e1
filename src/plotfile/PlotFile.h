#pragma once

#include "common/Outcome.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace halvik {

// Creates or replaces the file with the header record alone (the time mode
// number and CR LF), as a durable replacement: a failed write leaves the
// earlier file as it was. The reason of a failure names the path and the
// cause ("No space left on the device" when the disk is full).
[[nodiscard]] Outcome WritePlotHeader(const QString& path, std::int16_t timeMode);

// Appends one record "value,dose" CR LF in a single write, creating the file
// (without a header) if it is missing, and has it on the disk before it
// answers Done. Fails as WritePlotHeader does; a record cut short is taken
// back off the file.
[[nodiscard]] Outcome AppendPlotRecord(const QString& path, double value, double dose);

struct PlotData {
    std::int64_t recordCount = 0; // N
    double header = 0;            // the time mode as read (round it for the mode)
    std::vector<double> values;   // the N values in file order (fewer when the file ends early)
    // The reading pass met the end of the file before it had read all N values
    // and doses. A file whose last line holds only a value gets here after that
    // value (values then holds all N); a file cut shorter between the two passes
    // gets here sooner. recordCount stays N either way.
    bool endedEarly = false;
};

// Counts the fields (F), takes N = (F - 1) / 2 rounded half to even, then reads
// the header and N values, dropping the doses. header is 0 when N is 0.
// nullopt when the file cannot be opened or read, or when N values cannot be
// held in memory.
[[nodiscard]] std::optional<PlotData> ReadPlotFile(const QString& path);

} // namespace halvik
