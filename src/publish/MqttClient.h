#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace halvik {

// How to reach the broker for one connection.
struct MqttConnectOptions {
    QString host;
    std::uint16_t port = 1883;
    QString clientId;
    // Off: the broker keeps this client's session between connections.
    bool cleanSession = false;
    int keepAliveSeconds = 30;
    QString username; // empty: none
    QString password; // empty: none; never logged
    bool tls = false;
    QString caFile;   // with tls: the CA to verify the broker against; empty: the system's CAs
    // The last will, which the broker publishes when the connection dies
    // without a DISCONNECT.
    QString willTopic; // empty: no will
    QByteArray willPayload;
    int willQos = 1;
    bool willRetain = true;
};

// One MQTT connection at a time, whose work never blocks the caller: every
// outcome comes back as a signal on the thread the client lives in.
//
// After ConnectToBroker exactly one of Connected or ConnectFailed follows;
// after Connected exactly one of ConnectionLost or Disconnected. A call to
// DisconnectFromBroker always ends in one Disconnected, also when there was
// no connection (and then in place of ConnectFailed or ConnectionLost). The
// client does not reconnect by itself: that is the caller's choice.
class MqttClient : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts a connection; a connection still open is dropped first.
    virtual void ConnectToBroker(const MqttConnectOptions& options) = 0;
    // Hands a message to the connection. The message id when it was taken
    // (Delivered(id) follows once the broker has it, for QoS 1 and 2), nullopt
    // when there is no connection to take it.
    [[nodiscard]] virtual std::optional<int> Publish(const QString& topic, const QByteArray& payload, int qos,
                                                     bool retain) = 0;
    // Ends the connection cleanly: what was handed over before goes out
    // first, then the DISCONNECT, so the will is not published.
    virtual void DisconnectFromBroker() = 0;

signals:
    void Connected();
    void ConnectFailed(const QString& reason);
    void ConnectionLost(const QString& reason);
    void Delivered(int messageId);
    void Disconnected();
};

} // namespace halvik
