#include "PlotFile.h"

#include "PlotNumberText.h"
#include "common/DurableFile.h"
#include "common/FieldReader.h"
#include "common/NumberText.h"

#include <QFile>

#include <new>
#include <stdexcept>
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
    {
        FieldReader counter(file);
        const std::int64_t fields = counter.CountFields();
        if (counter.ReadFailed())
            return std::nullopt;
        data.recordCount = RecordCountOf(fields);
    }
    if (data.recordCount == 0)
        return data;

    try {
        data.values.reserve(std::size_t(data.recordCount));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }

    // The second pass reads the same open file again from its start.
    if (!file.seek(0))
        return std::nullopt;
    FieldReader reader(file);
    const auto header = reader.ReadField();
    if (!header) {
        data.endedEarly = true;
        return data;
    }
    data.header = *header;
    for (std::int64_t j = 0; j < data.recordCount; ++j) {
        const auto value = reader.ReadField();
        if (!value) {
            data.endedEarly = true;
            break;
        }
        data.values.push_back(*value);
        if (!reader.SkipField()) {
            data.endedEarly = true;
            break;
        }
    }
    return data;
}

} // namespace halvik
