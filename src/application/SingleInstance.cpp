#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace halvik {

namespace {

// One request a connection: "open <path>" or "raise", UTF-8, ended by a line feed.
constexpr qsizetype kMaxRequest = 64 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString& programDirectory, QObject* parent)
    : QObject(parent)
    , m_directory(QFileInfo(programDirectory).absoluteFilePath())
    , m_lock(QDir(programDirectory).filePath(QStringLiteral("Halvik.lock")))
{
    // Held for as long as the program runs, however long that is; a lock
    // whose program is gone is stale at once.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName(const QString& programDirectory)
{
    const QByteArray key = QFileInfo(programDirectory).absoluteFilePath().toUtf8();
    return QStringLiteral("halvik-")
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

bool SingleInstance::Acquire()
{
    if (!m_lock.tryLock(0))
        return false;
    m_server = std::make_unique<QLocalServer>();
    // Only this user's programs may hand files over.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ServerName(m_directory);
    // A socket left by a program that crashed: the lock says it is ours now.
    QLocalServer::removeServer(name);
    if (m_server->listen(name))
        connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::Server_NewConnection);
    return true;
}

bool SingleInstance::HandOver(const QString& plotFile, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName(m_directory));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray request =
        (plotFile.isEmpty() ? QByteArray("raise") : QByteArray("open ") + plotFile.toUtf8()) + '\n';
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
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequest)
                    socket->abort();
                return;
            }
            const QString request = QString::fromUtf8(socket->readLine(kMaxRequest)).chopped(1);
            socket->disconnectFromServer();
            if (request == QLatin1String("raise"))
                emit RaiseRequested();
            else if (request.startsWith(QLatin1String("open ")))
                emit OpenRequested(request.mid(5));
        });
    }
}

} // namespace halvik
