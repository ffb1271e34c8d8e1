#pragma once

#include "publish/MosquittoClient.h"
#include "publish/Publisher.h"
#include "session/MonitorSession.h"

#include <QObject>
#include <QString>

#include <memory>

namespace halvik {

// The reading of the point a tick completed, as it is published and served:
// the very values its record line was written from, all of them the tick's.
[[nodiscard]] PublishedReading ReadingOfTick(const MonitorSession::TickResult& result);

// Publishes every point a live session records, over the real MQTT client:
// the same messages from the window and from the logger. The record is on the
// disk before its message is queued, and queuing never waits for the network.
class SessionPublishing : public QObject {
    Q_OBJECT

public:
    enum class LinkState { Connecting, Connected, Lost };

    SessionPublishing(MonitorSession& session, PublisherOptions options, QObject* parent = nullptr);
    ~SessionPublishing() override;

    void Start();
    // Sends what waits for at most `grace`, then "offline"; Stopped follows.
    void Stop(std::chrono::milliseconds grace);

    [[nodiscard]] LinkState State() const { return m_state; }
    // One line for a tooltip: the broker, the link, what waits.
    [[nodiscard]] QString Description() const;
    [[nodiscard]] Publisher& Publishing() { return *m_publisher; }

signals:
    void StateChanged(halvik::SessionPublishing::LinkState state);
    void Stopped();

private:
    void Session_Ticked(const MonitorSession::TickResult& result);
    void SetState(LinkState state, const QString& reason = {});
    void UpdateDiscovery();

    MonitorSession& m_session;
    std::unique_ptr<MosquittoClient> m_client;
    std::unique_ptr<Publisher> m_publisher;
    LinkState m_state = LinkState::Connecting;
    QString m_reason;
    bool m_stopping = false;
    // The broker was lost after a connection: its return is an event.
    bool m_wasLost = false;
};

} // namespace halvik
