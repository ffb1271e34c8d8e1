/*
 * Serves one client socket. Process reads request heads and answers them in order, Send and Refuse
 * write whole answers, and StartCsv with PumpCsv stream a CSV download in parts. Socket signals
 * drive everything: readyRead and bytesWritten re-enter Process or PumpCsv, and a disconnect or an
 * error leads to Close, which releases the CSV slot and deletes the connection. Once m_closing is
 * set, no further request is read.
 */
#include "WebConnection.h"

#include "web/CsvStream.h"

#include <QTcpSocket>

namespace halvik {

namespace {

// For example, 404 gives "HTTP/1.1 404 ", then StatusText's words, then CRLF.
QByteArray StatusLine(int status) { return "HTTP/1.1 " + QByteArray::number(status) + ' ' + StatusText(status) + "\r\n"; }

// Headers every answer carries: nothing is cached, nothing sniffed.
constexpr char kCommonHeaders[] = "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
                                  "Referrer-Policy: no-referrer\r\n";

} // namespace

WebConnection::WebConnection(QTcpSocket* socket, WebServer& server, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_server(server)
{
    // From here the connection owns the socket, so deleting the connection deletes the socket.
    m_socket->setParent(this);
    // Qt reads no further ahead than this for us: the rest waits in the kernel.
    m_socket->setReadBufferSize(HttpRequest::kMaxHeadBytes * 2);
    m_idle.setSingleShot(true);
    m_idle.setInterval(server.Options().idleMs);
    connect(&m_idle, &QTimer::timeout, this, &WebConnection::Idle_Timeout);
    connect(m_socket, &QTcpSocket::readyRead, this, &WebConnection::Process);
    // Restarts the idle clock and resumes whichever loop paused because too much of an answer was
    // still unsent.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        m_idle.start();
        if (m_csv)
            PumpCsv();
        else
            Process();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &WebConnection::Close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &WebConnection::Close);
    m_idle.start();
}

WebConnection::~WebConnection() = default;

void WebConnection::Process()
{
    while (!m_closing && !m_csv) {
        // With over kMaxUnsent bytes queued, reading stops until bytesWritten calls again.
        if (m_socket->bytesToWrite() > kMaxUnsent)
            return;
        // The buffer never grows past kMaxHeadBytes + 4 bytes; anything beyond that stays in the
        // socket until a head is consumed.
        const qint64 room = HttpRequest::kMaxHeadBytes + 4 - m_received.size();
        if (room > 0 && m_socket->bytesAvailable() > 0)
            m_received += m_socket->read(room);
        const HttpRequest request = ReadHttpRequest(m_received);
        switch (request.state) {
        case HttpRequest::State::Incomplete:
            return;
        case HttpRequest::State::TooLarge:
            Refuse(431);
            return;
        case HttpRequest::State::Malformed:
            Refuse(400);
            return;
        case HttpRequest::State::HasBody:
            Refuse(413);
            return;
        case HttpRequest::State::Complete:
            break;
        }
        // Only this head is dropped, so a pipelined request already read waits for the next turn
        // of the loop.
        m_received.remove(0, request.headBytes);
        m_answeredAny = true;
        m_idle.start();
        const bool headOnly = request.method == "HEAD";
        const WebServer::Response response = m_server.Answer(request);
        if (response.csv && !headOnly) {
            // Only a real download takes a slot; a HEAD request for the CSV gets its head without
            // one.
            if (!m_server.TakeCsvSlot()) {
                WebServer::Response busy;
                busy.status = 503;
                busy.contentType = "text/plain; charset=utf-8";
                busy.body = "503 Service Unavailable: other downloads of the recording are under way\n";
                busy.extraHeaders = "Retry-After: 30\r\n";
                Send(busy, false, false);
                m_closing = true;
                m_socket->disconnectFromHost();
                return;
            }
            m_holdsCsvSlot = true;
        }
        // StartCsv sets m_closing, so this request is the connection's last.
        if (response.csv) {
            StartCsv(response, headOnly);
            return;
        }
        // After a keep-alive answer the loop goes on to read any further buffered request.
        Send(response, headOnly, request.keepAlive);
        if (!request.keepAlive) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
    }
}

void WebConnection::Send(const WebServer::Response& response, bool headOnly, bool keepAlive)
{
    QByteArray head = StatusLine(response.status);
    head += "Content-Type: " + response.contentType + "\r\n";
    // Content-Length is the body's size even when a HEAD answer leaves the body out.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += kCommonHeaders;
    head += response.extraHeaders;
    if (!keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    if (!headOnly)
        head += response.body;
    m_socket->write(head);
}

void WebConnection::Refuse(int status)
{
    WebServer::Response response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = QByteArray::number(status) + ' ' + StatusText(status) + '\n';
    Send(response, false, false);
    m_closing = true;
    // Clearing the buffer drops any pipelined requests, which are then never answered.
    m_received.clear();
    m_socket->disconnectFromHost();
}

void WebConnection::StartCsv(const WebServer::Response& response, bool headOnly)
{
    // The length is not known before the rows are made: the answer ends when
    // the connection does.
    QByteArray head = StatusLine(200);
    head += "Content-Type: " + response.contentType + "\r\n";
    head += kCommonHeaders;
    head += response.extraHeaders;
    head += "Connection: close\r\n\r\n";
    m_socket->write(head);
    // The connection is marked closing before any row goes out, so Process reads no further
    // requests.
    m_closing = true;
    if (headOnly) {
        m_socket->disconnectFromHost();
        return;
    }
    m_csv = std::make_unique<CsvStream>(m_server.History(), m_server.Options().unitSystem);
    PumpCsv();
}

void WebConnection::PumpCsv()
{
    if (!m_csv || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // A part at a time on the logger's own thread, so the tick is never kept
    // waiting; the socket's bytesWritten asks for the next.
    if (m_socket->bytesToWrite() > kMaxUnsent)
        return;
    const QByteArray part = m_csv->Next(kCsvPartBytes);
    if (!part.isEmpty())
        m_socket->write(part);
    if (m_csv->Failed()) {
        // The missing end is all a client can be told once the head has gone.
        m_socket->abort();
    } else if (m_csv->AtEnd()) {
        // disconnectFromHost lets the queued bytes go out before closing, and the disconnected
        // signal then calls Close.
        m_socket->disconnectFromHost();
    }
}

void WebConnection::Idle_Timeout()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        Close();
        return;
    }
    if (m_closing) {
        // A client that stopped reading its answer is not waited for.
        m_socket->abort();
        return;
    }
    // A half-received head, or a connection that has not yet sent a whole request, gets a 408. An
    // idle keep-alive connection between requests is dropped without an answer.
    if (!m_received.isEmpty() || !m_answeredAny) {
        Refuse(408);
        // The 408 gets one more idle period to go out.
        m_idle.start();
        return;
    }
    m_closing = true;
    m_socket->abort();
}

void WebConnection::Close()
{
    if (m_closed || m_socket->state() == QAbstractSocket::ClosingState)
        return; // disconnected follows
    m_closed = true;
    m_idle.stop();
    // Cutting the socket's signals stops Process and PumpCsv from running on a connection that is
    // about to be deleted.
    disconnect(m_socket, nullptr, this, nullptr);
    m_csv.reset();
    // The slot is released once, and only if Process took it.
    if (m_holdsCsvSlot) {
        m_holdsCsvSlot = false;
        m_server.ReleaseCsvSlot();
    }
    emit Closed();
    deleteLater();
}

} // namespace halvik
