#pragma once

#include "plotfile/Journal.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>

class QProcess;

namespace halvik {

// A command of the user's run when an alarm is raised or cleared (a
// notification tool, a mail, a buzzer). It is started without a shell: the
// command line is split once, when it is given, and the alarm's values reach
// it only in its environment, so no value can change what runs:
//   HALVIK_EVENT      alarm or alarm_cleared
//   HALVIK_VALUE      the value that raised it, or the peak when cleared
//   HALVIK_THRESHOLD  the threshold
//   HALVIK_KIND       CPS or dose
//   HALVIK_TIME       the journal's time, UTC ISO 8601
//   HALVIK_PORT       the counter's port as given
// At most one runs at a time; the events that come meanwhile wait their
// turn (the newest 16 kept). One that runs past its time limit is stopped;
// a failure is logged and never stops the recording.
class AlarmCommand : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTimeLimit{30000};
    static constexpr std::size_t kWaitingKept = 16;

    AlarmCommand(QStringList command, QString port, std::chrono::milliseconds timeLimit = kTimeLimit,
                 QObject* parent = nullptr);
    ~AlarmCommand() override;

    // Runs the command for an alarm raised or cleared; other lines are passed over.
    void Handle(const JournalLine& line, double threshold);
    [[nodiscard]] bool Running() const { return m_process != nullptr; }
    [[nodiscard]] std::size_t Waiting() const { return m_waiting.size(); }

signals:
    // A run ended (in whatever way), for those who wait for it.
    void RunEnded();

private:
    void RunNext();
    void Ended(const QString& failure);

    QStringList m_command;
    QString m_port;
    std::chrono::milliseconds m_timeLimit;
    std::deque<QProcessEnvironment> m_waiting;
    std::unique_ptr<QProcess> m_process;
    QString m_event;
    QTimer m_timer;
};

} // namespace halvik
