#pragma once

#include "common/Outcome.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerStatistics.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace halvik {

// The series at the scale in force as comma-separated values, one row per
// entry, after a header line:
//
//     index,start_s,counts,dose_mR_per_hr
//     0,0,37,1.924
//     1,1,1,0.052
//
// index counts the entries from 0; start_s is where the entry's period
// starts, in seconds from the recording's start (index times the seconds an
// entry covers: its records times the period of the time mode); counts is the
// entry as the chart shows it (a record's counts, or the average of a minute
// or an hour, up to 3 decimals); the last column is the entry's dose rate by
// the live monitor's rule, in the unit the header names. Numbers are plain
// decimals with "." whatever the locale; lines end in CR LF.
[[nodiscard]] QByteArray CsvHeader(const ViewerDose& dose);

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

} // namespace halvik
