#pragma once

#include "common/Outcome.h"
#include "web/HttpRequest.h"
#include "web/ListenAddress.h"
#include "web/LiveState.h"
#include "web/WebHistory.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace halvik {

struct WebServerOptions {
    ListenAddress listen;
    QString recordingPath; // what /recording.csv reads
    QString unitSystem;    // the dose unit of the CSV, as Halvik.INI names it
    // Connections open at once; one more is answered 503 and closed.
    int maxConnections = 32;
    // A connection that sends no whole request head and takes no byte of an
    // answer for this long is closed (408 when it had started a request).
    int idleMs = 10000;
    // CSVs made at once: each takes the logger's thread a part at a time, so
    // a third is answered 503 rather than let the clients crowd the ticks.
    int maxCsvStreams = 2;
};

// The logger's read-only web server: the page, /api/live, /api/history,
// /recording.csv and /metrics, nothing else. HTTP/1.1 over QTcpServer, GET
// and HEAD only, no request body, a request head of at most 8 KiB: every
// bound is one this class sets itself (see WebConnection).
class WebServer : public QObject {
    Q_OBJECT

public:
    // What is on show now, asked for at each request.
    using LiveSource = std::function<LiveState()>;

    WebServer(const WebHistory& history, LiveSource live, WebServerOptions options, QObject* parent = nullptr);
    ~WebServer() override;

    // Listens; a port in use or an address not of this machine is the
    // failure, in one line.
    [[nodiscard]] Outcome Listen();
    [[nodiscard]] quint16 Port() const { return m_server.serverPort(); }
    [[nodiscard]] int Connections() const { return m_connections; }

    // An answer to a whole request; a CSV answer's body comes from a
    // CsvStream over History() that the connection starts.
    struct Response {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QByteArray extraHeaders; // whole lines, each ending in CRLF
        bool csv = false;
    };
    [[nodiscard]] Response Answer(const HttpRequest& request) const;

    [[nodiscard]] const WebServerOptions& Options() const { return m_options; }
    [[nodiscard]] const WebHistory& History() const { return m_history; }

    // A CSV may start (and holds its place until released) while fewer than
    // maxCsvStreams run.
    [[nodiscard]] bool TakeCsvSlot();
    void ReleaseCsvSlot() { --m_csvStreams; }

private:
    void Server_NewConnection();

    const WebHistory& m_history;
    LiveSource m_live;
    WebServerOptions m_options;
    QTcpServer m_server;
    int m_connections = 0;
    int m_csvStreams = 0;
};

// The status line's words for the codes the server sends.
[[nodiscard]] const char* StatusText(int status);

} // namespace halvik
