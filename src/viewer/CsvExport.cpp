#include "CsvExport.h"

#include "common/DurableFile.h"
#include "common/NumberText.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvik {

namespace {

constexpr double kWholeLimit = 9007199254740992.0; // 2^53: every whole double below is an exact integer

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

// The rows, made as the file takes them: a sequential device that DurableFile
// copies to the disk a block at a time. A whole value is written with integer
// arithmetic, and the dose text of each 16-bit value is made once.
class CsvRows : public QIODevice {
public:
    CsvRows(const ViewerData& data, const ViewerDose& dose, const CsvProgress& progress)
        : m_data(data)
        , m_dose(dose)
        , m_progress(progress)
        , m_series(ViewerData::RowOf(data.ScaleMode()).series)
        , m_rows(CsvRowCount(data))
        , m_secondsPerEntry(std::int64_t(RecordsPerEntry(m_series)) * dose.PeriodLength())
    {
        const QByteArray header = CsvHeader(dose);
        m_buffer.assign(header.constData(), std::size_t(header.size()));
    }

    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] bool atEnd() const override { return m_next == m_rows && m_offset == m_buffer.size(); }
    [[nodiscard]] bool Cancelled() const { return m_cancelled; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_cancelled)
            return -1;
        if (m_offset > 0) {
            m_buffer.erase(0, m_offset);
            m_offset = 0;
        }
        constexpr std::int64_t kBatch = 4096;
        while (std::int64_t(m_buffer.size()) < maxSize && m_next < m_rows) {
            const std::int64_t last = std::min(m_rows, m_next + kBatch);
            for (; m_next < last; ++m_next)
                AppendRow(m_next);
        }
        const auto count = std::min<qint64>(maxSize, qint64(m_buffer.size()));
        std::copy_n(m_buffer.data(), count, data);
        m_offset = std::size_t(count);
        if (m_progress && !m_progress(m_next, m_rows)) {
            m_cancelled = true;
            setErrorString(QStringLiteral("the export was cancelled"));
            return -1;
        }
        return count;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    [[nodiscard]] double Entry(std::int64_t i) const
    {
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

    void AppendRow(std::int64_t i)
    {
        const double value = Entry(i);
        AppendInteger(m_buffer, i);
        m_buffer += ',';
        AppendInteger(m_buffer, i * m_secondsPerEntry);
        m_buffer += ',';
        const bool whole = std::fabs(value) < kWholeLimit && value == std::trunc(value);
        if (whole)
            AppendInteger(m_buffer, std::int64_t(value));
        else
            AppendText(m_buffer, CountsText(value));
        m_buffer += ',';
        if (whole && value >= 0 && value < 65536)
            m_buffer += SmallDoseText(std::size_t(value));
        else
            AppendText(m_buffer, DoseText(value));
        m_buffer += "\r\n";
    }

    // As the chart's rows have it: 15 significant digits, no exponent.
    static QString CountsText(double value)
    {
        if (!std::isfinite(value))
            return NumberText(value, 0);
        const int magnitude = int(std::floor(std::log10(std::fabs(value))));
        return NumberText(value, std::clamp(14 - magnitude, 0, 400));
    }

    [[nodiscard]] QString DoseText(double value) const
    {
        const std::optional<double> dose = m_dose.Of(value);
        return dose ? NumberText(*dose, m_dose.Decimals()) : QString();
    }

    const std::string& SmallDoseText(std::size_t value)
    {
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

    const ViewerData& m_data;
    const ViewerDose& m_dose;
    const CsvProgress& m_progress;
    ViewerData::Series m_series;
    std::int64_t m_rows = 0;
    std::int64_t m_secondsPerEntry = 1;
    std::int64_t m_next = 0;
    std::string m_buffer;
    std::size_t m_offset = 0;
    std::vector<std::string> m_smallDoses;
    std::vector<bool> m_smallDoseMade;
    bool m_cancelled = false;
};

} // namespace

QByteArray CsvHeader(const ViewerDose& dose)
{
    // "uSv/hr" as a column name: "dose_uSv_per_hr".
    QString unit = dose.Unit();
    unit.replace(QLatin1Char('/'), QStringLiteral("_per_"));
    return QByteArrayLiteral("index,start_s,counts,dose_") + unit.toLatin1() + QByteArrayLiteral("\r\n");
}

std::int64_t CsvRowCount(const ViewerData& data)
{
    return data.NumPoints() == 0 ? 0 : data.Total();
}

CsvExportResult ExportCsv(const ViewerData& data, const ViewerDose& dose, const QString& path,
                          const CsvProgress& progress)
{
    CsvRows rows(data, dose, progress);
    rows.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    CsvExportResult result;
    result.outcome = DurableFile::Copy(rows, path);
    result.cancelled = rows.Cancelled();
    return result;
}

} // namespace halvik
