#include "LoadRecording.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvik {

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

Outcome LoadRecording(const QString& path, ViewerData& data, TimeMode& mode)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        return Outcome::Failure(QStringLiteral("%1: no such file").arg(shown));
    if (info.isDir())
        return Outcome::Failure(QStringLiteral("%1 is a folder, not a plot file").arg(shown));
    if (!info.isFile())
        return Outcome::Failure(QStringLiteral("%1 is not a regular file, so not a plot file").arg(shown));

    // Opened without waiting and looked at again: the name may have been
    // given to a FIFO since it was looked up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, SystemReason(errno)));
    struct stat status = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char head[16];
    const ssize_t got = regular ? ::read(fd, head, sizeof head) : 0;
    const int readError = errno;
    ::close(fd);
    if (!regular)
        return Outcome::Failure(QStringLiteral("%1 is not a regular file, so not a plot file").arg(shown));
    if (got < 0)
        return Outcome::Failure(QStringLiteral("%1: %2").arg(shown, SystemReason(readError)));

    // The header is the mode's number alone on the first line, as the logger
    // checks a file it is to go on with; a line feed without its CR (a copy
    // whose line ends were changed) still reads in the viewer, so it does here.
    const QByteArray text(head, qsizetype(got));
    const qsizetype lineEnd = text.indexOf('\n');
    bool isNumber = false;
    const int number = lineEnd > 0 ? text.left(lineEnd).trimmed().toInt(&isNumber) : 0;
    const std::optional<TimeMode> found = isNumber ? TimeModeByNumber(number) : std::nullopt;
    if (!found)
        return Outcome::Failure(
            QStringLiteral("%1 is not a plot file (its first line is not a time mode, 1 to 4)").arg(shown));

    data.SetDataFile(path);
    const ViewerData::LoadOutcome loaded = data.LoadDataFile();
    if (!loaded.read)
        return Outcome::Failure(loaded.note.isEmpty() ? QStringLiteral("%1 could not be read").arg(shown)
                                                      : QStringLiteral("%1: %2").arg(shown, loaded.note));
    mode = *found;
    return Outcome::Done();
}

} // namespace halvik
