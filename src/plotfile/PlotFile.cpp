#include "PlotFile.h"

#include "PlotNumberText.h"
#include "common/FieldReader.h"
#include "common/NumberText.h"

#include <QFile>

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvik {

namespace {

enum class WriteMode { Truncate, Append };

#ifdef Q_OS_UNIX

// The cause of a failed file operation, from its error number, in the same
// words whatever the user's language. A full disk is the failure a recording
// meets most, and the one the user can do something about.
QString CauseOf(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("No space left on the device");
    case EDQUOT:
        return QStringLiteral("Disk quota exceeded");
    case EFBIG:
        return QStringLiteral("File too large");
    case EIO:
        return QStringLiteral("Input/output error");
    case ENOENT:
        return QStringLiteral("No such file or directory");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied");
    case EROFS:
        return QStringLiteral("Read-only file system");
    case EISDIR:
        return QStringLiteral("Is a directory");
    case ENOTDIR:
        return QStringLiteral("Not a directory");
    default:
        return QString::fromStdString(std::generic_category().message(error));
    }
}

// Opens, writes the whole text and closes, at the level where the system says
// why a write stopped: a write that stops short (the disk filled during it)
// gives its count and the next call the reason. A short write is cut back off
// the file where possible, so that the file still ends with a whole record.
std::optional<QString> WriteFile(const QString& path, WriteMode mode, const std::string& text)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::Append ? O_APPEND : O_TRUNC);
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return QStringLiteral("cannot open %1: %2").arg(path, CauseOf(errno));

    struct stat before {};
    const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    std::size_t written = 0;
    int error = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n > 0) {
            written += std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            error = n < 0 ? errno : 0;
            break;
        }
    }

    std::optional<QString> failure;
    if (written < text.size()) {
        const QString cause = error != 0 ? CauseOf(error) : QStringLiteral("the file takes no more bytes");
        failure = written == 0 ? QStringLiteral("cannot write %1: %2").arg(path, cause)
                               : QStringLiteral("cannot write %1: %2 (only %3 of %4 bytes written)")
                                     .arg(path, cause)
                                     .arg(written)
                                     .arg(text.size());
        if (written > 0 && !(regular && ::ftruncate(fd, before.st_size) == 0))
            *failure += QStringLiteral("; the partial record is left in the file");
    }
    // After EINTR the descriptor is closed all the same and must not be closed again.
    if (::close(fd) != 0 && errno != EINTR && !failure)
        failure = QStringLiteral("cannot close %1: %2").arg(path, CauseOf(errno));
    return failure;
}

#else

std::optional<QString> WriteFile(const QString& path, WriteMode mode, const std::string& text)
{
    QFile file(path);
    const auto openMode = QIODevice::WriteOnly | QIODevice::Unbuffered
        | (mode == WriteMode::Append ? QIODevice::Append : QIODevice::Truncate);
    if (!file.open(openMode))
        return QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
    const qint64 sizeBefore = file.size();
    const qint64 written = file.write(text.data(), qint64(text.size()));
    if (written != qint64(text.size())) {
        QString reason = written <= 0
            ? QStringLiteral("cannot write %1: %2").arg(path, file.errorString())
            : QStringLiteral("cannot write %1: only %2 of %3 bytes written").arg(path).arg(written).arg(text.size());
        if (written > 0 && !file.resize(sizeBefore))
            reason += QStringLiteral("; the partial record is left in the file");
        file.close();
        return reason;
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot close %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

#endif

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

std::optional<QString> WritePlotHeader(const QString& path, std::int16_t timeMode)
{
    return WriteFile(path, WriteMode::Truncate, IntegerText(timeMode).toStdString() + "\r\n");
}

std::optional<QString> AppendPlotRecord(const QString& path, double value, double dose)
{
    // The record and its line end go out in one write to a file opened for
    // appending, so a reader never meets half a record of ours.
    const std::string record = PlotNumberText(value) + ',' + PlotNumberText(dose) + "\r\n";
    return WriteFile(path, WriteMode::Append, record);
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
