#pragma once

#include "publish/SessionPublishing.h"
#include "session/MonitorSession.h"
#include "web/LiveState.h"
#include "web/WebHistory.h"
#include "web/WebServer.h"

#include <QObject>

#include <optional>

namespace halvik {

// The logger's web page and /metrics: the server, the recording's history it
// answers from, and what is on show, fed by the session's ticks. It only
// reads: nothing a client sends reaches the session, its file or the broker.
class LoggerWeb : public QObject {
    Q_OBJECT

public:
    // `publishing` may be null (no broker configured).
    LoggerWeb(MonitorSession& session, SessionPublishing* publishing, WebServerOptions options,
              QObject* parent = nullptr);

    [[nodiscard]] Outcome Listen();
    // The recording as the session goes on with it, read once before the
    // first tick; every record after comes from the ticks.
    void LoadHistory();

private:
    void Session_Ticked(const MonitorSession::TickResult& result);
    [[nodiscard]] LiveState Live() const;

    MonitorSession& m_session;
    SessionPublishing* m_publishing;
    WebHistory m_history;
    WebServer m_server;
    std::optional<PublishedReading> m_reading;
    std::int64_t m_seq = 0;
    std::int64_t m_recordFailures = 0;
    std::int32_t m_countsPerSecond = 0;
    std::int64_t m_periodTotal = 0;
    int m_silentSeconds = 0;
};

} // namespace halvik
