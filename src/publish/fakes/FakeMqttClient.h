#pragma once

#include "publish/MqttClient.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace halvik {

// An MqttClient that a test drives: it records every connection attempt and
// every message handed to it, and the test says when the broker accepts,
// refuses, drops the connection or acknowledges a message. Publish takes
// messages only while "connected". Disconnected comes queued, as from a real
// connection.
class FakeMqttClient final : public MqttClient {
    Q_OBJECT

public:
    struct Message {
        QString topic;
        QByteArray payload;
        int qos = 0;
        bool retain = false;
        int messageId = 0;
        int connection = 0; // the attempt (1, 2, ...) whose connection took it
    };

    using MqttClient::MqttClient;

    void ConnectToBroker(const MqttConnectOptions& options) override;
    [[nodiscard]] std::optional<int> Publish(const QString& topic, const QByteArray& payload, int qos,
                                             bool retain) override;
    void DisconnectFromBroker() override;

    // ---- the broker's side
    void Accept();
    void Refuse(const QString& reason);
    void Lose(const QString& reason);
    // Acknowledges one message, or every one not yet acknowledged.
    void Acknowledge(int messageId);
    void AcknowledgeAll();

    [[nodiscard]] bool IsConnected() const { return m_connected; }
    [[nodiscard]] const std::vector<MqttConnectOptions>& Attempts() const { return m_attempts; }
    [[nodiscard]] const std::vector<Message>& Messages() const { return m_messages; }
    // The messages on one topic, in the order they were handed over.
    [[nodiscard]] std::vector<Message> MessagesOn(const QString& topic) const;
    [[nodiscard]] int Disconnects() const { return m_disconnects; }

private:
    std::vector<MqttConnectOptions> m_attempts;
    std::vector<Message> m_messages;
    std::vector<int> m_unacknowledged;
    bool m_connected = false;
    int m_nextMessageId = 0;
    int m_disconnects = 0;
};

} // namespace halvik
