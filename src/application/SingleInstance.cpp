#include "SingleInstance.h"
#include "common/LogCategories.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvik {

namespace {

// One request a connection, UTF-8, ended by a line feed: "raise", or "open "
// and the path percent-encoded (a path may hold a line feed, and must not
// become a second request).
constexpr qsizetype kMaxRequest = 64 * 1024;
constexpr int kWatchIntervalMs = 1000;
constexpr int kRetryPauseMs = 50;

// A folder only this user can enter: no one else can make or take a socket
// in it.
bool IsPrivateDirectory(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The other end of a local connection runs as this user.
bool PeerIsThisUser(qintptr descriptor)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    return descriptor >= 0
        && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& programDirectory, QObject* parent)
    : QObject(parent)
    , m_directory(QFileInfo(programDirectory).absoluteFilePath())
    , m_lock(QDir(programDirectory).filePath(QStringLiteral("Halvik.lock")))
{
    // Held for as long as the program runs, however long that is; a lock
    // whose program is gone is stale at once.
    m_lock.setStaleLockTime(0);
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (!IsListening())
            Listen();
    });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateDirectory(runtime))
        return QDir(runtime).absolutePath();
    // Made with mode 0700 if missing; one that is there must already be the
    // user's own and closed to others, or it was made by someone else.
    const QString fallback = QDir(QDir::tempPath()).filePath(QStringLiteral("halvik-%1").arg(::geteuid()));
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    return IsPrivateDirectory(fallback) ? fallback : QString();
}

QString SingleInstance::ServerName(const QString& programDirectory)
{
    const QString directory = SocketDirectory();
    if (directory.isEmpty())
        return {};
    const QByteArray key = QFileInfo(programDirectory).absoluteFilePath().toUtf8();
    return QDir(directory).filePath(
        QStringLiteral("halvik-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24)));
}

bool SingleInstance::Acquire()
{
    if (!m_lock.tryLock(0))
        return false;
    m_server = std::make_unique<QLocalServer>();
    // Only this user's programs may hand files over.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::Server_NewConnection);
    Listen();
    m_watch.start();
    return true;
}

void SingleInstance::Listen()
{
    const QString name = ServerName(m_directory);
    if (!name.isEmpty()) {
        // A socket left by a program that crashed: the lock says it is ours now.
        QLocalServer::removeServer(name);
        if (m_server->listen(name)) {
            if (m_failureSaid)
                qCInfo(lcApplication).noquote() << QStringLiteral("Halvik: listening again for a second start at %1").arg(name);
            m_failureSaid = false;
            return;
        }
    }
    if (m_failureSaid)
        return;
    m_failureSaid = true;
    if (name.isEmpty())
        qCWarning(lcApplication).noquote() << QStringLiteral("Halvik: no folder of this user's own for the socket a second start "
                                               "would hand its file to (XDG_RUNTIME_DIR unset, and %1 not private)")
                                    .arg(QDir(QDir::tempPath()).filePath(QStringLiteral("halvik-%1").arg(::geteuid())));
    else
        qCWarning(lcApplication).noquote() << QStringLiteral("Halvik: cannot listen at %1 for a second start: %2")
                                    .arg(name, m_server->errorString());
}

bool SingleInstance::HandOver(const QString& plotFile, int timeoutMs)
{
    const QString name = ServerName(m_directory);
    if (name.isEmpty())
        return false;
    QElapsedTimer waited;
    waited.start();
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(std::max(0, timeoutMs - int(waited.elapsed()))))
            break;
        const QLocalSocket::LocalSocketError error = socket.error();
        socket.abort();
        // Not there yet (the first took the lock and is about to listen), or
        // a socket left behind: worth another try while there is time.
        const bool early = error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
        if (!early || waited.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    if (!PeerIsThisUser(socket.socketDescriptor())) {
        qCWarning(lcApplication).noquote() << QStringLiteral("Halvik: %1 is served by another user; nothing handed over").arg(name);
        return false;
    }
    const QByteArray request =
        (plotFile.isEmpty() ? QByteArray("raise") : QByteArray("open ") + plotFile.toUtf8().toPercentEncoding()) + '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The first program closes the connection once it has the request.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

void SingleInstance::Server_NewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_connections >= MaxConnections || !PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(RequestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequest)
                    socket->abort();
                return;
            }
            const QByteArray request = socket->readLine(kMaxRequest).chopped(1);
            socket->disconnectFromServer();
            if (request == "raise")
                emit RaiseRequested();
            else if (request.startsWith("open "))
                emit OpenRequested(QString::fromUtf8(QByteArray::fromPercentEncoding(request.mid(5))));
        });
    }
}

} // namespace halvik
