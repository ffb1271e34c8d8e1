#pragma once

#include "common/Outcome.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerStatistics.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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

// The entries the rows are made of and when each began: the viewer's series
// in force, or what else holds a recording's records (the logger's web page
// holds them once and makes its CSV from them, not from a second load).
class CsvEntries {
public:
    virtual ~CsvEntries() = default;
    [[nodiscard]] virtual std::int64_t Count() const = 0;
    // Records behind one entry: 1, 60 or 3600.
    [[nodiscard]] virtual std::int32_t RecordsPerEntry() const = 0;
    // The rows have the time_utc column.
    [[nodiscard]] virtual bool HasTimes() const = 0;
    [[nodiscard]] virtual double At(std::int64_t entry) const = 0;
    // When record `record` (0-based) began, in ms since 1970 (UTC).
    [[nodiscard]] virtual std::optional<std::int64_t> StartOf(std::int64_t record) const = 0;
};

// Makes the header and the rows of `entries` a part at a time, in the order
// a file or a socket takes them. The entries must outlive it and not change
// under the rows it has still to make.
class CsvRowMaker {
public:
    CsvRowMaker(const CsvEntries& entries, const ViewerDose& dose);
    ~CsvRowMaker();
    CsvRowMaker(const CsvRowMaker&) = delete;
    CsvRowMaker& operator=(const CsvRowMaker&) = delete;

    // Appends whole rows (the header first) until `out` has grown by at
    // least `bytes` or the last row is made.
    void Make(std::string& out, std::size_t bytes);
    [[nodiscard]] bool AtEnd() const;
    [[nodiscard]] std::int64_t RowsMade() const;
    [[nodiscard]] std::int64_t Rows() const;

private:
    class Maker;
    std::unique_ptr<Maker> m_maker;
};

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
