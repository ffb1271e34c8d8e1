#pragma once

#include "RecordValues.h"
#include "common/Outcome.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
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
    RecordValues values;          // the N values in file order
    // The file ended before the dose of the last record: its last line holds
    // only a value, and N was rounded up to take it in (values holds all N).
    bool endedEarly = false;
};

// Takes the fields (F) of the file, N = (F - 1) / 2 rounded half to even, the
// header and N values, dropping the doses; header is 0 when N is 0. It is
// what counting the fields and then reading N records gives, in one pass over
// the file: every record's value is kept as it comes, and the lone value of
// a last line is dropped again when N rounds down. nullopt when the file
// cannot be opened or read, or when its values cannot be held in memory.
//
// Only a regular file (or a link to one) is read. A FIFO, a device, a socket
// or a folder is refused without being opened for reading: a FIFO would wait
// for a writer, /dev/zero never ends, and opening some devices does
// something of its own (a serial port drops its modem lines).
[[nodiscard]] std::optional<PlotData> ReadPlotFile(const QString& path);

// One record with its dose, as written.
struct PlotRecord {
    double value = 0;
    double dose = 0;
};

// Records `first` (1-based) to the end of a plot file the program wrote
// itself, a line each, at most `maxCount` of them, with their doses; the
// ones before `first` are only counted past. nullopt when the file cannot be
// read (a regular file only, as ReadPlotFile).
[[nodiscard]] std::optional<std::vector<PlotRecord>> ReadPlotRecordsFrom(const QString& path, std::int64_t first,
                                                                          std::int64_t maxCount);

// What a reading on another thread shares with whoever waits for it. Both are
// looked at once per block read (a quarter of a megabyte), never per field.
struct PlotReadControl {
    // Set by the waiting side: the reading stops at the next block.
    const std::atomic<bool>* cancel = nullptr;
    // Told the bytes read so far and the file's size after every block.
    std::function<void(std::int64_t read, std::int64_t size)> progress;
};

enum class PlotReadFailure : std::uint8_t { None, Unreadable, Cancelled, OutOfMemory };

struct PlotRead {
    std::optional<PlotData> data; // nullopt exactly when failure is not None
    PlotReadFailure failure = PlotReadFailure::None;
};

// ReadPlotFile, stoppable and watched, saying why it read nothing.
[[nodiscard]] PlotRead ReadPlotFile(const QString& path, const PlotReadControl& control);

} // namespace halvik
