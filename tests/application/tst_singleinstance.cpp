// One Halvik per program directory: the lock, the hand-over of a recording,
// a lock left by a crash, and two real programs started in one folder.

#include "application/SingleInstance.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace halvik;

namespace {

// Sets an environment variable for one test and puts it back after.
class Variable {
public:
    // A null value unsets the variable; any other value, even an empty one, sets it.
    Variable(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // m_had tells a variable set to an empty value from one that was unset, so each is put back as
    // it was.
    ~Variable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Points to the caller's string, which must outlive this object; string literals are passed.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Permission bits including setuid, setgid and sticky, such as 0700; -1 when the path cannot be
// examined.
int ModeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT

private slots:
    void theSecondHandsItsRequestToTheFirst_data()
    {
        QTest::addColumn<QString>("plotFile");
        QTest::newRow("a recording") << "/home/ann/runs/week 1.Rdx";
        // An empty name asks the first program only to come to the front.
        QTest::newRow("nothing: come to the front") << "";
        // The name, line feed and all, must arrive as one open request, not as two.
        QTest::newRow("a line feed in the name") << "/home/ann/runs/week 1.Rdx\nopen /dev/zero";
        // Percent signs must arrive unchanged rather than be read as escapes or format codes.
        QTest::newRow("percent signs in the name") << "/home/ann/runs/100%25 %s done.Rdx";
        QTest::newRow("letters beyond ASCII") << "/home/ann/Zähler/Messung µ.Rdx";
    }
    void theSecondHandsItsRequestToTheFirst()
    {
        QFETCH(QString, plotFile);
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.Acquire());
        QSignalSpy opened(&first, &SingleInstance::OpenRequested);
        QSignalSpy raised(&first, &SingleInstance::RaiseRequested);

        SingleInstance second(dir.path());
        // The second cannot take the lock and so hands its request over instead.
        QVERIFY(!second.Acquire());
        QVERIFY(second.HandOver(plotFile, 300));
        // Exactly one of the two signals fires, whichever the name calls for.
        QTRY_COMPARE(opened.size() + raised.size(), 1);
        if (plotFile.isEmpty())
            QCOMPARE(raised.size(), 1);
        else
            QCOMPARE(opened.constFirst().constFirst().toString(), plotFile);
        // Waits a little longer to show that no second signal follows the first.
        QTest::qWait(50);
        QCOMPARE(opened.size() + raised.size(), 1);
    }

    // The socket's folder is the user's alone, so no other user can make a
    // socket of that name first.
    void theSocketIsInAPrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR: "private", "open" (0755), "unset"
        QTest::addColumn<QString>("fallback"); // the temporary folder's halvik-UID: "none", "private", "open", "not a folder"
        QTest::addColumn<QString>("where");    // "runtime", "fallback", or "nowhere"
        QTest::newRow("the runtime folder") << "private" << "none" << "runtime";
        QTest::newRow("no runtime folder: a private one made") << "unset" << "none" << "fallback";
        QTest::newRow("a runtime folder open to others is not used") << "open" << "none" << "fallback";
        QTest::newRow("a private fallback already there") << "unset" << "private" << "fallback";
        QTest::newRow("a fallback open to others") << "unset" << "open" << "nowhere";
        QTest::newRow("a fallback that is a file") << "unset" << "not a folder" << "nowhere";
    }
    void theSocketIsInAPrivateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(QString, where);
        QTemporaryDir dir;
        const QString runtimeDir = dir.filePath(QStringLiteral("run"));
        const QString tempDir = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(runtimeDir) && QDir().mkpath(tempDir));
        // "open" gives the runtime folder 0755; every other row gives it 0700.
        QCOMPARE(::chmod(QFile::encodeName(runtimeDir).constData(), runtime == QLatin1String("open") ? 0755 : 0700), 0);
        const Variable runtimeVariable("XDG_RUNTIME_DIR",
                                       runtime == QLatin1String("unset") ? QByteArray() : QFile::encodeName(runtimeDir));
        const Variable tempVariable("TMPDIR", QFile::encodeName(tempDir));
        // The fallback folder is named for the effective user: user 1000 gets halvik-1000 inside
        // TMPDIR.
        const QString fallbackDir = QDir(tempDir).filePath(QStringLiteral("halvik-%1").arg(::geteuid()));
        if (fallback == QLatin1String("not a folder")) {
            // An empty file takes the fallback's name, so no folder can be made there.
            QFile file(fallbackDir);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (fallback != QLatin1String("none")) {
            QVERIFY(QDir().mkpath(fallbackDir));
            QCOMPARE(::chmod(QFile::encodeName(fallbackDir).constData(), fallback == QLatin1String("open") ? 0777 : 0700), 0);
        }

        const QString programDir = dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(programDir));
        // Made after the variables, so it is destroyed before they put the environment back.
        SingleInstance first(programDir);
        // With no usable folder a warning is expected. The lock is still taken, but nothing
        // listens.
        if (where == QLatin1String("nowhere"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no folder of this user's own")));
        QVERIFY(first.Acquire());
        const QString name = SingleInstance::ServerName(programDir);
        if (where == QLatin1String("nowhere")) {
            QVERIFY(name.isEmpty());
            QVERIFY(!first.IsListening());
            return;
        }
        QVERIFY(first.IsListening());
        const QString folder = where == QLatin1String("runtime") ? runtimeDir : fallbackDir;
        // The socket lies directly in the chosen folder, and the folder is private even when
        // Acquire made it.
        QCOMPARE(QFileInfo(name).absolutePath(), folder);
        QVERIFY(QFileInfo::exists(name));
        QCOMPARE(ModeOf(folder), 0700);

        QSignalSpy opened(&first, &SingleInstance::OpenRequested);
        SingleInstance second(programDir);
        // A hand-over still reaches the first program at that place.
        QVERIFY(second.HandOver(QStringLiteral("/data/run.Rdx"), 300));
        QTRY_COMPARE(opened.size(), 1);
    }

    // A socket of the right name served by another user gets nothing.
    void aServerOfAnotherUserGetsNothing()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to serve as another user");
        QTemporaryDir dir;
        const QString runtimeDir = dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtimeDir));
        QCOMPARE(::chmod(QFile::encodeName(runtimeDir).constData(), 0700), 0);
        // Lets the other user pass through the test folder to the runtime folder.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const Variable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
        const QString programDir = dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(programDir));
        const QByteArray name = QFile::encodeName(SingleInstance::ServerName(programDir));
        // The name is computed while the runtime folder is private, so it lies in that folder.
        QVERIFY(name.startsWith(QFile::encodeName(runtimeDir)));

        // Another user's server, made while the folder was open to it: it
        // tells by its exit status whether a byte came.
        QCOMPARE(::chmod(QFile::encodeName(runtimeDir).constData(), 0777), 0);
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // The group is changed before the user, since after setuid the process could no longer
            // change it. Exit 3 means the switch failed, 4 that binding or listening did.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
            if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 4) != 0)
                ::_exit(4);
            (void)!::write(ready[1], "r", 1);
            const int connection = ::accept(server, nullptr, nullptr);
            char byte = 0;
            ::_exit(::read(connection, &byte, 1) > 0 ? 1 : 0);
        }
        QVERIFY(child > 0);
        // Kills and reaps the child on every way out of the test.
        const auto reap = qScopeGuard([child] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        ::close(ready[1]);
        // The parent closed its write end, so this read returns 0 rather than blocking if the
        // child dies before writing.
        char byte = 0;
        const ssize_t readyRead = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (readyRead != 1) {
            int status = -1;
            ::waitpid(child, &status, 0);
            QFAIL(qPrintable(QStringLiteral("the other user's server did not start: status %1").arg(status)));
        }
        // Private again, as the check needs, while the socket stays owned by the other user.
        QCOMPARE(::chmod(QFile::encodeName(runtimeDir).constData(), 0700), 0);

        SingleInstance second(programDir);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("served by another user")));
        // The second finds the socket owned by another user, warns, and sends nothing.
        QVERIFY(!second.HandOver(QStringLiteral("/data/run.Rdx"), 1000));
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Exit 0: the connection was accepted but no byte was read.
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Idle connections are few and short: they cannot keep a second start
    // out for long.
    void idleConnectionsAreBounded_data()
    {
        QTest::addColumn<int>("idle");
        QTest::addColumn<QByteArray>("sent"); // by each idle connection
        // The first row fills exactly the number of connections the server holds; the others
        // exceed it.
        QTest::newRow("as many as it holds") << SingleInstance::MaxConnections << QByteArray();
        QTest::newRow("many silent ones") << 40 << QByteArray();
        // Each sends the start of a request and never finishes it.
        QTest::newRow("many half requests") << 40 << QByteArray("open /ho");
    }
    void idleConnectionsAreBounded()
    {
        QFETCH(int, idle);
        QFETCH(QByteArray, sent);
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.Acquire());
        QSignalSpy opened(&first, &SingleInstance::OpenRequested);
        std::vector<std::unique_ptr<QLocalSocket>> sockets;
        for (int i = 0; i < idle; ++i) {
            sockets.push_back(std::make_unique<QLocalSocket>());
            sockets.back()->connectToServer(SingleInstance::ServerName(dir.path()));
            QVERIFY(sockets.back()->waitForConnected(1000));
            if (!sent.isEmpty())
                sockets.back()->write(sent);
        }
        const auto connected = [&sockets] {
            return std::count_if(sockets.begin(), sockets.end(), [](const auto& socket) {
                return socket->state() == QLocalSocket::ConnectedState;
            });
        };
        // Connections beyond the limit are dropped, so at most MaxConnections remain open.
        QTRY_VERIFY(connected() <= SingleInstance::MaxConnections);
        // Each is closed after its time.
        QTRY_COMPARE_WITH_TIMEOUT(connected(), 0, 3 * SingleInstance::RequestTimeoutMs + 5000);
        QVERIFY(first.IsListening());
        SingleInstance second(dir.path());
        // After the idle ones are gone, a real request still gets through.
        QVERIFY(second.HandOver(QStringLiteral("/data/run.Rdx"), 300));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.constFirst().constFirst().toString(), QStringLiteral("/data/run.Rdx"));
    }

    // Out of descriptors, Qt's server stops listening for good; it listens
    // again once there are descriptors to spare.
    void itListensAgainAfterAServerError()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.Acquire());
        QSignalSpy opened(&first, &SingleInstance::OpenRequested);
        rlimit limit {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit saved = limit;
        // Puts the descriptor limit back on every way out of the test.
        const auto restore = qScopeGuard([&saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });
        // Just enough descriptors for the clients: none for the server's accept.
        std::vector<int> clients;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(SingleInstance::ServerName(dir.path()));
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        // dup returns the lowest free descriptor. If it is 5, a limit of 7 leaves descriptors 5
        // and 6 for clients.
        int highest = ::dup(0);
        ::close(highest);
        limit.rlim_cur = rlim_t(highest + 2);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        // Opens client connections until a socket or a connect fails, using up the descriptors.
        for (;;) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0)
                break;
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                break;
            }
            clients.push_back(fd);
        }
        QVERIFY(!clients.empty());
        // The server's accept has no descriptor left and stops listening.
        QTRY_VERIFY(!first.IsListening());
        ::setrlimit(RLIMIT_NOFILE, &saved);
        for (const int fd : clients)
            ::close(fd);
        // With descriptors free again, the server starts listening by itself.
        QTRY_VERIFY(first.IsListening());
        SingleInstance second(dir.path());
        QVERIFY(second.HandOver(QStringLiteral("/data/after.Rdx"), 300));
        QTRY_COMPARE(opened.size(), 1);
    }

    // Two programs started at the same instant: the second finds the first
    // holding the lock but not listening yet, and tries again.
    void aSecondStartedAtTheSameInstantWaitsForTheFirst()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QSignalSpy opened(&first, &SingleInstance::OpenRequested);
        SingleInstance second(dir.path());
        bool handed = false;
        // The hand-over starts before the first program holds the lock and keeps trying until it
        // is served. handed is read only after join.
        std::thread secondProgram([&] { handed = second.HandOver(QStringLiteral("/data/same-instant.Rdx"), 5000); });
        // The hand-over is already trying before the first program takes the lock.
        QTest::qWait(300);
        QVERIFY(first.Acquire());
        QTRY_COMPARE(opened.size(), 1);
        secondProgram.join();
        QVERIFY(handed);
        QCOMPARE(opened.constFirst().constFirst().toString(), QStringLiteral("/data/same-instant.Rdx"));
    }

    void anotherFolderIsAnotherProgram()
    {
        QTemporaryDir one;
        QTemporaryDir two;
        SingleInstance first(one.path());
        SingleInstance second(two.path());
        QVERIFY(first.Acquire());
        QVERIFY(second.Acquire());
        // Each program directory gets its own server name, so two copies never meet.
        QVERIFY(SingleInstance::ServerName(one.path()) != SingleInstance::ServerName(two.path()));
    }

    void aLockLeftByACrashIsTakenOver()
    {
        QTemporaryDir dir;
        // The lock of a program that is gone (no such process).
        QFile stale(dir.filePath(QStringLiteral("Halvik.lock")));
        // Lines with a process number no process has, a program name and this machine's host name,
        // so the lock's owner is gone.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("999999999\nhalvik\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        SingleInstance instance(dir.path());
        // The stale lock does not keep a new program out.
        QVERIFY(instance.Acquire());
    }

    // The real program, copied into a folder of its own (a portable copy
    // keeps its files beside it), started twice.
    void aSecondProgramTouchesNoFile()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("halvik"));
        // HALVIK_PROGRAM is the built program; the copy works in this folder, beside its own
        // files.
        QVERIFY(QFile::copy(QStringLiteral(HALVIK_PROGRAM), program));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Offscreen, so no display is needed. With no ports listed, and a config folder inside the
        // test folder, the user's settings are left untouched.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HALVIK_PORTS"), QString());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        const QString temp = dir.filePath(QStringLiteral("Temp.Rdx"));
        // The working recording appears once the first program is running.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(temp), 15000);
        const QByteArray before = testing::FileBytes(temp);
        const QDateTime modified = QFileInfo(temp).lastModified();

        const QString recording = dir.filePath(QStringLiteral("run.Rdx"));
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\r\n5,.26\r\n");
        file.close();
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {recording});
        // The second hands the recording over and exits by itself with status 0.
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // Contents and time of change are both unchanged: the second program did not touch the
        // working file.
        QCOMPARE(testing::FileBytes(temp), before);
        QCOMPARE(QFileInfo(temp).lastModified(), modified);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Recovered"))));
        // The first program keeps running after the hand-over.
        QCOMPARE(first.state(), QProcess::Running);

        // Stops the first program so the test folder can be removed.
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
