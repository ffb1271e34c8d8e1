#pragma once

// What the tests that run halvik-logger as a program share: the counter
// simulator on a fixed device name, and an environment that keeps the
// logger away from the machine's user (no publish.conf, no password).
// The test defines HALVIK_GEIGER_SIM.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace loggertest {

// The simulator, its device linked at `link`, with `arguments` (rate, burst).
class Counter {
public:
    explicit Counter(const QString& link, QStringList arguments = {QStringLiteral("--cps"), QStringLiteral("20")})
    {
        arguments << QStringLiteral("--link") << link;
        m_process.start(QStringLiteral(HALVIK_GEIGER_SIM), arguments);
        m_started = m_process.waitForStarted(10000);
        QElapsedTimer waited;
        waited.start();
        while (m_started && !QFileInfo::exists(link) && waited.elapsed() < 10000)
            QTest::qWait(20);
    }
    ~Counter() { Stop(); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    [[nodiscard]] bool Started() const { return m_started; }

private:
    QProcess m_process;
    bool m_started = false;
};

// The test's folder stands for the user's configuration and data.
inline QProcessEnvironment LoggerEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.remove(QStringLiteral("HALVIK_MQTT_PASSWORD"));
    return environment;
}

} // namespace loggertest
