/*
 * Tests DurableFile's Replace, Copy and Append against a table of obstacles. Each row builds a
 * "recordings" directory and a target in its own temporary tree, then sets up one obstacle and
 * runs one operation. It then checks the Outcome's success or the text of its reason, the target's
 * bytes afterwards, and that nothing but the target is left in the directory. Obstacles that need
 * process state, a dropped effective user id or a file-size limit, are held by guards that put the
 * state back when they go out of scope; a row whose guard cannot be set up is skipped, not failed.
 * Further tests check that a replacement keeps the file's mode, follows a symbolic link, and
 * writes into /dev/null and /dev/full without renaming over them.
 */
#include "common/DurableFile.h"
#include "FailingSource.h"

#include "support/FileBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <optional>
#include <utility>
#include <sys/resource.h>
#include <unistd.h>

using namespace halvik;

namespace {

// Picks the DurableFile call made by the test's lambda: Copy reads from a QIODevice, while Replace
// and Append take the bytes themselves.
enum class Operation { Replace, Copy, Append };

// What stands in the write's way.
enum class Obstacle {
    None,
    // The "recordings" directory is never created, so the test expects the temporary root to stay
    // empty.
    MissingDirectory,
    ReadOnlyDirectory, // the target itself is writable by anyone
    // The test makes a directory at the target's path, so the check is that it is still a
    // directory, not which bytes it holds.
    DirectoryInTheWay, // the target is a directory
    SizeLimit,         // the process may write `room` bytes past the file's start size
    FailingSource,     // the copy's source fails after its first 1.5 MiB
};

// What FileBytes gives for a file that is not there.
const QByteArray kMissing("<missing>");

// Sets up a row's starting file. It is true only when the file opened truncated and every byte
// went out; a short write counts as a failure.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every name in a directory, hidden ones included: a temporary left behind
// shows here whatever it is called.
QStringList Entries(const QString& directory)
{
    // A QDir built from a path sorts by name, so the lists the tests compare against are given in
    // name order.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

using halvik::testing::FailingSource;

// Permissions do not stop root: a run as root does the write as nobody.
class Unprivileged {
public:
    // Members are initialised in declaration order, so m_dropped's seteuid runs before m_applies
    // reads the user id. m_applies is false only for a root run that could not drop to 65534, and
    // that case leaves the row skipped.
    Unprivileged()
        : m_dropped(::geteuid() == 0 && ::seteuid(65534) == 0)
        , m_applies(::geteuid() != 0)
    {
    }
    // Not copyable, so only one guard can restore the user id.
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
    ~Unprivileged()
    {
        // Only a guard that dropped the id restores it. The result of seteuid(0) is ignored
        // because a destructor has no way to report it.
        if (m_dropped) {
            [[maybe_unused]] const int restored = ::seteuid(0);
        }
    }
    [[nodiscard]] bool PermissionsApply() const { return m_applies; }

private:
    bool m_dropped;
    bool m_applies;
};

// A limit on the size of the files this process writes: the write that
// crosses it stops short there, the next fails with EFBIG (and a signal that
// would end the process unless ignored). No privileges needed.
class FileSizeLimit {
public:
    // The soft limit may not exceed the hard limit, so the limit is set only when the hard limit
    // is unlimited or at least `limit`. For example, an append to "2\r\n" with room 3 asks for 6
    // bytes.
    explicit FileSizeLimit(qint64 limit)
    {
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0
            && (m_saved.rlim_max == RLIM_INFINITY || m_saved.rlim_max >= rlim_t(limit));
        if (!m_set)
            return;
        // Ignored before the limit is tightened: from then on a write past the limit gets EFBIG
        // instead of the signal ending the test process.
        m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = m_saved;
        tight.rlim_cur = rlim_t(limit);
        // If setrlimit fails, Set() is false and the row is skipped; the destructor still puts
        // back the handler changed just above.
        m_set = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedSignal);
    }
    // False means the caller leaves the outcome empty, and the row is skipped.
    [[nodiscard]] bool Set() const { return m_set; }

private:
    // The limits as they were found, put back by the destructor.
    rlimit m_saved{};
    // The SIGXFSZ handler that was in place before the constructor ignored the signal.
    void (*m_savedSignal)(int) = SIG_DFL;
    bool m_set = false;
};

} // namespace

// Lets both enums be table columns read back with QFETCH.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Obstacle)

class tst_DurableFile : public QObject {
    Q_OBJECT

private slots:
    // In these rows a `before` of kMissing means no file is created, and an `after` of kMissing
    // means the file must not exist afterwards. Every row that expects a failure expects `after`
    // to equal `before`, or to stay missing.
    void writeIsWholeOrLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<int>("room");
        // The expected causes are the system's error texts for ENOENT, EACCES, EISDIR and EFBIG.
        QTest::addColumn<QString>("cause"); // empty: the write succeeds
        QTest::addColumn<QByteArray>("after");

        // Longer than `header`, so a write into the old file that was not truncated would leave
        // the tail of `older` behind and fail the comparison.
        const QByteArray older("1\r\n5,.26\r\n7,.364\r\n an older, longer file than the new one\r\n");
        const QByteArray header("2\r\n");
        const QByteArray record("120,104\r\n");
        // 64 bytes, more than the 4 or 0 bytes of room the size-limit rows allow, so the limit
        // always cuts these writes.
        const QByteArray block(64, 'r');
        const QString noDirectory = QStringLiteral("No such file or directory");
        const QString denied = QStringLiteral("Permission denied");
        const QString isDirectory = QStringLiteral("Is a directory");
        const QString tooLarge = QStringLiteral("File too large");
        const auto R = Operation::Replace;
        const auto C = Operation::Copy;
        const auto A = Operation::Append;

        QTest::newRow("replace: a new file") << R << kMissing << header << Obstacle::None << 0 << QString() << header;
        QTest::newRow("replace: a longer file, whole")
            << R << older << header << Obstacle::None << 0 << QString() << header;
        QTest::newRow("replace: with nothing") << R << older << QByteArray("") << Obstacle::None << 0 << QString()
                                               << QByteArray("");
        QTest::newRow("copy: a new file") << C << kMissing << older << Obstacle::None << 0 << QString() << older;
        QTest::newRow("copy: a longer file, whole")
            << C << older << header << Obstacle::None << 0 << QString() << header;
        QTest::newRow("append: to the end") << A << header << record << Obstacle::None << 0 << QString()
                                            << header + record;
        QTest::newRow("append: creates a missing file")
            << A << kMissing << record << Obstacle::None << 0 << QString() << record;

        // For each operation the target stays missing. With a directory in the way, the check is
        // made on the directory itself instead of on bytes.
        for (const auto& [name, operation] : {std::pair{"replace", R}, std::pair{"copy", C}, std::pair{"append", A}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1: missing directory").arg(name)))
                << operation << kMissing << header << Obstacle::MissingDirectory << 0 << noDirectory << kMissing;
            QTest::newRow(qPrintable(QStringLiteral("%1: a directory in the way").arg(name)))
                << operation << kMissing << header << Obstacle::DirectoryInTheWay << 0 << isDirectory << kMissing;
        }

        // A replacement needs room for its temporary; a writable target in a
        // read-only directory is not written in place instead. An append
        // needs no room.
        QTest::newRow("replace: read-only directory")
            << R << older << header << Obstacle::ReadOnlyDirectory << 0 << denied << older;
        QTest::newRow("copy: read-only directory")
            << C << older << header << Obstacle::ReadOnlyDirectory << 0 << denied << older;
        // The target is writable by anyone and an append makes no temporary, so the append
        // succeeds and gives header + record.
        QTest::newRow("append: read-only directory")
            << A << header << record << Obstacle::ReadOnlyDirectory << 0 << QString() << header + record;

        // For Replace and Copy the limit is room alone (0 + 4 = 4 bytes), so the reason must read
        // "(only 4 of 64 bytes written)". With room 0 that phrase is not checked.
        QTest::newRow("replace: cut short") << R << older << block << Obstacle::SizeLimit << 4 << tooLarge << older;
        QTest::newRow("replace: no room at all") << R << older << block << Obstacle::SizeLimit << 0 << tooLarge << older;
        QTest::newRow("copy: cut short") << C << older << block << Obstacle::SizeLimit << 4 << tooLarge << older;
        // The limit is 3 (header) + 3 = 6 bytes, so 3 of the 9-byte record get in. The file must
        // come back to header alone, and the reason must read "(only 3 of 9 bytes written)".
        QTest::newRow("append: cut short") << A << header << record << Obstacle::SizeLimit << 3 << tooLarge << header;
        QTest::newRow("append: no room at all") << A << header << record << Obstacle::SizeLimit << 0 << tooLarge
                                                << header;

        // The copy has already written its first block when the source fails.
        QTest::newRow("copy: the source fails part way")
            << C << older << QByteArray() << Obstacle::FailingSource << 0 << QStringLiteral("Input/output error")
            << older;
    }

    void writeIsWholeOrLeavesTheFileAsItWas()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, bytes);
        QFETCH(Obstacle, obstacle);
        QFETCH(int, room);
        QFETCH(QString, cause);
        QFETCH(QByteArray, after);

        // Each row gets a fresh tree, so permissions and limits from one row never reach the next.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString directory = root.filePath(QStringLiteral("recordings"));
        const QString target = QDir(directory).filePath(QStringLiteral("target.Rdx"));
        if (obstacle != Obstacle::MissingDirectory)
            QVERIFY(QDir().mkdir(directory));
        if (before != kMissing)
            QVERIFY(Write(target, before));
        // Made after the Write above. Both rows using this obstacle start from kMissing, so the
        // path is still free.
        if (obstacle == Obstacle::DirectoryInTheWay)
            QVERIFY(QDir().mkdir(target));
        if (obstacle == Obstacle::ReadOnlyDirectory) {
            // Group and others alike: a root run drops only its user id.
            const auto readAndSearch = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther;
            // QTemporaryDir creates its directory readable only by its owner, so others need read
            // and search here before user 65534 can reach the target.
            QVERIFY(QFile::setPermissions(root.path(), readAndSearch | QFile::WriteOwner));
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                      | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
            QVERIFY(QFile::setPermissions(directory, readAndSearch));
        }

        // Only Copy reads this buffer; Replace and Append are handed `bytes` directly.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        FailingSource failing(8 << 20, 3 << 19);
        // The cast gives both branches of the conditional the same type, QIODevice&.
        QIODevice& source = obstacle == Obstacle::FailingSource ? static_cast<QIODevice&>(failing) : buffer;
        // Append is handled after the switch so that every path of the lambda returns an Outcome.
        const auto write = [&] {
            switch (operation) {
            case Operation::Replace:
                return DurableFile::Replace(target, bytes);
            case Operation::Copy:
                return DurableFile::Copy(source, target);
            case Operation::Append:
                break;
            }
            return DurableFile::Append(target, bytes);
        };

        // Stays empty when the obstacle could not be set up, which leads to the skip below.
        std::optional<Outcome> outcome;
        if (obstacle == Obstacle::ReadOnlyDirectory) {
            // Scoped to the write alone, so the user id is back before the checks and the cleanup.
            const Unprivileged unprivileged;
            if (unprivileged.PermissionsApply())
                outcome = write();
        } else if (obstacle == Obstacle::SizeLimit) {
            // Append grows a file that already has `before` in it, so its limit is the start size
            // plus room. The other operations start a new file, so their limit is room alone.
            const FileSizeLimit limit((operation == Operation::Append ? before.size() : 0) + room);
            if (limit.Set())
                outcome = write();
        } else {
            outcome = write();
        }
        // Gives the owner write access again so QTemporaryDir can remove the tree. It runs before
        // the skip, and its result is ignored because the directory may not exist.
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!outcome)
            QSKIP("this system gives no way to set up the obstacle");

        // A success must carry an empty reason. A failure must name its cause and, except when the
        // source failed, the target's path.
        if (cause.isEmpty()) {
            QVERIFY2(outcome->Succeeded(), qPrintable(outcome->Reason()));
            QVERIFY(outcome->Reason().isEmpty());
        } else {
            QVERIFY(outcome->Failed());
            QVERIFY2(outcome->Reason().contains(cause), qPrintable(outcome->Reason()));
            if (obstacle != Obstacle::FailingSource)
                QVERIFY2(outcome->Reason().contains(target), qPrintable(outcome->Reason()));
            if (obstacle == Obstacle::SizeLimit && room > 0)
                QVERIFY2(outcome->Reason().contains(
                             QStringLiteral("(only %1 of %2 bytes written)").arg(room).arg(bytes.size())),
                         qPrintable(outcome->Reason()));
        }

        // A directory at the target is checked only for still being a directory.
        if (obstacle == Obstacle::DirectoryInTheWay) {
            QVERIFY(QFileInfo(target).isDir());
        } else {
            QCOMPARE(testing::FileBytes(target), after);
        }
        // Nothing beside the target: no temporary, whatever became of the write.
        if (obstacle == Obstacle::MissingDirectory)
            QCOMPARE(Entries(root.path()), QStringList());
        else
            QCOMPARE(Entries(directory),
                     after == kMissing && obstacle != Obstacle::DirectoryInTheWay ? QStringList()
                                                                                 : QStringList{QStringLiteral("target.Rdx")});
    }

    // The settings file or a saved recording keeps who may read it.
    void replacementKeepsTheFileMode()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString target = root.filePath(QStringLiteral("Halvik.INI"));
        QVERIFY(Write(target, "old"));
        // Owner read-write plus group read: an explicit mode that the replacement must carry over
        // to the new file.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QFile::Permissions mode = QFile::permissions(target);
        QVERIFY(DurableFile::Replace(target, "new").Succeeded());
        QCOMPARE(QFile::permissions(target), mode);

        // A new file gets the mode any other new file gets, not a private one.
        const QString fresh = root.filePath(QStringLiteral("fresh.Rdx"));
        const QString plain = root.filePath(QStringLiteral("plain.Rdx"));
        // Both new files are made under the same umask, so a replacement that gave its new file a
        // private mode would differ here.
        QVERIFY(DurableFile::Replace(fresh, "1\r\n").Succeeded());
        QVERIFY(Write(plain, "1\r\n"));
        QCOMPARE(QFile::permissions(fresh), QFile::permissions(plain));
    }

    // A link names the file the user keeps; the file is replaced and the link stays.
    void linkIsFollowed()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString real = root.filePath(QStringLiteral("real.Rdx"));
        const QString link = root.filePath(QStringLiteral("link.Rdx"));
        QVERIFY(Write(real, "1\r\n5,.26\r\n"));
        // The test replaces the file through `link`. The link must remain and `real` must get the
        // new bytes.
        QVERIFY(QFile::link(real, link));
        QVERIFY(DurableFile::Replace(link, "2\r\n").Succeeded());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(testing::FileBytes(real), QByteArray("2\r\n"));
        // Exactly two entries: the link was not renamed over, and no temporary was left beside it.
        QCOMPARE(Entries(root.path()), (QStringList{QStringLiteral("link.Rdx"), QStringLiteral("real.Rdx")}));
    }

    // A device cannot be renamed over (and must not be, even by root): it
    // takes the bytes directly and stays the device it was.
    void deviceTakesTheBytesDirectly_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("cause"); // empty: the write succeeds
        // Both /dev/full rows expect this text in the reason, along with the device's path.
        const QString noSpace = QStringLiteral("No space left on the device");
        QTest::newRow("replace /dev/null") << Operation::Replace << QStringLiteral("/dev/null") << QString();
        QTest::newRow("append to /dev/null") << Operation::Append << QStringLiteral("/dev/null") << QString();
        QTest::newRow("replace /dev/full") << Operation::Replace << QStringLiteral("/dev/full") << noSpace;
        QTest::newRow("append to /dev/full") << Operation::Append << QStringLiteral("/dev/full") << noSpace;
    }

    void deviceTakesTheBytesDirectly()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, device);
        QFETCH(QString, cause);
        // A device missing on this system skips the row instead of failing it.
        if (!QFileInfo::exists(device))
            QSKIP("this system has no such device");
        // Listed before the write so that a leftover beside the device shows up as an extra name.
        const QStringList devicesBefore = Entries(QStringLiteral("/dev"));
        const QByteArray bytes("1\r\n");
        const Outcome outcome = operation == Operation::Replace ? DurableFile::Replace(device, bytes)
                                                                : DurableFile::Append(device, bytes);
        if (cause.isEmpty()) {
            QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Reason()));
        } else {
            QVERIFY(outcome.Failed());
            QVERIFY2(outcome.Reason().contains(device), qPrintable(outcome.Reason()));
            QVERIFY2(outcome.Reason().contains(cause), qPrintable(outcome.Reason()));
        }
        // The device must still exist and must not have become a regular file, which a rename over
        // it would have made.
        QVERIFY(QFileInfo::exists(device));
        QVERIFY(!QFileInfo(device).isFile());
        const QStringList devicesAfter = Entries(QStringLiteral("/dev"));
        // Names that contain, say, "null." must be no more numerous afterwards, so a temporary
        // named after the device shows up as an extra match.
        const QString name = QFileInfo(device).fileName() + QLatin1Char('.');
        QCOMPARE(devicesAfter.filter(name).size(), devicesBefore.filter(name).size());
    }
};

// Runs without a GUI, under a QCoreApplication.
QTEST_GUILESS_MAIN(tst_DurableFile)
#include "tst_durablefile.moc"
