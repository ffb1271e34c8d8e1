/*
 * Keeps readings and journal lines in an Outbox and feeds them to an MqttClient, following one
 * connection through states: Idle, Connecting, Connected and Retrying, then Draining, Stopping and
 * Stopped on the way out. Each client signal is checked against the state, so the outcome of an
 * attempt that no longer matters is ignored. Pump keeps at most kWindow messages in flight,
 * Delivered removes them and refills the window, and a lost connection puts every in-flight
 * message back to be sent again on the next connection.
 */
#include "Publisher.h"

#include "Discovery.h"
#include "PublishTopics.h"
#include "ReadingMessage.h"

#include "common/LogCategories.h"

#include <algorithm>

#include <utility>

namespace halvik {

Publisher::Publisher(MqttClient& client, PublisherOptions options, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_options(std::move(options))
    , m_outbox(m_options.outboxCapacity)
    , m_readingTopic(ReadingTopic(m_options.topicPrefix))
    , m_eventTopic(EventTopic(m_options.topicPrefix))
{
    // Both timers are single-shot: the reconnect timer is started anew for each back-off, and the
    // stop timer once per stop for its grace.
    m_reconnectTimer.setObjectName(QStringLiteral("ReconnectTimer"));
    m_reconnectTimer.setSingleShot(true);
    m_stopTimer.setObjectName(QStringLiteral("StopTimer"));
    m_stopTimer.setSingleShot(true);

    connect(&m_client, &MqttClient::Connected, this, &Publisher::Client_Connected);
    connect(&m_client, &MqttClient::ConnectFailed, this, &Publisher::Client_ConnectFailed);
    connect(&m_client, &MqttClient::ConnectionLost, this, &Publisher::Client_ConnectionLost);
    connect(&m_client, &MqttClient::Delivered, this, &Publisher::Client_Delivered);
    connect(&m_client, &MqttClient::Disconnected, this, &Publisher::Client_Disconnected);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &Publisher::ReconnectTimer_Timer);
    connect(&m_stopTimer, &QTimer::timeout, this, &Publisher::StopTimer_Timer);
}

Publisher::~Publisher()
{
    // A connected client gets offline first, which the clean disconnect sends before its
    // DISCONNECT; while connecting there is nothing to publish on, and once stopping the
    // disconnect has already been asked for.
    switch (m_state) {
    case State::Connected:
    case State::Draining:
        (void)m_client.Publish(StatusTopic(m_options.topicPrefix), kStatusOffline, 1, true);
        m_client.DisconnectFromBroker();
        break;
    case State::Connecting:
    case State::Retrying:
        m_client.DisconnectFromBroker();
        break;
    case State::Idle:
    case State::Stopping:
    case State::Stopped:
        break;
    }
}

MqttConnectOptions Publisher::ConnectOptions() const
{
    MqttConnectOptions connect;
    connect.host = m_options.broker.host;
    connect.port = m_options.broker.port;
    connect.clientId = ClientIdFor(m_options.topicPrefix);
    // The broker keeps the session, and the retained offline will marks the monitor offline when
    // the connection dies without a DISCONNECT.
    connect.cleanSession = false;
    connect.keepAliveSeconds = m_options.keepAliveSeconds;
    connect.username = m_options.broker.user;
    connect.password = m_options.password;
    connect.tls = m_options.broker.tls;
    connect.caFile = m_options.caFile;
    connect.willTopic = StatusTopic(m_options.topicPrefix);
    connect.willPayload = kStatusOffline;
    connect.willQos = 1;
    connect.willRetain = true;
    return connect;
}

void Publisher::Start()
{
    // A publisher that is already connecting, connected or stopping ignores Start; a new start
    // clears the failure count and the last reason logged.
    if (m_state != State::Idle && m_state != State::Stopped)
        return;
    m_failures = 0;
    m_reportedFailure.clear();
    ConnectNow();
}

std::int64_t Publisher::Publish(const PublishedReading& reading)
{
    const std::int64_t seq = ++m_seq;

    Queue(Outbox::Message{m_readingTopic, ReadingPayload(reading, seq), seq, std::nullopt, reading.record});
    // Readings that carry no record (0) leave the highest queued record as it was.
    m_lastQueuedRecord = std::max(m_lastQueuedRecord, reading.record);
    return seq;
}

std::int64_t Publisher::PublishEvent(const JournalLine& line)
{
    const std::int64_t seq = ++m_eventSeq;
    // The journal's own line, seq first.
    const QByteArray text = JournalLineText(line);
    // The seq is spliced in: the journal text loses its first and last characters, and {"seq":N,
    // goes in front of the rest.
    Queue(Outbox::Message{m_eventTopic, "{\"seq\":" + QByteArray::number(seq) + ',' + text.mid(1).chopped(1), seq,
                          std::nullopt, 0});
    return seq;
}

void Publisher::Queue(Outbox::Message message)
{
    const std::size_t dropped = m_outbox.Push(std::move(message));
    if (dropped > 0) {
        // Logged only at the first drop of an outage; m_droppedInOutage goes back to 0 on the next
        // connection, which logs the count.
        if (m_droppedInOutage == 0)
            qCWarning(lcPublish).noquote() << QStringLiteral("MQTT: %1 readings wait for the broker, the most kept; "
                                                             "the oldest are dropped from now on")
                                                  .arg(m_outbox.Capacity());
        m_droppedInOutage += std::int64_t(dropped);
        m_droppedTotal += std::int64_t(dropped);
        emit ReadingsDropped(qint64(dropped), m_droppedTotal);
    }

    // When connected with room in the window, Pump hands the new message over at once; otherwise
    // it waits in the outbox.
    Pump();
    ReportWaiting();
}

void Publisher::Stop(std::chrono::milliseconds grace)
{
    switch (m_state) {
    case State::Connected:
        // Connected with nothing waiting, the publisher stops at once; otherwise Draining lets the
        // window empty until the grace runs out.
        if (m_outbox.Empty()) {
            FinishStop();
        } else {
            m_state = State::Draining;
            m_stopTimer.start(grace);
        }
        break;
    case State::Connecting:
    case State::Retrying:
        if (!m_outbox.Empty()) {
            // A service stopped right after an outage must not leave what
            // waits to a back-off it will never finish.
            m_reconnectTimer.stop();
            // The last attempt is a connection only to hand over what waits: from Retrying it
            // starts now, while an attempt already Connecting is let run, and either way the stop
            // timer bounds it.
            m_lastAttempt = true;
            m_stopTimer.start(grace);
            if (m_state == State::Retrying)
                ConnectNow();
            break;
        }
        // Nothing waits, so there is nothing to connect for: the publisher goes straight to
        // Stopping, and the client's Disconnected then moves it to Stopped.
        [[fallthrough]];
    case State::Idle:
        m_reconnectTimer.stop();
        m_state = State::Stopping;
        m_client.DisconnectFromBroker();
        break;
    case State::Draining:
    case State::Stopping:
        break;
    case State::Stopped:
        // Already stopped: Stopped is still emitted, queued so that it comes after Stop returns,
        // as in the other cases.
        QMetaObject::invokeMethod(this, &Publisher::Stopped, Qt::QueuedConnection);
        break;
    }
}

void Publisher::ReconnectTimer_Timer()
{
    m_reconnectTimer.stop();
    if (m_state == State::Retrying)
        ConnectNow();
}

void Publisher::StopTimer_Timer()
{
    // Grace over: a draining publisher stops with what is left unacknowledged, and a last attempt
    // still connecting gives up.
    if (m_state == State::Draining)
        FinishStop();
    else if (m_state == State::Connecting && m_lastAttempt)
        GiveUp();
}

void Publisher::GiveUp()
{
    m_lastAttempt = false;
    m_stopTimer.stop();
    m_state = State::Stopping;
    m_client.DisconnectFromBroker();
}

std::int64_t Publisher::DeliveredThrough() const
{
    // Records leave the outbox in order, so the oldest waiting one with a record bounds what the
    // broker has: with records 7 and 8 waiting this gives 6, and with none waiting, the highest
    // record queued.
    for (const Outbox::Message& waiting : m_outbox.Messages()) {
        if (waiting.record > 0)
            return waiting.record - 1;
    }
    return m_lastQueuedRecord;
}

void Publisher::ConnectNow()
{
    // The state is set before the call, so that any outcome signal finds Connecting.
    m_state = State::Connecting;
    m_client.ConnectToBroker(ConnectOptions());
}

void Publisher::ScheduleReconnect()
{
    m_state = State::Retrying;
    m_reconnectTimer.start(std::chrono::seconds(ReconnectDelaySeconds(m_failures)));
}

void Publisher::Client_Connected()
{
    if (m_state != State::Connecting)
        return;
    m_state = State::Connected;
    m_failures = 0;
    m_reportedFailure.clear();
    qCInfo(lcPublish).noquote() << QStringLiteral("MQTT: connected to %1, publishing to %2 (%3 readings waiting)")
                                       .arg(BrokerText(), m_readingTopic, QString::number(m_outbox.Size()));
    if (m_droppedInOutage > 0) {
        qCWarning(lcPublish).noquote()
            << QStringLiteral("MQTT: %1 readings were dropped while the broker could not be reached").arg(m_droppedInOutage);
        m_droppedInOutage = 0;
    }
    // The status, counter and discovery messages go straight to the client, ahead of the queued
    // readings; their Delivered ids match no in-flight message, so Acknowledge returns false for
    // them.
    AnnounceOnline();
    emit BrokerConnected();
    // Connected only for the stop: the messages drain in the time left on the stop timer, which
    // keeps running.
    if (m_lastAttempt) {
        // Connected for the stop: what waits has the rest of the grace.
        m_lastAttempt = false;
        if (m_outbox.Empty()) {
            FinishStop();
            return;
        }
        m_state = State::Draining;
    }
    Pump();
}

void Publisher::Client_ConnectFailed(const QString& reason)
{
    if (m_state != State::Connecting)
        return;
    // Counted before the delay is logged, so the message gives the delay ScheduleReconnect is
    // about to use.
    ++m_failures;
    if (m_lastAttempt) {
        qCWarning(lcPublish).noquote() << QStringLiteral("MQTT: cannot connect to %1 to hand over what waits: %2")
                                              .arg(BrokerText(), reason);
        GiveUp();
        return;
    }
    // The same reason again is neither logged nor signalled, so an outage with one cause is
    // reported once.
    if (reason != m_reportedFailure) {
        m_reportedFailure = reason;
        qCWarning(lcPublish).noquote() << QStringLiteral("MQTT: cannot connect to %1: %2 (next attempt in %3 s, "
                                                         "then less often, up to every 30 s; %4 readings waiting)")
                                              .arg(BrokerText(), reason,
                                                   QString::number(ReconnectDelaySeconds(m_failures)),
                                                   QString::number(m_outbox.Size()));
        emit ConnectFailed(reason);
    }
    ScheduleReconnect();
}

void Publisher::Client_ConnectionLost(const QString& reason)
{
    if (!IsConnected())
        return;
    // Losing the broker while draining ends the stop: what was in flight goes back to the outbox
    // and stays there.
    const bool stopping = m_state == State::Draining;
    m_outbox.ResendAll();
    qCWarning(lcPublish).noquote() << QStringLiteral("MQTT: lost the broker %1: %2 (%3 readings waiting)")
                                          .arg(BrokerText(), reason, QString::number(m_outbox.Size()));
    emit BrokerLost(reason);
    if (stopping) {
        m_stopTimer.stop();
        m_state = State::Stopping;
        m_client.DisconnectFromBroker();
        return;
    }
    // After a loss, the back-off starts over from no failures rather than from an earlier outage's
    // count.
    m_failures = 0;
    ScheduleReconnect();
}

void Publisher::Client_Delivered(int messageId)
{
    if (!IsConnected())
        return;
    // A false Acknowledge, for the id of a dropped or status message, leaves the waiting count
    // unchanged, so nothing is reported.
    if (m_outbox.Acknowledge(messageId))
        ReportWaiting();
    Pump();
    if (m_state == State::Draining && m_outbox.Empty())
        FinishStop();
}

void Publisher::Client_Disconnected()
{
    if (m_state != State::Stopping)
        return;
    m_state = State::Stopped;
    if (!m_outbox.Empty())
        qCWarning(lcPublish).noquote()
            << QStringLiteral("MQTT: stopped with %1 readings not acknowledged by the broker").arg(m_outbox.Size());
    else
        qCInfo(lcPublish).noquote() << QStringLiteral("MQTT: disconnected from %1").arg(BrokerText());
    emit Stopped();
}

void Publisher::AnnounceOnline()
{
    const QString prefix = m_options.topicPrefix;
    (void)m_client.Publish(StatusTopic(prefix), kStatusOnline, 1, true);
    // The counter state is announced only once it is known; until then m_counterReceiving holds no
    // value.
    if (m_counterReceiving)
        (void)m_client.Publish(CounterTopic(prefix), *m_counterReceiving ? kCounterReceiving : kCounterSilent, 1, true);
    AnnounceDiscovery();
}

void Publisher::SetDiscovery(const DiscoverySettings& settings)
{
    DiscoverySettings wanted = settings;
    // The prefix is always the publisher's own, and only a change of roentgen or periodSeconds
    // announces again.
    wanted.prefix = m_options.topicPrefix;
    if (m_discovery && m_discovery->roentgen == wanted.roentgen && m_discovery->periodSeconds == wanted.periodSeconds)
        return;
    m_discovery = wanted;
    AnnounceDiscovery();
}

void Publisher::AnnounceDiscovery()
{
    // Not connected: the next connection files it anyway.
    if (!m_discovery || !IsConnected())
        return;
    for (const TopicMessage& config : DiscoveryMessages(*m_discovery))
        (void)m_client.Publish(config.topic, config.payload, 1, true);
}

void Publisher::SetCounterReceiving(bool receiving)
{
    // The first call always differs, since the optional holds no value yet; when not connected,
    // the state goes out with the next AnnounceOnline.
    if (m_counterReceiving == receiving)
        return;
    m_counterReceiving = receiving;
    if (IsConnected())
        (void)m_client.Publish(CounterTopic(m_options.topicPrefix), receiving ? kCounterReceiving : kCounterSilent, 1,
                               true);
}

void Publisher::Pump()
{
    if (!IsConnected())
        return;
    // Readings go out at QoS 1, not retained, until kWindow are unacknowledged or nothing is left
    // unsent.
    while (m_outbox.InFlight() < kWindow) {
        const Outbox::Message* next = m_outbox.NextUnsent();
        if (!next)
            break;
        const std::optional<int> id = m_client.Publish(next->topic, next->payload, 1, false);
        // Not taken: the connection is going; its loss will be reported.
        if (!id)
            break;
        m_outbox.MarkSent(*id);
    }
}

void Publisher::FinishStop()
{
    m_stopTimer.stop();
    (void)m_client.Publish(StatusTopic(m_options.topicPrefix), kStatusOffline, 1, true);
    m_state = State::Stopping;
    m_client.DisconnectFromBroker();
}

void Publisher::ReportWaiting()
{
    const auto waiting = qint64(m_outbox.Size());
    // MessagesWaiting is emitted only when the count has changed since the last one emitted.
    if (waiting == m_reportedWaiting)
        return;
    m_reportedWaiting = waiting;
    emit MessagesWaiting(waiting);
}

QString Publisher::BrokerText() const
{
    return m_options.broker.Url();
}

} // namespace halvik
