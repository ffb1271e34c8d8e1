/*
 * Accepts TCP connections up to a cap, hands each to a WebConnection, and answers each whole
 * request from a fixed table of paths. Answer reads the shared history, calls the live source
 * afresh and uses the options; a CSV answer carries no body here, only the csv flag, and the
 * connection streams it after taking a slot with TakeCsvSlot. The connection count rises when a
 * connection is made and falls on its Closed signal, so both must stay paired.
 */
#include "WebServer.h"

#include "web/WebConnection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

namespace halvik {

namespace {

QByteArray ErrorJson(const QString& reason)
{
    QByteArray text = reason.toUtf8();
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just put before each quote. A reason of a"b becomes a\"b inside the JSON string.
    text.replace('\\', "\\\\").replace('"', "\\\"");
    return "{\"error\": \"" + text + "\"}";
}

QByteArray PageBytes()
{
    QFile page(QStringLiteral(":/web/index.html"));
    // A resource that cannot be opened gives an empty body, still sent with status 200.
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

} // namespace

const char* StatusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        break;
    }
    // Codes missing from the switch still get a status line, with the word Error.
    return "Error";
}

WebServer::WebServer(const WebHistory& history, LiveSource live, WebServerOptions options, QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_live(std::move(live))
    , m_options(std::move(options))
{
    connect(&m_server, &QTcpServer::newConnection, this, &WebServer::Server_NewConnection);
}

WebServer::~WebServer() = default;

Outcome WebServer::Listen()
{
    if (!m_server.listen(m_options.listen.address, m_options.listen.port))
        return Outcome::Failure(QStringLiteral("--http %1: cannot listen: %2")
                                    .arg(m_options.listen.Text(), m_server.errorString()));
    return Outcome::Done();
}

void WebServer::Server_NewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // The count includes connections still open, so at 32 of 32 the next one is refused before
        // a WebConnection exists and is never counted.
        if (m_connections >= m_options.maxConnections) {
            // Told at once rather than left waiting: a page polling every
            // second tries again by itself.
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nRetry-After: 10\r\n"
                          "Connection: close\r\n\r\n");
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            // A peer that never reads the refusal is not waited for.
            QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
            continue;
        }
        ++m_connections;
        auto* connection = new WebConnection(socket, *this, this);
        // Pairs with the increment above; a connection that never emits Closed would hold its
        // place for good.
        connect(connection, &WebConnection::Closed, this, [this] { --m_connections; });
    }
}

// Each true must later be matched by ReleaseCsvSlot, or the slot is lost to every later CSV.
bool WebServer::TakeCsvSlot()
{
    if (m_csvStreams >= m_options.maxCsvStreams)
        return false;
    ++m_csvStreams;
    return true;
}

WebServer::Response WebServer::Answer(const HttpRequest& request) const
{
    Response response;
    response.contentType = "application/json";
    // The comparison is exact, so a lower-case get is answered 405 too.
    if (request.method != "GET" && request.method != "HEAD") {
        response.status = 405;
        response.contentType = "text/plain; charset=utf-8";
        response.body = "405 Method Not Allowed: the server only reads\n";
        response.extraHeaders = "Allow: GET, HEAD\r\n";
        return response;
    }
    // Paths are names in a fixed table, never joined to a directory: no
    // file of the machine can be named.
    const QByteArray& path = request.path;
    if (path == "/" || path == "/index.html") {
        response.contentType = "text/html; charset=utf-8";
        response.body = PageBytes();
        response.extraHeaders = "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; "
                                "style-src 'unsafe-inline'; connect-src 'self'; img-src 'self' data:; "
                                "frame-ancestors 'none'; base-uri 'none'; form-action 'none'\r\n";
        return response;
    }
    if (path == "/api/live") {
        response.body = LiveJson(m_live());
        return response;
    }
    if (path == "/metrics") {
        response.contentType = "text/plain; version=0.0.4; charset=utf-8";
        response.body = MetricsText(m_live());
        return response;
    }
    if (path == "/api/history") {
        HistoryQuery query;
        WebHistory::Selection selection;
        // A bad query and a selection that cannot be made both give 400 with the reason as JSON;
        // the current time is what Select uses for a missing to.
        if (const Outcome parsed = ParseHistoryQuery(request.query, query); parsed.Failed()) {
            response.status = 400;
            response.body = ErrorJson(parsed.Reason());
        } else if (const Outcome selected = m_history.Select(query, QDateTime::currentMSecsSinceEpoch(), selection);
                   selected.Failed()) {
            // Select fails here when, for example, a scale given would need more than kMaxPoints
            // points.
            response.status = 400;
            response.body = ErrorJson(selected.Reason());
        } else {
            response.body = HistoryJson(selection, m_history.PeriodSeconds());
        }
        return response;
    }
    if (path == "/recording.csv") {
        if (!m_history.WholeRecording()) {
            // The recording could not be read at start-up: rows from this run
            // alone would be numbered as if they were the first.
            response.status = 503;
            response.contentType = "text/plain; charset=utf-8";
            response.body = "503 Service Unavailable: the recording could not be read\n";
            return response;
        }
        response.csv = true;
        response.contentType = "text/csv; charset=utf-8";
        // The base name drops only the last suffix: a recording at /data/site.a.hlv downloads as
        // site.a.csv.
        QByteArray name = QFileInfo(m_options.recordingPath).completeBaseName().toUtf8();
        // Only what a header may hold unquoted; the rest becomes '_'.
        for (char& c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
                c = '_';
        response.extraHeaders = "Content-Disposition: attachment; filename=\"" + name + ".csv\"\r\n";
        return response;
    }
    // Query strings do not affect matching: only the path is compared, so an unknown path is 404
    // whatever follows it.
    response.status = 404;
    response.contentType = "text/plain; charset=utf-8";
    response.body = "404 Not Found\n";
    return response;
}

} // namespace halvik
