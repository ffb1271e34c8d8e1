#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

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
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& programDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True for the first program in the directory, which then listens.
    [[nodiscard]] bool Acquire();

    // From a second program: `plotFile` (absolute; empty for none) goes to
    // the first. False when the first could not be reached.
    [[nodiscard]] bool HandOver(const QString& plotFile, int timeoutMs = 5000);

    // The socket's name for a directory.
    [[nodiscard]] static QString ServerName(const QString& programDirectory);

signals:
    // A second program asked the first to open this recording in its viewer.
    void OpenRequested(const QString& plotFile);
    // A second program was started without a file: come to the front.
    void RaiseRequested();

private:
    void Server_NewConnection();

    QString m_directory;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace halvik
