#pragma once

// A Mosquitto broker of the test's own (its configuration file, a free
// loopback port, persistence in a temporary directory) and mosquitto_sub as
// a real subscriber. Never the system's broker.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

namespace brokertest {

// Mosquitto's programs; the broker is in /usr/sbin on Debian, outside a
// normal user's PATH.
inline QString FindTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    return path;
}

// A loopback port that nothing listens on right now.
inline std::uint16_t FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

inline bool Accepts(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

inline QString UserName()
{
    const passwd* user = ::getpwuid(::getuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs a program to its end; its output, or empty with `ok` false.
inline QByteArray Run(const QString& program, const QStringList& arguments, bool* ok, const QString& directory = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAll();
}

class Broker {
public:
    // `directory` holds the configuration, the persistence file and the log.
    explicit Broker(QString directory)
        : m_directory(std::move(directory))
    {
    }
    ~Broker() { Stop(); }
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    // Lines for the configuration: listeners after the first, TLS files,
    // password file. Global settings apply to every listener.
    QByteArray extraConfiguration;
    bool allowAnonymous = true;

    [[nodiscard]] std::uint16_t Port() const { return m_port; }
    // The running broker's process (to stop it answering with SIGSTOP); 0 when none.
    [[nodiscard]] qint64 ProcessId() const { return m_process ? m_process->processId() : 0; }
    [[nodiscard]] QString LogText() const
    {
        QFile file(QDir(m_directory).filePath(QStringLiteral("mosquitto.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Starts the broker (again, on the same port and with the same stored
    // sessions, after a Stop) and waits until it takes connections.
    [[nodiscard]] bool Start()
    {
        const QString program = FindTool(QStringLiteral("mosquitto"));
        if (program.isEmpty())
            return false;
        if (m_port == 0)
            m_port = FreePort();
        const QDir dir(m_directory);
        QByteArray config;
        config += "per_listener_settings false\n";
        config += "allow_anonymous " + QByteArray(allowAnonymous ? "true" : "false") + "\n";
        // As root the broker would drop to the user "mosquitto", who cannot
        // reach the test's directory; as anyone else the line does nothing.
        config += "user " + UserName().toLocal8Bit() + "\n";
        config += "persistence true\n";
        config += "persistence_location " + QDir::toNativeSeparators(m_directory).toLocal8Bit() + "/\n";
        config += "persistence_file broker.db\n";
        config += "log_dest file " + dir.filePath(QStringLiteral("mosquitto.log")).toLocal8Bit() + "\n";
        config += "log_type all\n";
        config += "listener " + QByteArray::number(m_port) + " 127.0.0.1\n";
        config += extraConfiguration;
        const QString configPath = dir.filePath(QStringLiteral("mosquitto.conf"));
        if (!WriteFile(configPath, config))
            return false;

        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(program, {QStringLiteral("-c"), configPath});
        if (!m_process->waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!Accepts(m_port)) {
            if (m_process->state() != QProcess::Running || waited.elapsed() > 20000)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Stops it as a service manager would (SIGTERM): the broker writes its
    // sessions and queued messages to the persistence file on the way out.
    void Stop()
    {
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(20000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }

private:
    QString m_directory;
    std::uint16_t m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

// mosquitto_sub at QoS 1, one line per message: retained flag, topic and
// payload.
class Subscriber {
public:
    struct Message {
        bool retained = false;
        QString topic;
        QByteArray payload;
    };

    // With a client id the session is persistent (clean session off): the
    // broker keeps the subscription and the messages for it while the
    // subscriber is away.
    Subscriber(std::uint16_t port, QStringList topics, QString clientId = {})
        : m_port(port)
        , m_topics(std::move(topics))
        , m_clientId(std::move(clientId))
        , m_probeTopic(QStringLiteral("probe/%1/%2").arg(::getpid()).arg(quintptr(this)))
    {
    }
    ~Subscriber() { Stop(); }
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

    // Starts it and waits until its subscriptions are in force: a probe
    // message, sent until it comes back, proves that.
    [[nodiscard]] bool Start()
    {
        QStringList arguments{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                              QString::number(m_port), QStringLiteral("-q"), QStringLiteral("1"),
                              QStringLiteral("-F"), QStringLiteral("%r|%t|%p")};
        if (!m_clientId.isEmpty())
            arguments << QStringLiteral("-c") << QStringLiteral("-i") << m_clientId;
        for (const QString& topic : m_topics)
            arguments << QStringLiteral("-t") << topic;
        arguments << QStringLiteral("-t") << m_probeTopic;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(FindTool(QStringLiteral("mosquitto_sub")), arguments);
        if (!m_process->waitForStarted(10000))
            return false;

        const QString publish = FindTool(QStringLiteral("mosquitto_pub"));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            QProcess::execute(publish, {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                        QString::number(m_port), QStringLiteral("-t"), m_probeTopic,
                                        QStringLiteral("-m"), QStringLiteral("probe")});
            for (int i = 0; i < 10; ++i) {
                Read();
                for (const Message& m : m_all)
                    if (m.topic == m_probeTopic)
                        return true;
                QTest::qWait(20);
            }
            if (m_process->state() != QProcess::Running)
                return false;
        }
        return false;
    }

    // Ends it with SIGTERM: it disconnects, and what it printed is all there.
    void Stop()
    {
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(10000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        Read();
        m_process.reset();
    }

    // The messages so far, the probes left out.
    [[nodiscard]] QList<Message> Messages()
    {
        Read();
        QList<Message> messages;
        for (const Message& m : m_all)
            if (m.topic != m_probeTopic)
                messages.append(m);
        return messages;
    }

    [[nodiscard]] QList<Message> MessagesOn(const QString& topic)
    {
        QList<Message> on;
        for (const Message& m : Messages())
            if (m.topic == topic)
                on.append(m);
        return on;
    }

private:
    void Read()
    {
        if (!m_process)
            return;
        m_buffer += m_process->readAllStandardOutput();
        qsizetype end = 0;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            const qsizetype first = line.indexOf('|');
            const qsizetype second = first < 0 ? -1 : line.indexOf('|', first + 1);
            if (second < 0)
                continue;
            m_all.append(Message{line.left(first) == "1", QString::fromUtf8(line.mid(first + 1, second - first - 1)),
                                 line.mid(second + 1)});
        }
    }

    std::uint16_t m_port;
    QStringList m_topics;
    QString m_clientId;
    QString m_probeTopic;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_buffer;
    QList<Message> m_all;
};

} // namespace brokertest
