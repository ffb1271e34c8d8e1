#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace halvik {

// One Halvik per program directory: two would share Temp.Rdx, interleave
// their records in it, and the second one's start, Clear or mode change
// would wipe the first one's recording.
//
// The first program takes a lock file in the directory (a lock left by a
// program that crashed is taken over) and listens on a local socket named
// after the directory. A second one takes nothing and touches no file: it
// hands the first its plot file, or asks it to come to the front, and ends.
//
// The socket lives in a folder only its user can enter ($XDG_RUNTIME_DIR, or
// a folder of mode 0700 of the user's own in the temporary folder), so no
// other user can take its name first; each side checks that the other end
// runs as the same user. The server holds a few connections at a time, each
// for a moment, and listens again when the system made it stop.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxConnections = 8;
    // A connection that has not sent its whole request by then is closed.
    static constexpr int RequestTimeoutMs = 2000;

    explicit SingleInstance(const QString& programDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True for the first program in the directory, which then listens (a
    // socket that cannot be made is said in the log; the program runs on).
    [[nodiscard]] bool Acquire();

    // From a second program: `plotFile` (absolute; empty for none) goes to
    // the first. A first program that took the lock but is not listening yet
    // (both started at once) is tried again until `timeoutMs` has passed.
    // False when the first could not be reached, or runs as another user.
    [[nodiscard]] bool HandOver(const QString& plotFile, int timeoutMs = 5000);

    // The socket's path for a directory; empty when there is no private
    // folder to put it in.
    [[nodiscard]] static QString ServerName(const QString& programDirectory);
    // The folder of the sockets: private to the user, made when missing.
    [[nodiscard]] static QString SocketDirectory();

    [[nodiscard]] bool IsListening() const { return m_server && m_server->isListening(); }

signals:
    // A second program asked the first to open this recording in its viewer.
    void OpenRequested(const QString& plotFile);
    // A second program was started without a file: come to the front.
    void RaiseRequested();

private:
    void Listen();
    void Server_NewConnection();

    QString m_directory;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    int m_connections = 0;
    // Qt's server closes for good when accepting fails (out of descriptors):
    // it is checked now and then and made to listen again.
    QTimer m_watch;
    bool m_failureSaid = false;
};

} // namespace halvik
