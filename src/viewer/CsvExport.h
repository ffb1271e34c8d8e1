#pragma once

#include "common/Outcome.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerStatistics.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class QIODevice;

namespace halvik {

// The series at the scale in force as comma-separated values, one row per
// entry, after a header line:
//
//     index,start_s,counts,dose_mR_per_hr,time_utc
//     0,0,37,1.924,2026-12-13T08:40:02.000Z
//     1,1,1,0.052,2026-12-13T08:40:03.000Z
//
// index counts the entries from 0; start_s is where the entry's period
// starts, in seconds from the recording's start (index times the seconds an
// entry covers: its records times the period of the time mode), gaps in the
// recording not counted; counts is the entry as the chart shows it (a
// record's counts, or the average of a minute or an hour, up to 3 decimals);
// dose is the entry's dose rate by the live monitor's rule, in the unit the
// header names; time_utc is when the entry's first record began, as its
// journal says, empty where the journal does not say. Numbers are plain
// decimals with "." whatever the locale; lines end in CR LF.
//
// time_utc comes last, and only for a recording with a journal: a recording
// from before journals exports exactly as it always has, and a reader that
// takes the columns by position finds the first four where they were.
[[nodiscard]] QByteArray CsvHeader(const ViewerDose& dose, bool withTimes = false);

// Whether the export of `data` has the time_utc column: the recording has a
// journal, even one that times no record (the column is then empty).
[[nodiscard]] bool CsvHasTimes(const ViewerData& data);

// Rows the export writes: the entries of the series in force, none while no
// record is loaded.
[[nodiscard]] std::int64_t CsvRowCount(const ViewerData& data);

// Told after each part written, with the rows written so far and in all;
// answers false to stop the export.
using CsvProgress = std::function<bool(std::int64_t rowsWritten, std::int64_t rowsInAll)>;

struct [[nodiscard]] CsvExportResult {
    Outcome outcome = Outcome::Done();
    bool cancelled = false;
};

// Writes the file durably, streaming the rows a part at a time (a year of
// seconds is never one string): `path` is whole when it succeeds, and left as
// it was when the write fails or is cancelled. A failure names its reason.
// The data must not change while the export runs.
[[nodiscard]] CsvExportResult ExportCsv(const ViewerData& data, const ViewerDose& dose, const QString& path,
                                        const CsvProgress& progress = {});

// The same rows written to `out` (standard output, a socket, a buffer) a
// block at a time as they are made. `out` must be open for writing; it is
// left open and not flushed. What was written before a failure stays written.
[[nodiscard]] CsvExportResult WriteCsv(const ViewerData& data, const ViewerDose& dose, QIODevice& out,
                                       const CsvProgress& progress = {});

} // namespace halvik
