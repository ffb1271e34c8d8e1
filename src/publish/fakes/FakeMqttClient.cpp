/*
 * Stands in for an MQTT client in tests: calls record connection attempts and published messages,
 * and the test plays the broker by calling Accept, Refuse, Lose or Acknowledge. ConnectToBroker
 * only records the attempt, so Publish returns nullopt until Accept. Message ids waiting for
 * acknowledgement are dropped on every reconnect, disconnect or loss, so acknowledging them later
 * emits nothing.
 */
#include "FakeMqttClient.h"

#include <QMetaObject>

#include <algorithm>

namespace halvik {

void FakeMqttClient::ConnectToBroker(const MqttConnectOptions& options)
{
    m_connected = false;
    m_unacknowledged.clear();
    m_attempts.push_back(options);
}

std::optional<int> FakeMqttClient::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain)
{
    if (!m_connected)
        return std::nullopt;
    // Ids start at 1 and keep counting across connections.
    const int id = ++m_nextMessageId;
    // connection is the attempt count, so messages after the second ConnectToBroker carry 2.
    m_messages.push_back(Message{topic, payload, qos, retain, id, int(m_attempts.size())});
    if (qos > 0)
        m_unacknowledged.push_back(id);
    return id;
}

void FakeMqttClient::DisconnectFromBroker()
{
    m_connected = false;
    m_unacknowledged.clear();
    ++m_disconnects;
    // Queued, so Disconnected arrives only once the event loop runs, after this call returns.
    QMetaObject::invokeMethod(this, [this] { emit Disconnected(); }, Qt::QueuedConnection);
}

void FakeMqttClient::Accept()
{
    m_connected = true;
    emit Connected();
}

void FakeMqttClient::Refuse(const QString& reason)
{
    m_connected = false;
    emit ConnectFailed(reason);
}

void FakeMqttClient::Lose(const QString& reason)
{
    m_connected = false;
    m_unacknowledged.clear();
    emit ConnectionLost(reason);
}

void FakeMqttClient::Acknowledge(int messageId)
{
    const auto it = std::find(m_unacknowledged.begin(), m_unacknowledged.end(), messageId);
    // An unknown, already acknowledged or cleared id emits no Delivered.
    if (it == m_unacknowledged.end())
        return;
    m_unacknowledged.erase(it);
    emit Delivered(messageId);
}

void FakeMqttClient::AcknowledgeAll()
{
    // Acknowledging may hand over new messages, which wait for the next call.
    const std::vector<int> pending = m_unacknowledged;
    for (const int id : pending)
        Acknowledge(id);
}

std::vector<FakeMqttClient::Message> FakeMqttClient::MessagesOn(const QString& topic) const
{
    std::vector<Message> on;
    std::copy_if(m_messages.begin(), m_messages.end(), std::back_inserter(on),
                 [&](const Message& m) { return m.topic == topic; });
    return on;
}

} // namespace halvik
