/*
 * Turns the viewer's series into CSV text and streams it out without ever building the whole file.
 * ViewerEntries adapts ViewerData to CsvEntries. CsvRowMaker::Maker pulls entries and formats
 * whole rows into a caller's string on demand. CsvRows wraps that as a read-only sequential
 * QIODevice: each read tops up a buffer, hands out bytes and asks the progress callback whether to
 * go on. ExportCsv gives the device to DurableFile::Copy, while WriteCsv reads it in 64 KiB blocks
 * and writes them to another device; both hold the data by reference until the last read.
 */
#include "CsvExport.h"

#include "common/DurableFile.h"
#include "common/NumberText.h"
#include "plotfile/Journal.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvik {

namespace {

constexpr double kWholeLimit = 9007199254740992.0; // 2^53: every whole double below is an exact integer

// 24 chars hold the longest int64 (20 with its minus sign), so to_chars cannot run out of room and
// its end pointer is used unchecked.
void AppendInteger(std::string& out, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendText(std::string& out, const QString& text)
{
    const QByteArray latin = text.toLatin1();
    out.append(latin.constData(), std::size_t(latin.size()));
}

// Writes `value` as `width` digits, zeros in front, at `at`.
void PutDigits(char* at, std::int64_t value, int width)
{
    // Fills from the right, so a value with more digits than width loses its leading ones: 2026 at
    // width 2 gives 26. Callers keep each part within its width.
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}

// JournalTimeText without QDateTime, which would take longer than the rest of
// a row: a year of seconds is 31 million of them. The date is the proleptic
// Gregorian calendar's, from the days since 1970 (the civil-from-days
// arithmetic of the 400-year cycle), made once for each day the rows reach;
// years QDateTime writes otherwise than as four digits are left to it.
class UtcTimeText {
public:
    // Days round down, not toward zero: timeMs = -1 gives days = -1, so msOfDay = 86399999 and the
    // time reads 23:59:59.999. Rows mostly share a day, so SetDay rebuilds the date only when the
    // day changes.
    void Append(std::string& out, std::int64_t timeMs)
    {
        constexpr std::int64_t kDayMs = 86400000;
        const std::int64_t days = timeMs >= 0 ? timeMs / kDayMs : -((-timeMs + kDayMs - 1) / kDayMs);
        if (days != m_day)
            SetDay(days);
        // Outside years 1 to 9999 the cached text holds no date, so every such row goes through
        // JournalTimeText.
        if (!m_fourDigitYear) {
            AppendText(out, JournalTimeText(timeMs));
            return;
        }
        const std::int64_t msOfDay = timeMs - days * kDayMs;
        PutDigits(m_text + 11, msOfDay / 3600000, 2);
        PutDigits(m_text + 14, msOfDay / 60000 % 60, 2);
        PutDigits(m_text + 17, msOfDay / 1000 % 60, 2);
        PutDigits(m_text + 20, msOfDay % 1000, 3);
        // Always 24 bytes: the date part SetDay left and the time part just written.
        out.append(m_text, sizeof m_text);
    }

private:
    void SetDay(std::int64_t days)
    {
        m_day = days;
        // Worked for days = 0: z = 719468, era = 4, dayOfEra = 135080, yearOfEra = 369, dayOfYear
        // = 306, monthFromMarch = 10, giving day 1, month 1 and year 369 + 1600 + 1 = 1970. Years
        // here start in March, so January and February count toward the next civil year.
        const std::int64_t z = days + 719468; // days since 0000-03-01
        // 146097 days make one 400-year cycle; subtracting 146096 first makes the division round
        // down for days before 0000-03-01.
        const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const std::int64_t dayOfEra = z - era * 146097;
        const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
        const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
        const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
        const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
        // An out-of-range year leaves the previous date bytes in m_text, but the false flag keeps
        // Append from using them.
        m_fourDigitYear = year >= 1 && year <= 9999;
        if (!m_fourDigitYear)
            return;
        PutDigits(m_text, year, 4);
        PutDigits(m_text + 5, month, 2);
        PutDigits(m_text + 8, day, 2);
    }

    // No day count reaches this value, so the first Append always calls SetDay.
    std::int64_t m_day = std::numeric_limits<std::int64_t>::min();
    bool m_fourDigitYear = false;
    char m_text[24] = {'Y', 'Y', 'Y', 'Y', '-', 'M', 'M', '-', 'D', 'D', 'T', 'h',
                       'h', ':', 'm', 'm', ':', 's', 's', '.', 'm', 'm', 'm', 'Z'};
};

// The series in force of the viewer's data.
class ViewerEntries final : public CsvEntries {
public:
    // The series, row count and time flag are fixed here; the points themselves are read live
    // through m_data on each At.
    explicit ViewerEntries(const ViewerData& data)
        : m_data(data)
        , m_series(ViewerData::RowOf(data.ScaleMode()).series)
        , m_count(CsvRowCount(data))
        , m_withTimes(CsvHasTimes(data))
    {
    }

    [[nodiscard]] std::int64_t Count() const override { return m_count; }
    [[nodiscard]] std::int32_t RecordsPerEntry() const override { return halvik::RecordsPerEntry(m_series); }
    [[nodiscard]] bool HasTimes() const override { return m_withTimes; }
    [[nodiscard]] double At(std::int64_t i) const override
    {
        // Records is handled after the switch, so any value not listed also reads RecordPoints.
        switch (m_series) {
        case ViewerData::Series::Records:
            break;
        case ViewerData::Series::Minutes:
            return m_data.MinutePoints()[std::size_t(i)];
        case ViewerData::Series::Hours:
            return m_data.HourPoints()[std::size_t(i)];
        }
        return m_data.RecordPoints()[std::size_t(i)];
    }
    [[nodiscard]] std::optional<std::int64_t> StartOf(std::int64_t record) const override
    {
        return m_data.Times().StartOf(record);
    }

private:
    const ViewerData& m_data;
    ViewerData::Series m_series;
    std::int64_t m_count = 0;
    bool m_withTimes = false;
};

// The rows, made as the file takes them: a sequential device that DurableFile
// copies to the disk a block at a time.
class CsvRows : public QIODevice {
public:
    // m_maker keeps a reference to m_entries, which is declared before it and so is built first.
    CsvRows(const ViewerData& data, const ViewerDose& dose, const CsvProgress& progress)
        : m_entries(data)
        , m_maker(m_entries, dose)
        , m_progress(progress)
    {
    }

    [[nodiscard]] bool isSequential() const override { return true; }
    // Bytes made but not yet read keep the device from ending even after the last row.
    [[nodiscard]] bool atEnd() const override { return m_maker.AtEnd() && m_offset == m_buffer.size(); }
    [[nodiscard]] bool Cancelled() const { return m_cancelled; }

protected:
    // Each read drops what the previous read handed out, tops the buffer up to at least maxSize
    // bytes of whole rows and returns at most maxSize, so the overshoot of the last row waits for
    // the next read. Example: maxSize 65536 with 100 bytes left over asks the maker for 65436
    // more.
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Once cancelled, every later read fails too, so a copier that retries cannot resume the
        // export.
        if (m_cancelled)
            return -1;
        if (m_offset > 0) {
            m_buffer.erase(0, m_offset);
            m_offset = 0;
        }
        if (std::int64_t(m_buffer.size()) < maxSize)
            m_maker.Make(m_buffer, std::size_t(maxSize) - m_buffer.size());
        const auto count = std::min<qint64>(maxSize, qint64(m_buffer.size()));
        std::copy_n(m_buffer.data(), count, data);
        m_offset = std::size_t(count);
        // Progress is asked after the bytes are copied out but before they are returned, so a
        // refusal discards this block.
        if (m_progress && !m_progress(m_maker.RowsMade(), m_maker.Rows())) {
            m_cancelled = true;
            setErrorString(QStringLiteral("the export was cancelled"));
            return -1;
        }
        return count;
    }

    // The device only produces; any write fails.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    ViewerEntries m_entries;
    CsvRowMaker m_maker;
    const CsvProgress& m_progress;
    std::string m_buffer;
    std::size_t m_offset = 0;
    bool m_cancelled = false;
};

} // namespace

// A whole value is written with integer arithmetic, and the dose text of each
// 16-bit value is made once.
class CsvRowMaker::Maker {
public:
    // Seconds per entry are records per entry times the period length: minutes at a 1-second
    // period give 60, so row 3 starts at 180.
    Maker(const CsvEntries& entries, const ViewerDose& dose)
        : m_entries(entries)
        , m_dose(dose)
        , m_rows(entries.Count())
        , m_recordsPerEntry(entries.RecordsPerEntry())
        , m_secondsPerEntry(std::int64_t(m_recordsPerEntry) * dose.PeriodLength())
        , m_withTimes(entries.HasTimes())
    {
    }

    // The header goes out on the first call even when bytes is 0 or there are no rows. Rows are
    // never split, so out can pass goal by up to one row.
    void Make(std::string& out, std::size_t bytes)
    {
        const std::size_t goal = out.size() + bytes;
        if (!m_headerMade) {
            const QByteArray header = CsvHeader(m_dose, m_withTimes);
            out.append(header.constData(), std::size_t(header.size()));
            m_headerMade = true;
        }
        while (out.size() < goal && m_next < m_rows)
            AppendRow(out, m_next++);
    }

    // Requiring the header means even a maker with no rows is not at its end until Make has run
    // once.
    [[nodiscard]] bool AtEnd() const { return m_headerMade && m_next == m_rows; }
    [[nodiscard]] std::int64_t RowsMade() const { return m_next; }
    [[nodiscard]] std::int64_t RowCount() const { return m_rows; }

private:
    void AppendRow(std::string& out, std::int64_t i)
    {
        const double value = m_entries.At(i);
        AppendInteger(out, i);
        out += ',';
        AppendInteger(out, i * m_secondsPerEntry);
        out += ',';
        // Whole values below 2^53 are written as integers (37.0 gives 37); NaN and infinities fail
        // the fabs test and take SignificantText.
        const bool whole = std::fabs(value) < kWholeLimit && value == std::trunc(value);
        if (whole)
            AppendInteger(out, std::int64_t(value));
        else
            out += SignificantText(value, 15, SignificantRounding::AtDecimals); // as the chart's rows
        out += ',';
        // Whole counts 0 to 65535 reuse cached dose text; -0.0 passes value >= 0 and is cached
        // under 0.
        if (whole && value >= 0 && value < 65536)
            out += SmallDoseText(std::size_t(value));
        else
            AppendText(out, DoseText(value));
        if (m_withTimes) {
            out += ',';
            // The time is that of the entry's first record: in the hours series row 2 asks for
            // record 7200. An untimed record leaves the field empty after its comma.
            if (const std::optional<std::int64_t> start = m_entries.StartOf(i * m_recordsPerEntry))
                m_time.Append(out, *start);
        }
        out += "\r\n";
    }

    [[nodiscard]] QString DoseText(double value) const
    {
        // A value with no dose gives an empty field.
        const std::optional<double> dose = m_dose.Of(value);
        return dose ? NumberText(*dose, m_dose.Decimals()) : QString();
    }

    const std::string& SmallDoseText(std::size_t value)
    {
        // The 65536 strings are allocated on first use only. A separate made-flag is needed
        // because an empty dose text is a valid cached result and cannot mark an unmade slot.
        if (m_smallDoses.empty()) {
            m_smallDoses.resize(65536);
            m_smallDoseMade.assign(65536, false);
        }
        if (!m_smallDoseMade[value]) {
            AppendText(m_smallDoses[value], DoseText(double(value)));
            m_smallDoseMade[value] = true;
        }
        return m_smallDoses[value];
    }

    const CsvEntries& m_entries;
    ViewerDose m_dose;
    std::int64_t m_rows = 0;
    std::int32_t m_recordsPerEntry = 1;
    std::int64_t m_secondsPerEntry = 1;
    bool m_withTimes = false;
    bool m_headerMade = false;
    std::int64_t m_next = 0;
    UtcTimeText m_time;
    std::vector<std::string> m_smallDoses;
    std::vector<bool> m_smallDoseMade;
};

CsvRowMaker::CsvRowMaker(const CsvEntries& entries, const ViewerDose& dose)
    : m_maker(std::make_unique<Maker>(entries, dose))
{
}

CsvRowMaker::~CsvRowMaker() = default;

void CsvRowMaker::Make(std::string& out, std::size_t bytes) { m_maker->Make(out, bytes); }
bool CsvRowMaker::AtEnd() const { return m_maker->AtEnd(); }
std::int64_t CsvRowMaker::RowsMade() const { return m_maker->RowsMade(); }
std::int64_t CsvRowMaker::Rows() const { return m_maker->RowCount(); }

QByteArray CsvHeader(const ViewerDose& dose, bool withTimes)
{
    // "uSv/hr" as a column name: "dose_uSv_per_hr".
    QString unit = dose.Unit();
    unit.replace(QLatin1Char('/'), QStringLiteral("_per_"));
    return QByteArrayLiteral("index,start_s,counts,dose_") + unit.toLatin1()
        + (withTimes ? QByteArrayLiteral(",time_utc\r\n") : QByteArrayLiteral("\r\n"));
}

bool CsvHasTimes(const ViewerData& data)
{
    // A missing journal reads as an empty timeline, which is neither.
    return data.Times().Known() || data.Times().PartlyUnknown();
}

std::int64_t CsvRowCount(const ViewerData& data)
{
    return data.NumPoints() == 0 ? 0 : data.Total();
}

CsvExportResult ExportCsv(const ViewerData& data, const ViewerDose& dose, const QString& path,
                          const CsvProgress& progress)
{
    // rows holds progress by reference; the argument lives through this call, which is all it
    // needs.
    CsvRows rows(data, dose, progress);
    // Unbuffered makes each read go straight to readData, so progress and cancellation follow the
    // copier's own reads rather than read-ahead.
    rows.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    CsvExportResult result;
    result.outcome = DurableFile::Copy(rows, path);
    // Copy's outcome alone does not tell a cancel from a failure, so the flag is read from the
    // device.
    result.cancelled = rows.Cancelled();
    return result;
}

CsvExportResult WriteCsv(const ViewerData& data, const ViewerDose& dose, QIODevice& out, const CsvProgress& progress)
{
    CsvRows rows(data, dose, progress);
    rows.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    CsvExportResult result;
    // What a pipe holds: a reader at the other end sees rows early.
    constexpr qint64 kBlock = qint64(1) << 16;
    std::vector<char> block(std::size_t(kBlock), 0);
    for (;;) {
        // A read of 0 bytes means the maker has nothing left.
        const qint64 made = rows.read(block.data(), kBlock);
        if (made < 0) {
            // Cancellation arrives here as a failed read; cancelled tells it apart from a real
            // failure.
            result.outcome = Outcome::Failure(rows.errorString());
            result.cancelled = rows.Cancelled();
            return result;
        }
        if (made == 0)
            return result;
        // A device may take only part of a block, and the rest is offered again; a write of 0
        // counts as failure, since retrying it could loop forever.
        for (qint64 at = 0; at < made;) {
            const qint64 written = out.write(block.data() + at, made - at);
            if (written <= 0) {
                result.outcome = Outcome::Failure(out.errorString());
                return result;
            }
            at += written;
        }
    }
}

} // namespace halvik
