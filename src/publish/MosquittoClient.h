#pragma once

#include "publish/MqttClient.h"

#include <cstdint>
#include <memory>

namespace halvik {

struct MosquittoLink;

// The MqttClient over libmosquitto (MQTT 3.1.1, TLS through OpenSSL with the
// broker's certificate and host name verified).
//
// Each connection runs on a thread of its own: the host name lookup, the TCP
// and TLS handshakes and the network loop never hold up the caller's thread,
// and the connection's events come back to it as queued calls. Publish only
// hands the message to libmosquitto, which is safe from another thread.
//
// MQTT 3.1.1 gives no reason when the broker drops a client because another
// connected with its id; connections dropped right after being accepted, a
// few in a row, are said once in the log as that.
//
// Every ConnectToBroker makes a new libmosquitto instance, so nothing of an
// earlier connection (its unacknowledged messages above all) is sent again
// behind the caller's back: what to send again is the caller's decision.
class MosquittoClient final : public MqttClient {
    Q_OBJECT

public:
    explicit MosquittoClient(QObject* parent = nullptr);
    // Waits a moment for a clean disconnect to reach the broker; a connection
    // thread still stuck (in a host name lookup) is left to end on its own.
    ~MosquittoClient() override;

    void ConnectToBroker(const MqttConnectOptions& options) override;
    [[nodiscard]] std::optional<int> Publish(const QString& topic, const QByteArray& payload, int qos,
                                             bool retain) override;
    void DisconnectFromBroker() override;

private:
    friend struct MosquittoLink;
    [[nodiscard]] bool IsCurrent(std::uint64_t generation) const;
    void Abandon(const std::shared_ptr<MosquittoLink>& link);

    std::shared_ptr<MosquittoLink> m_link;
    std::uint64_t m_generation = 0;
    // Connections of this client id that the broker closed soon after
    // accepting them, in a row; said once when they point to a taken id.
    QString m_clientId;
    int m_quickLosses = 0;
    bool m_takenIdSaid = false;
};

} // namespace halvik
