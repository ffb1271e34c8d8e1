#pragma once

#include "web/WebServer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QTcpSocket;

namespace halvik {

class CsvStream;

// One client's connection: it reads request heads (at most 8 KiB each, no
// body), answers them in order, and keeps the connection for the next
// request unless told otherwise. The idle clock restarts only when a whole
// request came or the client took bytes of an answer, so a head sent a byte
// at a time cannot hold a connection open. The next request is read only
// once the client has taken most of the answers before it, so a client that
// sends and never reads holds little memory.
class WebConnection : public QObject {
    Q_OBJECT

public:
    WebConnection(QTcpSocket* socket, WebServer& server, QObject* parent = nullptr);
    ~WebConnection() override;

    static constexpr qint64 kMaxUnsent = 1024 * 1024;
    // The CSV made at a time, between two looks at the socket: about a
    // millisecond of the logger's thread.
    static constexpr std::size_t kCsvPartBytes = 256 * 1024;

signals:
    void Closed();

private:
    void Process();
    void Send(const WebServer::Response& response, bool headOnly, bool keepAlive);
    void Refuse(int status);
    void StartCsv(const WebServer::Response& response, bool headOnly);
    void PumpCsv();
    void Idle_Timeout();
    void Close();

    QTcpSocket* m_socket;
    WebServer& m_server;
    QByteArray m_received;
    QTimer m_idle;
    std::unique_ptr<CsvStream> m_csv;
    bool m_closing = false;
    bool m_answeredAny = false;
    bool m_closed = false;
    bool m_holdsCsvSlot = false;
};

} // namespace halvik
