#pragma once

#include "AlarmCommand.h"
#include "publish/SessionPublishing.h"
#include "session/MonitorSession.h"
#include "web/WebServer.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace halvik {

class LoggerWeb;

// 4213 -> "4,213", as the log says counts of records.
[[nodiscard]] QString GroupedText(std::int64_t value);
// How long a recording went without records: "42 s", "5 min 03 s",
// "1 h 05 min", "2 d 3 h".
[[nodiscard]] QString DowntimeText(std::int64_t ms);

// The live session with nobody watching: it records every period, publishes
// it when a broker is configured, and logs what a person would have seen in
// the window (the counter silent or back, a record not written, the broker
// connected or lost) one line per event.
class UnattendedLogger : public QObject {
    Q_OBJECT

public:
    UnattendedLogger(SessionPlatform& platform, QString output, std::int16_t portNumber, QString portText,
                     const TimeMode& mode, const Settings& settings, std::optional<PublisherOptions> publishing,
                     bool verbose);
    ~UnattendedLogger() override;

    // Runs `command` (a program and its arguments) on every alarm raised or
    // cleared from now on.
    void RunOnAlarm(const QStringList& command);

    // Goes on with the plot file and starts; a plot file it may not record
    // to is the failure, and nothing was touched.
    [[nodiscard]] Outcome Begin();
    // Serves the read-only web page and /metrics (before Begin, which then
    // hands it the recording's history); a port that cannot be had is the
    // failure.
    [[nodiscard]] Outcome ServeWeb(WebServerOptions options);
    // The record under way is already written (every tick writes its own);
    // what waits for the broker has at most two seconds, then "offline".
    // Finished follows.
    void Finish();

signals:
    void Finished();

private:
    void Session_Ticked(const MonitorSession::TickResult& result);
    void Session_NoticeChanged(const QString& source, const QString& text);
    void RetryPort();
    // Queues again, before any new reading, the records the broker had not
    // acknowledged when the last run ended.
    void ReplayUndelivered(std::int64_t records);
    void SaveDelivered();

    MonitorSession m_session;
    std::int16_t m_portNumber;
    QString m_portText;
    TimeMode m_mode;
    bool m_verbose;
    std::unique_ptr<SessionPublishing> m_publishing;
    std::unique_ptr<AlarmCommand> m_onAlarm;
    QTimer m_portRetry;
    QTimer m_deliveryTimer;
    std::int64_t m_savedDelivered = -1;
    bool m_deliveryFailed = false;
    bool m_finishing = false;
    std::unique_ptr<LoggerWeb> m_web;
};

} // namespace halvik
