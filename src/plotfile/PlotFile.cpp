#include "PlotFile.h"

#include "PlotNumberText.h"
#include "common/DurableFile.h"
#include "common/FieldReader.h"
#include "common/NumberText.h"

#include <QFile>

#include <new>
#include <string>

namespace halvik {

namespace {

// (F - 1) / 2 rounded half to even, in integers: when F - 1 is odd the half
// goes to the even neighbour, so F = 4 gives 2 and F = 6 gives 2; F = 0 gives
// -0.5, which rounds to 0.
std::int64_t RecordCountOf(std::int64_t fields)
{
    if (fields <= 0)
        return 0;
    const std::int64_t twice = fields - 1;
    const std::int64_t whole = twice / 2;
    if (twice % 2 == 0)
        return whole;
    return whole % 2 == 0 ? whole : whole + 1;
}

} // namespace

Outcome WritePlotHeader(const QString& path, std::int16_t timeMode)
{
    return DurableFile::Replace(path, IntegerText(timeMode).toLatin1() + "\r\n");
}

Outcome AppendPlotRecord(const QString& path, double value, double dose)
{
    // The record and its line end go out in one write to a file opened for
    // appending, so a reader never meets half a record of ours.
    const std::string record = PlotNumberText(value) + ',' + PlotNumberText(dose) + "\r\n";
    return DurableFile::Append(path, QByteArrayView(record.data(), qsizetype(record.size())));
}

std::optional<PlotData> ReadPlotFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;

    PlotData data;
    FieldReader reader(file);
    const std::optional<double> header = reader.ReadField();
    std::int64_t fields = header ? 1 : 0;
    if (header) {
        try {
            fields += reader.ReadPairs([&data](auto value) { data.values.push_back(value); });
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    }
    if (reader.ReadFailed())
        return std::nullopt;

    data.recordCount = RecordCountOf(fields);
    if (data.recordCount == 0) {
        data.values.clear();
        return data;
    }
    data.header = *header;
    // The values of F / 2 records were kept (F - 1 fields after the header,
    // the first of each pair). With F odd that is N. With F even the last line
    // holds a lone value: N rounded up takes it in, as a reading that then
    // meets the end of the file does; N rounded down never reads it.
    if (std::int64_t(data.values.size()) > data.recordCount)
        data.values.pop_back();
    else
        data.endedEarly = fields % 2 == 0;
    return data;
}

} // namespace halvik
