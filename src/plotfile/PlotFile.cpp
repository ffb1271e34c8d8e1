#include "PlotFile.h"

#include "PlotNumberText.h"
#include "common/DurableFile.h"
#include "common/FieldReader.h"
#include "common/FieldValue.h"
#include "common/NumberText.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <new>
#include <string>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// Opens `path` for reading when it names a regular file, and says its size.
// Anything else is refused on its type before it is opened. The name may
// come to mean something else between the look and the open, so the open
// cannot wait (O_NONBLOCK: a FIFO opened for reading would wait for a writer)
// and what was opened is looked at again.
std::optional<std::int64_t> OpenRegularFile(QFile& file, const QString& path)
{
#if defined(Q_OS_UNIX)
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return std::int64_t(status.st_size);
#else
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    return std::int64_t(file.size());
#endif
}

// The opened file as the field reader takes it, a block at a time: after each
// block the control hears how far the reading got, and before each one it
// may stop the reading, which then fails as a failed read does.
class WatchedFile : public QIODevice {
public:
    WatchedFile(QFile& file, std::int64_t size, const PlotReadControl& control)
        : m_file(file)
        , m_size(size)
        , m_control(control)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    [[nodiscard]] bool Cancelled() const { return m_cancelled; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_control.cancel && m_control.cancel->load(std::memory_order_relaxed)) {
            m_cancelled = true;
            return -1;
        }
        const qint64 got = m_file.read(data, maxSize);
        if (got > 0)
            m_read += got;
        if (m_control.progress)
            m_control.progress(m_read, m_size);
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile& m_file;
    std::int64_t m_size = 0;
    std::int64_t m_read = 0;
    const PlotReadControl& m_control;
    bool m_cancelled = false;
};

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
    return ReadPlotFile(path, PlotReadControl{}).data;
}

PlotRead ReadPlotFile(const QString& path, const PlotReadControl& control)
{
    QFile file;
    const std::optional<std::int64_t> size = OpenRegularFile(file, path);
    if (!size)
        return {std::nullopt, PlotReadFailure::Unreadable};

    PlotData data;
    std::int64_t fields = 0;
    bool failed = false;
    bool cancelled = false;
    try {
        WatchedFile watched(file, *size, control);
        FieldReader reader(watched);
        const std::optional<double> header = reader.ReadField();
        if (header) {
            fields = 1 + reader.ReadPairs([&data](auto value) { data.values.push_back(value); });
            data.header = *header;
        }
        failed = reader.ReadFailed();
        cancelled = watched.Cancelled();
    } catch (const std::bad_alloc&) {
        return {std::nullopt, PlotReadFailure::OutOfMemory};
    }
    if (cancelled)
        return {std::nullopt, PlotReadFailure::Cancelled};
    if (failed)
        return {std::nullopt, PlotReadFailure::Unreadable};

    data.recordCount = RecordCountOf(fields);
    if (data.recordCount == 0) {
        data.values.clear();
        data.header = 0;
        return {std::move(data), PlotReadFailure::None};
    }
    // The values of F / 2 records were kept (F - 1 fields after the header,
    // the first of each pair). With F odd that is N. With F even the last line
    // holds a lone value: N rounded up takes it in, as a reading that then
    // meets the end of the file does; N rounded down never reads it.
    if (std::int64_t(data.values.size()) > data.recordCount)
        data.values.pop_back();
    else
        data.endedEarly = fields % 2 == 0;
    return {std::move(data), PlotReadFailure::None};
}

std::optional<std::vector<PlotRecord>> ReadPlotRecordsFrom(const QString& path, std::int64_t first,
                                                           std::int64_t maxCount)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return std::nullopt;
    std::vector<PlotRecord> records;
    // Line 0 is the header; line k holds record k.
    std::int64_t line = 0;
    std::string text;
    QByteArray block;
    while (std::int64_t(records.size()) < maxCount) {
        block = file.read(qint64(1) << 20);
        if (block.isEmpty())
            break;
        const char* at = block.constData();
        const char* end = at + block.size();
        while (at < end && std::int64_t(records.size()) < maxCount) {
            const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
            if (line < first) {
                // Only counted: a year of seconds is passed over at memchr's pace.
                if (!lineEnd)
                    break;
                ++line;
                at = lineEnd + 1;
                continue;
            }
            text.append(at, lineEnd ? lineEnd : end);
            if (!lineEnd)
                break;
            const std::size_t comma = text.find(',');
            if (comma != std::string::npos) {
                records.push_back({FieldValue::Of(std::string_view(text).substr(0, comma)),
                                   FieldValue::Of(std::string_view(text).substr(comma + 1))});
            }
            text.clear();
            ++line;
            at = lineEnd + 1;
        }
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return records;
}

} // namespace halvik
