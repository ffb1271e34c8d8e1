#include "MosquittoClient.h"
#include "common/LogCategories.h"

#include <mosquitto.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <QDebug>
#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#ifdef Q_OS_UNIX
#include <csignal>
#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace halvik {

namespace {

using Clock = std::chrono::steady_clock;

// A broker that takes the TCP connection but never answers the CONNECT.
constexpr auto kConnectTimeout = std::chrono::seconds(30);
// A clean disconnect first waits this long for the broker to acknowledge
// what was published, then as long again for the DISCONNECT to be written.
constexpr auto kDisconnectTimeout = std::chrono::seconds(5);
// A connection the broker closes this soon after accepting it, several times
// in a row, is most likely thrown off by another client with the same id.
constexpr auto kQuickLoss = std::chrono::seconds(10);
constexpr int kQuickLossesForTakenId = 3;
// How long the second look at a refused certificate may take.
constexpr int kDiagnosisTimeoutSeconds = 10;
// How long one pass of the network loop may wait for the socket. Publishing
// wakes it at once; this only bounds how late a stop request is seen.
constexpr int kLoopTimeoutMs = 200;

std::once_flag g_libraryStarted;

QString Text(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

} // namespace

// One connection: its libmosquitto instance and thread, shared by the client
// (on the caller's thread) and the connection thread.
struct MosquittoLink {
    MqttConnectOptions options; // set before the thread starts, only read after
    std::uint64_t generation = 0;

    // Who receives the events; cleared when the client goes away or starts
    // another connection.
    std::mutex ownerMutex;
    MosquittoClient* owner = nullptr;

    // The instance, reachable from the caller's thread while it lives.
    std::mutex mosqMutex;
    std::condition_variable finishedChanged;
    mosquitto* mosq = nullptr;
    bool finished = false;      // the thread is done; its last event is decided
    bool stopRequested = false; // DisconnectFromBroker was called (under mosqMutex)
    std::atomic<bool> stopSeen{false};
    std::atomic<bool> accepted{false}; // the broker accepted the CONNECT
    Clock::time_point acceptedAt;      // when (connection thread only)
    // Messages handed to libmosquitto and not yet reported published.
    std::atomic<int> unacknowledged{0};

    // What libmosquitto last logged as an error or warning (OpenSSL's reason
    // for a refused certificate comes only this way).
    std::mutex errorMutex;
    QString loggedError;
    // The broker's refusal of the CONNECT (connection thread only).
    QString refusal;

    [[nodiscard]] QString LoggedError()
    {
        std::lock_guard lock(errorMutex);
        return loggedError;
    }

    // Runs `event` on the owner's thread, provided the owner still exists
    // then and this is still its connection.
    template <class Event>
    void Post(Event event)
    {
        std::lock_guard lock(ownerMutex);
        if (!owner)
            return;
        QMetaObject::invokeMethod(
            owner,
            [client = owner, generation = generation, event = std::move(event)] {
                if (client->IsCurrent(generation))
                    event(*client);
            },
            Qt::QueuedConnection);
    }

    // A lost connection, told to the client: `quick` when the broker closed
    // it soon after accepting it.
    static void ReportLoss(MosquittoClient& client, const QString& reason, bool quick)
    {
        client.m_quickLosses = quick ? client.m_quickLosses + 1 : 0;
        if (client.m_quickLosses == kQuickLossesForTakenId && !client.m_takenIdSaid) {
            client.m_takenIdSaid = true;
            qCWarning(lcPublish).noquote() << QStringLiteral("MQTT: the broker closed the connection right after accepting it "
                                                   "%1 times in a row: another client is most likely using the "
                                                   "client id %2")
                                        .arg(QString::number(kQuickLossesForTakenId), client.m_clientId);
        }
        emit client.ConnectionLost(reason);
    }

    void RequestStop()
    {
        {
            std::lock_guard lock(mosqMutex);
            stopRequested = true;
        }
        stopSeen = true;
    }
};

namespace {

MosquittoLink& LinkOf(void* data)
{
    return *static_cast<MosquittoLink*>(data);
}

void OnConnect(mosquitto*, void* data, int rc)
{
    MosquittoLink& link = LinkOf(data);
    if (rc == 0) {
        link.acceptedAt = Clock::now();
        link.accepted = true;
        link.Post([](MosquittoClient& client) { emit client.Connected(); });
    } else {
        link.refusal = QStringLiteral("the broker refused the connection: %1").arg(Text(mosquitto_connack_string(rc)));
    }
}

void OnPublish(mosquitto*, void* data, int messageId)
{
    --LinkOf(data).unacknowledged;
    LinkOf(data).Post([messageId](MosquittoClient& client) { emit client.Delivered(messageId); });
}

void OnLog(mosquitto*, void* data, int level, const char* text)
{
    if (!(level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)))
        return;
    MosquittoLink& link = LinkOf(data);
    std::lock_guard lock(link.errorMutex);
    link.loggedError = Text(text);
}

// A TCP connection of its own to the broker's address, given up after the
// diagnosis timeout: the socket, or -1 and the last error in `error`.
int ConnectTcp(const QByteArray& host, std::uint16_t port, int* error)
{
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    *error = EHOSTUNREACH;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int connected = -1;
    for (addrinfo* at = found; at && connected < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) {
            *error = errno;
            continue;
        }
        // Bounds the connect as well as each read and write.
        timeval timeout{kDiagnosisTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
            connected = fd;
        } else {
            *error = errno;
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return connected;
}

// Why a TLS connection never got an answer: libmosquitto may miss a refused
// TCP connection under TLS and wait out its keepalive, so a plain connection
// says whether the port takes connections at all. Empty when it does.
QString TcpProblem(const MqttConnectOptions& options)
{
    int error = 0;
    const int fd = ConnectTcp(options.host.toUtf8(), options.port, &error);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return QString::fromStdString(std::generic_category().message(error));
}

// OpenSSL's words for a refused certificate, with what they mean here where
// they say little: a chain that does not end at a trusted CA.
QString CertificateErrorText(long result)
{
    const QString text = Text(X509_verify_cert_error_string(result));
    switch (result) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QStringLiteral("not signed by a trusted CA (%1)").arg(text);
    default:
        return text;
    }
}

// The certificate check's own words for why the broker's certificate was
// refused. libmosquitto reports only "certificate verify failed" and frees
// the TLS session that knew more, so this makes a second handshake of its own
// with the same CA and host check, and reads OpenSSL's verify result. Empty
// when that handshake finds nothing wrong or cannot be made.
QString CertificateProblem(const MqttConnectOptions& options)
{
    QString problem;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context)
        return problem;
    const QByteArray ca = options.caFile.toLocal8Bit();
    const QByteArray host = options.host.toUtf8();
    const bool loaded = options.caFile.isEmpty() ? SSL_CTX_set_default_verify_paths(context) == 1
                                                 : SSL_CTX_load_verify_locations(context, ca.constData(), nullptr) == 1;
    // The handshake goes on past a bad certificate: the result is read after.
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    X509_VERIFY_PARAM* parameters = SSL_CTX_get0_param(context);
    unsigned char address[16];
    const bool isAddress = inet_pton(AF_INET, host.constData(), address) == 1
        || inet_pton(AF_INET6, host.constData(), address) == 1;
    if (isAddress)
        X509_VERIFY_PARAM_set1_ip_asc(parameters, host.constData());
    else
        X509_VERIFY_PARAM_set1_host(parameters, host.constData(), 0);

    int error = 0;
    const int fd = loaded ? ConnectTcp(host, options.port, &error) : -1;
    if (fd >= 0) {
        if (SSL* ssl = SSL_new(context)) {
            SSL_set_fd(ssl, fd);
            if (!isAddress)
                SSL_set_tlsext_host_name(ssl, host.constData());
            if (SSL_connect(ssl) == 1) {
                const long result = SSL_get_verify_result(ssl);
                if (result != X509_V_OK)
                    problem = CertificateErrorText(result);
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
        }
        ::close(fd);
    }
    SSL_CTX_free(context);
    // Nothing of this look stays behind for libmosquitto's next error.
    ERR_clear_error();
    return problem;
}

// Why a connection ended or never began, in words a user can act on.
QString ReasonOf(MosquittoLink& link, int rc, int error)
{
    if (!link.refusal.isEmpty())
        return link.refusal;
    QString logged = link.LoggedError();
    if (logged.startsWith(QStringLiteral("OpenSSL Error"))) {
        const qsizetype colon = logged.indexOf(QStringLiteral(": "));
        QString reason = colon >= 0 ? logged.mid(colon + 2) : logged;
        // OpenSSL's text is "error:0A000086:SSL routines::certificate verify failed".
        if (reason.endsWith(QStringLiteral("certificate verify failed"))) {
            reason = QStringLiteral("certificate verify failed");
            if (const QString problem = CertificateProblem(link.options); !problem.isEmpty())
                reason += QStringLiteral(": ") + problem;
        }
        return QStringLiteral("TLS: ") + reason;
    }
    switch (rc) {
    case MOSQ_ERR_KEEPALIVE:
        if (link.options.tls && !link.accepted) {
            if (const QString problem = TcpProblem(link.options); !problem.isEmpty())
                return problem;
        }
        // libmosquitto has no text of its own for it ("Unknown error.").
        return QStringLiteral("no answer from the broker within %1 s").arg(link.options.keepAliveSeconds);
    case MOSQ_ERR_EAI:
    case MOSQ_ERR_LOOKUP:
        return QStringLiteral("cannot find the host \"%1\"").arg(link.options.host);
    case MOSQ_ERR_ERRNO:
        return QString::fromStdString(std::generic_category().message(error));
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return QStringLiteral("TLS: ") + (logged.isEmpty() ? Text(mosquitto_strerror(rc)) : logged);
    default:
        return logged.isEmpty() ? Text(mosquitto_strerror(rc)) : logged;
    }
}

// Sets the instance up for one connection; a reason when that fails.
std::optional<QString> Configure(mosquitto* mosq, const MqttConnectOptions& options)
{
    mosquitto_threaded_set(mosq, true);
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // The caller limits what it has in flight; libmosquitto holding back
    // messages of its own could put the DISCONNECT before the last of them.
    mosquitto_max_inflight_messages_set(mosq, 0);
    mosquitto_connect_callback_set(mosq, OnConnect);
    mosquitto_publish_callback_set(mosq, OnPublish);
    mosquitto_log_callback_set(mosq, OnLog);

    if (!options.username.isEmpty()) {
        const QByteArray user = options.username.toUtf8();
        QByteArray password = options.password.toUtf8();
        const int rc = mosquitto_username_pw_set(mosq, user.constData(), options.password.isEmpty() ? nullptr : password.constData());
        password.fill('\0');
        if (rc != MOSQ_ERR_SUCCESS)
            return QStringLiteral("cannot use the user name: %1").arg(Text(mosquitto_strerror(rc)));
    }

    if (!options.willTopic.isEmpty()) {
        const QByteArray topic = options.willTopic.toUtf8();
        const int rc = mosquitto_will_set(mosq, topic.constData(), int(options.willPayload.size()),
                                          options.willPayload.constData(), options.willQos, options.willRetain);
        if (rc != MOSQ_ERR_SUCCESS)
            return QStringLiteral("cannot set the last will: %1").arg(Text(mosquitto_strerror(rc)));
    }

    if (options.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        if (options.caFile.isEmpty()) {
            rc = mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            const QByteArray ca = options.caFile.toLocal8Bit();
            rc = mosquitto_tls_set(mosq, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        }
        if (rc != MOSQ_ERR_SUCCESS)
            return QStringLiteral("cannot use the CA file %1: %2").arg(options.caFile, Text(mosquitto_strerror(rc)));
        // 1 is SSL_VERIFY_PEER: the broker's certificate must check out, and
        // its name must match the host (tls_insecure stays off).
        rc = mosquitto_tls_opts_set(mosq, 1, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_insecure_set(mosq, false);
        if (rc != MOSQ_ERR_SUCCESS)
            return QStringLiteral("cannot set up TLS: %1").arg(Text(mosquitto_strerror(rc)));
    }
    return std::nullopt;
}

// The connection thread: connects, runs the network loop until the
// connection ends, and reports how it ended.
void RunConnection(const std::shared_ptr<MosquittoLink>& link)
{
#ifdef Q_OS_UNIX
    // A write to a socket the broker closed must fail with EPIPE, not end the
    // program; the signal is raised on the writing thread, which is this one.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
#endif

    const MqttConnectOptions& options = link->options;
    QString reason;
    int rc = MOSQ_ERR_SUCCESS;
    int error = 0;

    mosquitto* mosq = mosquitto_new(options.clientId.toUtf8().constData(), options.cleanSession, link.get());
    if (!mosq) {
        reason = QStringLiteral("cannot make an MQTT client: %1")
                     .arg(QString::fromStdString(std::generic_category().message(errno)));
    } else {
        {
            std::lock_guard lock(link->mosqMutex);
            link->mosq = mosq;
        }
        if (const auto failed = Configure(mosq, options)) {
            reason = *failed;
        } else if (!link->stopSeen) {
            const QByteArray host = options.host.toUtf8();
            rc = mosquitto_connect_async(mosq, host.constData(), options.port, options.keepAliveSeconds);
            error = errno;
            if (rc != MOSQ_ERR_SUCCESS) {
                reason = ReasonOf(*link, rc, error);
            } else {
                const Clock::time_point started = Clock::now();
                std::optional<Clock::time_point> drainBy;
                std::optional<Clock::time_point> closeBy;
                for (;;) {
                    if (link->stopSeen) {
                        if (!link->accepted)
                            break;
                        if (!drainBy)
                            drainBy = Clock::now() + kDisconnectTimeout;
                        // libmosquitto takes an acknowledgement that comes
                        // after its DISCONNECT for a protocol error and drops
                        // the connection before the DISCONNECT is written,
                        // which would publish the will: the DISCONNECT waits
                        // for the acknowledgements.
                        if (!closeBy && (link->unacknowledged <= 0 || Clock::now() > *drainBy)) {
                            mosquitto_disconnect(mosq);
                            closeBy = Clock::now() + kDisconnectTimeout;
                        } else if (closeBy && Clock::now() > *closeBy) {
                            break;
                        }
                    } else if (!link->accepted && Clock::now() - started > kConnectTimeout) {
                        if (options.tls)
                            reason = TcpProblem(options);
                        if (reason.isEmpty())
                            reason = QStringLiteral("the broker did not answer within %1 s").arg(kConnectTimeout.count());
                        break;
                    }
                    rc = mosquitto_loop(mosq, kLoopTimeoutMs, 1);
                    if (rc != MOSQ_ERR_SUCCESS) {
                        error = errno;
                        if (reason.isEmpty())
                            reason = ReasonOf(*link, rc, error);
                        break;
                    }
                    // Under TLS libmosquitto misses a refused TCP connection
                    // (it takes the error and carries on) and would wait out
                    // its keepalive; the socket, hung up, tells.
                    if (options.tls && !link->accepted) {
                        pollfd socket{mosquitto_socket(mosq), POLLOUT, 0};
                        if (socket.fd >= 0 && ::poll(&socket, 1, 0) == 1 && (socket.revents & POLLHUP)) {
                            reason = TcpProblem(options);
                            if (reason.isEmpty())
                                reason = QStringLiteral("the broker closed the connection before TLS was set up");
                            break;
                        }
                    }
                }
            }
        }
        std::lock_guard lock(link->mosqMutex);
        link->mosq = nullptr;
    }
    if (mosq)
        mosquitto_destroy(mosq);

    const bool accepted = link->accepted.exchange(false);
    const bool quick = accepted && Clock::now() - link->acceptedAt < kQuickLoss;
    bool stopped = false;
    {
        std::lock_guard lock(link->mosqMutex);
        link->finished = true;
        stopped = link->stopRequested;
    }
    link->finishedChanged.notify_all();

    if (reason.isEmpty())
        reason = QStringLiteral("the connection ended");
    if (stopped)
        link->Post([](MosquittoClient& client) { emit client.Disconnected(); });
    else if (accepted)
        link->Post([reason, quick](MosquittoClient& client) { MosquittoLink::ReportLoss(client, reason, quick); });
    else
        link->Post([reason](MosquittoClient& client) { emit client.ConnectFailed(reason); });
}

} // namespace

MosquittoClient::MosquittoClient(QObject* parent)
    : MqttClient(parent)
{
    std::call_once(g_libraryStarted, [] { mosquitto_lib_init(); });
}

MosquittoClient::~MosquittoClient()
{
    if (!m_link)
        return;
    const std::shared_ptr<MosquittoLink> link = std::move(m_link);
    {
        std::lock_guard lock(link->ownerMutex);
        link->owner = nullptr;
    }
    link->RequestStop();
    std::unique_lock lock(link->mosqMutex);
    link->finishedChanged.wait_for(lock, 2 * kDisconnectTimeout + std::chrono::seconds(1), [&] { return link->finished; });
}

bool MosquittoClient::IsCurrent(std::uint64_t generation) const
{
    return m_link && m_link->generation == generation;
}

void MosquittoClient::Abandon(const std::shared_ptr<MosquittoLink>& link)
{
    {
        std::lock_guard lock(link->ownerMutex);
        link->owner = nullptr;
    }
    link->RequestStop();
}

void MosquittoClient::ConnectToBroker(const MqttConnectOptions& options)
{
    if (m_link)
        Abandon(m_link);
    auto link = std::make_shared<MosquittoLink>();
    link->options = options;
    link->generation = ++m_generation;
    if (options.clientId != m_clientId) {
        m_clientId = options.clientId;
        m_quickLosses = 0;
        m_takenIdSaid = false;
    }
    link->owner = this;
    m_link = link;
    try {
        std::thread(RunConnection, link).detach();
    } catch (const std::system_error& failure) {
        const QString reason = QStringLiteral("cannot start the connection thread: %1").arg(QString::fromLocal8Bit(failure.what()));
        link->Post([reason](MosquittoClient& client) { emit client.ConnectFailed(reason); });
    }
}

std::optional<int> MosquittoClient::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain)
{
    if (!m_link || payload.size() > INT_MAX)
        return std::nullopt;
    const QByteArray topicBytes = topic.toUtf8();
    std::lock_guard lock(m_link->mosqMutex);
    if (!m_link->mosq || !m_link->accepted || m_link->stopRequested)
        return std::nullopt;
    int messageId = 0;
    // Counted before the call: the acknowledgement may come before it
    // returns. (A QoS 0 message counts until it is written, which is when
    // libmosquitto reports it published.)
    ++m_link->unacknowledged;
    const int rc = mosquitto_publish(m_link->mosq, &messageId, topicBytes.constData(), int(payload.size()),
                                     payload.constData(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        --m_link->unacknowledged;
        return std::nullopt;
    }
    return messageId;
}

void MosquittoClient::DisconnectFromBroker()
{
    if (m_link) {
        bool threadReports = false;
        {
            std::lock_guard lock(m_link->mosqMutex);
            // Until it finishes, the connection thread sends the Disconnected
            // (once, however often this is called); after that it has sent
            // its last event, and the Disconnected comes from here.
            if (!m_link->finished) {
                m_link->stopRequested = true;
                threadReports = true;
            }
        }
        if (threadReports) {
            m_link->stopSeen = true;
            return;
        }
    }
    QMetaObject::invokeMethod(this, [this] { emit Disconnected(); }, Qt::QueuedConnection);
}

} // namespace halvik
