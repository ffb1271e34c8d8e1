#pragma once

#include "publish/Discovery.h"
#include "publish/MqttClient.h"
#include "publish/Outbox.h"
#include "plotfile/Journal.h"
#include "publish/PublishedReading.h"
#include "publish/PublisherOptions.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>

namespace halvik {

// Seconds to wait before connection attempt n + 1 after n failures in a row:
// 1, 2, 4, 8, 16, then 30 for good.
[[nodiscard]] constexpr int ReconnectDelaySeconds(int failures)
{
    if (failures <= 1)
        return 1;
    if (failures >= 6)
        return 30;
    return 1 << (failures - 1);
}

// Publishes the monitor's readings over an MqttClient:
//  - PREFIX/reading: one message per completed period (QoS 1), numbered from
//    1 in each run;
//  - PREFIX/status: "online", retained, on every connection; "offline" as the
//    connection's will and on a clean stop;
//  - the Home Assistant discovery configs, retained, on every connection.
//
// Publish() never waits for the network: the reading is queued in the outbox
// and leaves it only when the broker has acknowledged it. While the broker is
// unreachable the readings wait, in order, up to the outbox's capacity (the
// oldest give way beyond it), and the publisher tries again after 1, 2, 4,
// 8, 16 and then every 30 seconds.
//
// The publisher writes its own log lines (category "halvik.publish"); its
// signals are for a display. A connect failure is logged and signalled once
// for as long as the same reason repeats.
class Publisher : public QObject {
    Q_OBJECT

public:
    // The most readings handed to the connection and not yet acknowledged.
    static constexpr std::size_t kWindow = 32;

    // The client must outlive the publisher.
    Publisher(MqttClient& client, PublisherOptions options, QObject* parent = nullptr);
    // Without a clean Stop the publisher still says "offline" when it is
    // connected; the readings still waiting are lost with it.
    ~Publisher() override;

    // Starts connecting; readings published before wait in the outbox.
    void Start();
    // The discovery configs from the settings in force: filed on every
    // connection once given, and again at once when they change. Nothing is
    // filed before (a unit that changes back a moment later breaks Home
    // Assistant's statistics). The prefix is the publisher's own.
    void SetDiscovery(const DiscoverySettings& settings);
    // PREFIX/counter, retained: "receiving" or "silent"; sent on every
    // connection once given, and at once when it changes.
    void SetCounterReceiving(bool receiving);

    // Queues a reading and returns its seq.
    std::int64_t Publish(const PublishedReading& reading);
    // Queues a line of the recording's journal on PREFIX/event (QoS 1, not
    // retained): {"seq": 3, "record": 12, "time": "...", "event": "alarm", ...}
    // with a seq of its own, counted from 1 in each run. Returns the seq.
    std::int64_t PublishEvent(const JournalLine& line);
    // A clean stop: gives waiting readings up to `grace` to go out, publishes
    // "offline" and disconnects. Stopped follows. With readings waiting and
    // the broker away, one connection attempt is made at once, whatever the
    // back-off says.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(3));

    [[nodiscard]] bool IsConnected() const { return m_state == State::Connected || m_state == State::Draining; }
    [[nodiscard]] bool IsStopped() const { return m_state == State::Stopped; }
    // Readings not yet acknowledged by the broker.
    [[nodiscard]] std::size_t Waiting() const { return m_outbox.Size(); }
    // The plot file's records the broker has acknowledged: every record up
    // to this one (records are queued in order; one dropped from a full
    // outbox counts as gone). `records` is where it starts, before anything
    // is queued.
    [[nodiscard]] std::int64_t DeliveredThrough() const;
    void SetDeliveredThrough(std::int64_t records) { m_lastQueuedRecord = records; }

    // Readings dropped from a full outbox since Start.
    [[nodiscard]] std::int64_t Dropped() const { return m_droppedTotal; }
    // Connection attempts that failed since the last connection.
    [[nodiscard]] int FailedAttempts() const { return m_failures; }
    [[nodiscard]] const PublisherOptions& Options() const { return m_options; }
    // What each connection attempt asks the client for.
    [[nodiscard]] MqttConnectOptions ConnectOptions() const;

    // Runs the next connection attempt when its back-off is over; tests call
    // ReconnectTimer_Timer() instead of waiting.
    [[nodiscard]] QTimer& ReconnectTimer() { return m_reconnectTimer; }
    void ReconnectTimer_Timer();

signals:
    void BrokerConnected();
    void BrokerLost(const QString& reason);
    void ConnectFailed(const QString& reason);
    // The number of readings not yet acknowledged, whenever it changes.
    void MessagesWaiting(qint64 count);
    // `count` readings were just dropped from the full outbox; `total` since Start.
    void ReadingsDropped(qint64 count, qint64 total);
    void Stopped();

private:
    enum class State { Idle, Connecting, Connected, Retrying, Draining, Stopping, Stopped };

    void Client_Connected();
    void Client_ConnectFailed(const QString& reason);
    void Client_ConnectionLost(const QString& reason);
    void Client_Delivered(int messageId);
    void Client_Disconnected();
    void StopTimer_Timer();
    // The stop's last attempt failed or ran out of time.
    void GiveUp();

    void ConnectNow();
    void ScheduleReconnect();
    void AnnounceOnline();
    void AnnounceDiscovery();
    void Pump();
    void FinishStop();
    void Queue(Outbox::Message message);
    void ReportWaiting();
    [[nodiscard]] QString BrokerText() const;

    MqttClient& m_client;
    PublisherOptions m_options;
    Outbox m_outbox;
    // One text shared by every queued message.
    QString m_readingTopic;
    State m_state = State::Idle;
    std::int64_t m_seq = 0;
    std::int64_t m_eventSeq = 0;
    QString m_eventTopic;
    std::int64_t m_lastQueuedRecord = 0;
    // Stop came while readings waited and no connection was up: the attempt
    // under way (or one made at once) decides, within the grace.
    bool m_lastAttempt = false;
    int m_failures = 0;
    QString m_reportedFailure;      // the connect failure last reported
    // What the discovery says, once the settings in force are known.
    std::optional<DiscoverySettings> m_discovery;
    // Whether the counter's readings come, once known.
    std::optional<bool> m_counterReceiving;
    std::int64_t m_droppedTotal = 0;
    std::int64_t m_droppedInOutage = 0;
    qint64 m_reportedWaiting = 0;
    QTimer m_reconnectTimer;
    QTimer m_stopTimer;
};

} // namespace halvik
