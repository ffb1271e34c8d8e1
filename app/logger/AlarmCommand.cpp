/*
 * Runs the user's command once for each alarm raised or cleared, with one process at a time.
 * Handle builds an environment from the journal line and queues it, and RunNext starts the oldest
 * queued one when nothing runs. A run is finished in Ended, which is reached from the process's
 * finished signal, from a failure to start, or from the time-limit timer. Ended stops the timer,
 * hands the process to deleteLater and starts the next waiting run, so m_process and m_timer are
 * shared by all three paths.
 */
#include "AlarmCommand.h"
#include "common/LogCategories.h"

#include "common/NumberText.h"

#include <QDebug>
#include <QProcess>

namespace halvik {

AlarmCommand::AlarmCommand(QStringList command, QString port, std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent)
    , m_command(std::move(command))
    , m_port(std::move(port))
    , m_timeLimit(timeLimit)
{
    m_timer.setSingleShot(true);
    // Nothing is done when the run has already ended. Disconnecting first keeps the finished()
    // that kill() causes from calling Ended a second time. A 30000 ms limit reads "30 s" and 2500
    // ms reads "2.5 s".
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_process)
            return;
        // The process is gone before Ended runs: finished() is not waited for.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
        Ended(QStringLiteral("did not finish within %1 s and was stopped")
                  .arg(QString::number(double(m_timeLimit.count()) / 1000)));
    });
}

// The process is disconnected before it is killed, so its finished() cannot reach Ended, and start
// a queued run, while this object is being destroyed.
AlarmCommand::~AlarmCommand()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void AlarmCommand::Handle(const JournalLine& line, double threshold)
{
    // A raised alarm reports the line's "value" and a cleared one reports its "peak". Any other
    // event returns before anything is queued.
    const bool raised = line.event == QLatin1String(JournalEvent::kAlarm);
    if (!raised && line.event != QLatin1String(JournalEvent::kAlarmCleared))
        return;
    // The system environment is the base, so the command keeps PATH and the rest, and the alarm's
    // values are added on top of it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HALVIK_EVENT"), line.event);
    const double value = line.extra.value(raised ? QStringLiteral("value") : QStringLiteral("peak")).toDouble();
    environment.insert(QStringLiteral("HALVIK_VALUE"), NumberText(value, 3));
    environment.insert(QStringLiteral("HALVIK_THRESHOLD"), NumberText(threshold, 3));
    environment.insert(QStringLiteral("HALVIK_KIND"), line.extra.value(QStringLiteral("kind")).toString());
    environment.insert(QStringLiteral("HALVIK_TIME"), JournalTimeText(line.timeMs));
    environment.insert(QStringLiteral("HALVIK_PORT"), m_port);
    // The broker's password never reaches a command of the user's.
    environment.remove(QStringLiteral("HALVIK_MQTT_PASSWORD"));
    m_waiting.push_back(std::move(environment));
    // The queue holds at most kWaitingKept entries, and one more may be running. With 16 waiting,
    // a 17th push drops the oldest and logs a warning.
    if (m_waiting.size() > kWaitingKept) {
        m_waiting.pop_front();
        qCWarning(lcLogger).noquote() << QStringLiteral("on-alarm: more than %1 alarms wait for the command; the oldest is "
                                               "passed over")
                                    .arg(kWaitingKept);
    }
    RunNext();
}

void AlarmCommand::RunNext()
{
    // A run in progress keeps the rest waiting. Its Ended call comes back here.
    if (m_process || m_waiting.empty())
        return;
    QProcessEnvironment environment = std::move(m_waiting.front());
    m_waiting.pop_front();
    // The event is kept because the failure message in Ended names it.
    m_event = environment.value(QStringLiteral("HALVIK_EVENT"));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    // What the command prints goes to the log as its own lines would.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard input is the null device, so a command that reads input gets end of file at once.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process.get(), &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // A crash is reported before the exit code is looked at, because the code means nothing
        // after a signal.
        if (status == QProcess::CrashExit)
            Ended(QStringLiteral("ended by a signal"));
        else if (exitCode != 0)
            Ended(QStringLiteral("exited with status %1").arg(exitCode));
        else
            Ended({});
    });
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failure to start ends the run here. Other errors are left to finished() or the
        // timer.
        if (error == QProcess::FailedToStart)
            Ended(QStringLiteral("could not be started: ") + m_process->errorString());
    });
    // The timer starts before start(). If the failure to start is reported inside start(), the
    // timer.stop() in Ended then comes last and is not undone.
    m_timer.start(m_timeLimit);
    // The first word is the program and the rest are its arguments, so m_command must hold at
    // least one entry.
    m_process->start(m_command.constFirst(), m_command.mid(1));
}

void AlarmCommand::Ended(const QString& failure)
{
    m_timer.stop();
    // An empty failure means the run succeeded and nothing is logged. A failure logs, for example,
    // "on-alarm: /usr/local/bin/beep for alarm exited with status 2".
    if (!failure.isEmpty())
        qCWarning(lcLogger).noquote() << QStringLiteral("on-alarm: %1 for %2 %3").arg(m_command.constFirst(), m_event, failure);
    // Deleted later: this may run inside one of the process's own signals.
    if (m_process) {
        // Any later signal from the process being dropped can no longer call Ended.
        m_process->disconnect(this);
        m_process.release()->deleteLater();
    }
    // RunEnded is emitted while m_process is null, before the next waiting run is started.
    emit RunEnded();
    RunNext();
}

} // namespace halvik
