#include "DurableFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#else
#include <QSaveFile>

#include <algorithm>
#endif

namespace halvik {

namespace {

constexpr qint64 kCopyBlock = qint64(1) << 20;

QString SourceFailure(const QIODevice& source)
{
    const QString reason = source.errorString();
    return reason.isEmpty() ? QStringLiteral("the source could not be read to its end") : reason;
}

QString ShortWriteReason(const QString& path, const QString& cause, qint64 written, qint64 offered)
{
    if (written == 0)
        return QStringLiteral("cannot write %1: %2").arg(path, cause);
    return QStringLiteral("cannot write %1: %2 (only %3 of %4 bytes written)").arg(path, cause, QString::number(written), QString::number(offered));
}

QString PartialLeft()
{
    return QStringLiteral("; the partial record is left in the file");
}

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

int OpenFile(const QByteArray& name, int flags, mode_t mode = 0666)
{
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// After EINTR the descriptor is closed all the same and must not be closed
// again. Returns the error number, 0 when closed.
int CloseFile(int fd)
{
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

struct WriteCount {
    qint64 written = 0;
    int error = 0; // 0 with a short count: the file took no more bytes
};

// Writes all of `bytes`, going on after a partial write. A write the disk cuts
// short (it filled during the write) gives its count, and the next call the
// reason, so the caller learns both how far it got and why it stopped.
WriteCount WriteAll(int fd, QByteArrayView bytes)
{
    WriteCount count;
    while (count.written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + count.written, std::size_t(bytes.size() - count.written));
        if (n > 0) {
            count.written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            count.error = n < 0 ? errno : 0;
            break;
        }
    }
    return count;
}

QString CauseOf(const WriteCount& count)
{
    return count.error != 0 ? CauseOf(count.error) : QStringLiteral("the file takes no more bytes");
}

// Makes a rename or a new name in `file`'s directory survive a power cut.
// Best effort: by the time it runs the rename has happened and cannot be taken
// back, and some file systems do not sync a directory at all.
void SyncDirectoryOf(const QByteArray& file)
{
    const QByteArray directory = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = OpenFile(directory, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    [[maybe_unused]] const int synced = ::fsync(fd);
    CloseFile(fd);
}

// One replacement in progress: the temporary file beside the target, removed
// unless it was renamed over the target.
class Replacement {
public:
    explicit Replacement(QString target)
        : m_target(std::move(target))
    {
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement()
    {
        if (m_fd >= 0)
            CloseFile(m_fd);
        if (!m_temporary.isEmpty())
            ::unlink(m_temporary.constData());
    }

    Outcome Open()
    {
        // A link's destination is replaced, not the link.
        const QFileInfo info(m_target);
        const QString canonical = info.isSymLink() ? info.canonicalFilePath() : QString();
        m_final = QFile::encodeName(canonical.isEmpty() ? m_target : canonical);

        struct stat existing {};
        const bool exists = ::stat(m_final.constData(), &existing) == 0;
        if (exists && !S_ISREG(existing.st_mode)) {
            // A device or a pipe cannot be renamed over; a directory fails
            // here with the reason a user understands.
            m_inPlace = true;
            m_fd = OpenFile(m_final, O_WRONLY | O_TRUNC);
            if (m_fd < 0)
                return Outcome::Failure(QStringLiteral("cannot open %1: %2").arg(m_target, CauseOf(errno)));
            return Outcome::Done();
        }

        // The temporary is made private and given the replaced file's mode
        // once open; a new file gets the usual mode under the umask.
        for (int attempt = 0; m_fd < 0; ++attempt) {
            m_temporary = m_final + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
            m_fd = OpenFile(m_temporary, O_WRONLY | O_CREAT | O_EXCL, exists ? 0600 : 0666);
            if (m_fd < 0 && (errno != EEXIST || attempt == 100)) {
                const int error = errno;
                m_temporary.clear();
                return Outcome::Failure(QStringLiteral("cannot open %1: %2").arg(m_target, CauseOf(error)));
            }
        }
        if (exists && ::fchmod(m_fd, existing.st_mode & 07777) != 0)
            return Outcome::Failure(QStringLiteral("cannot open %1: %2").arg(m_target, CauseOf(errno)));
        return Outcome::Done();
    }

    Outcome Write(QByteArrayView bytes)
    {
        const WriteCount count = WriteAll(m_fd, bytes);
        m_offered += bytes.size();
        m_written += count.written;
        if (count.written < bytes.size())
            return Outcome::Failure(ShortWriteReason(m_target, CauseOf(count), m_written, m_offered));
        return Outcome::Done();
    }

    Outcome Commit()
    {
        // Devices are not synced: most refuse, and there is nothing to rename.
        if (!m_inPlace && ::fsync(m_fd) != 0)
            return Outcome::Failure(QStringLiteral("cannot write %1: %2").arg(m_target, CauseOf(errno)));
        const int closeError = CloseFile(m_fd);
        m_fd = -1;
        if (closeError != 0)
            return Outcome::Failure(QStringLiteral("cannot close %1: %2").arg(m_target, CauseOf(closeError)));
        if (m_inPlace)
            return Outcome::Done();
        if (::rename(m_temporary.constData(), m_final.constData()) != 0)
            return Outcome::Failure(QStringLiteral("cannot replace %1: %2").arg(m_target, CauseOf(errno)));
        m_temporary.clear();
        SyncDirectoryOf(m_final);
        return Outcome::Done();
    }

private:
    QString m_target;      // as the caller named it, for the reasons
    QByteArray m_final;    // the file that is replaced
    QByteArray m_temporary; // empty once renamed
    int m_fd = -1;
    bool m_inPlace = false;
    qint64 m_offered = 0;
    qint64 m_written = 0;
};

#else

// Without POSIX calls: QSaveFile writes beside the target and renames over
// it. Unbuffered, so a short write (a full disk) shows in write()'s count
// rather than being lost in a buffer that commit() would not report.
class Replacement {
public:
    explicit Replacement(QString target)
        : m_target(std::move(target))
        , m_file(m_target)
    {
    }

    Outcome Open()
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return Outcome::Failure(QStringLiteral("cannot open %1: %2").arg(m_target, m_file.errorString()));
        return Outcome::Done();
    }

    Outcome Write(QByteArrayView bytes)
    {
        const qint64 written = m_file.write(bytes.data(), bytes.size());
        m_offered += bytes.size();
        m_written += std::max<qint64>(written, 0);
        if (written != bytes.size())
            return Outcome::Failure(ShortWriteReason(m_target, m_file.errorString(), m_written, m_offered));
        return Outcome::Done();
    }

    Outcome Commit()
    {
        if (!m_file.commit())
            return Outcome::Failure(QStringLiteral("cannot replace %1: %2").arg(m_target, m_file.errorString()));
        return Outcome::Done();
    }

private:
    QString m_target;
    QSaveFile m_file; // an uncommitted QSaveFile removes its temporary when it goes
    qint64 m_offered = 0;
    qint64 m_written = 0;
};

#endif

} // namespace

Outcome DurableFile::Replace(const QString& target, QByteArrayView bytes)
{
    Replacement replacement(target);
    if (Outcome opened = replacement.Open(); opened.Failed())
        return opened;
    if (Outcome written = replacement.Write(bytes); written.Failed())
        return written;
    return replacement.Commit();
}

Outcome DurableFile::Copy(QIODevice& source, const QString& target)
{
    Replacement replacement(target);
    if (Outcome opened = replacement.Open(); opened.Failed())
        return opened;
    for (;;) {
        const QByteArray block = source.read(kCopyBlock);
        // A read error and the end of the source both give nothing; only the
        // end may commit, which is checked below.
        if (block.isEmpty())
            break;
        if (Outcome written = replacement.Write(block); written.Failed())
            return written;
    }
    if (!source.atEnd())
        return Outcome::Failure(SourceFailure(source));
    return replacement.Commit();
}

#ifdef Q_OS_UNIX

Outcome DurableFile::Append(const QString& path, QByteArrayView bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened without O_CREAT first, so a file this call creates is known and
    // its name synced too.
    bool created = false;
    int fd = OpenFile(name, O_WRONLY | O_APPEND);
    if (fd < 0 && errno == ENOENT) {
        fd = OpenFile(name, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = OpenFile(name, O_WRONLY | O_APPEND);
    }
    if (fd < 0)
        return Outcome::Failure(QStringLiteral("cannot open %1: %2").arg(path, CauseOf(errno)));

    struct stat before {};
    const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    // Takes what this call wrote back off the file, so the file still ends
    // with a whole record.
    const auto takeBack = [&] { return regular && ::ftruncate(fd, before.st_size) == 0; };

    QString failure;
    const WriteCount count = WriteAll(fd, bytes);
    if (count.written < bytes.size()) {
        failure = ShortWriteReason(path, CauseOf(count), count.written, bytes.size());
        if (count.written > 0 && !takeBack())
            failure += PartialLeft();
    } else if (regular && ::fdatasync(fd) != 0) {
        // Not on the disk, so not acknowledged: it must not stay behind
        // looking as though it were.
        failure = QStringLiteral("cannot write %1: %2").arg(path, CauseOf(errno));
        if (!takeBack())
            failure += PartialLeft();
    }
    if (const int closeError = CloseFile(fd); closeError != 0 && failure.isEmpty())
        failure = QStringLiteral("cannot close %1: %2").arg(path, CauseOf(closeError));
    if (!failure.isEmpty())
        return Outcome::Failure(failure);
    if (created)
        SyncDirectoryOf(name);
    return Outcome::Done();
}

#else

Outcome DurableFile::Append(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Outcome::Failure(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const qint64 sizeBefore = file.size();
    const qint64 written = file.write(bytes.data(), bytes.size());
    if (written != bytes.size()) {
        QString reason = ShortWriteReason(path, file.errorString(), std::max<qint64>(written, 0), bytes.size());
        if (written > 0 && !file.resize(sizeBefore))
            reason += PartialLeft();
        return Outcome::Failure(reason);
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        return Outcome::Failure(QStringLiteral("cannot close %1: %2").arg(path, file.errorString()));
    return Outcome::Done();
}

#endif

} // namespace halvik
