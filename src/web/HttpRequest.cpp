/*
 * Parses an HTTP/1.0 or 1.1 request head from the start of a receive buffer. Leading empty lines
 * are skipped, and the head is found by its blank line. The head is split into lines, the request
 * line is checked, then each header is checked. The result gives a state and, on success, the
 * method, the raw path and query, and the keep-alive choice.
 */
#include "HttpRequest.h"

#include <QList>

namespace halvik {

namespace {

// An empty name fails; otherwise every byte must be a letter, a digit or one of the listed
// symbols.
bool IsToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

HttpRequest ReadHttpRequest(QByteArrayView received)
{
    HttpRequest request;
    // Clients may send an empty line between requests on a kept connection.
    qsizetype start = 0;
    while (start + 1 < received.size() && received[start] == '\r' && received[start + 1] == '\n')
        start += 2;
    const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"), start);
    // With no blank line, only the bytes after the skipped empty lines count: 8193 of them give
    // TooLarge, 8192 give Incomplete.
    if (end < 0) {
        request.state = received.size() - start > HttpRequest::kMaxHeadBytes ? HttpRequest::State::TooLarge
                                                                             : HttpRequest::State::Incomplete;
        return request;
    }
    // The limit covers the head including its blank line.
    if (end + 4 - start > HttpRequest::kMaxHeadBytes) {
        request.state = HttpRequest::State::TooLarge;
        return request;
    }
    // Measured from the buffer's start, so the skipped empty lines are consumed along with the
    // head.
    request.headBytes = end + 4;
    // For "GET / HTTP/1.1\r\nHost: x\r\n\r\n" this gives two lines, the request line and "Host:
    // x", since end points at the final CRLF pair.
    const QList<QByteArrayView> lines = [&] {
        QList<QByteArrayView> split;
        qsizetype at = start;
        while (at < end) {
            qsizetype next = received.indexOf(QByteArrayView("\r\n"), at);
            if (next < 0 || next > end)
                next = end;
            split.append(received.sliced(at, next - at));
            at = next + 2;
        }
        return split;
    }();
    request.state = HttpRequest::State::Malformed;
    // Too many headers give Malformed, not TooLarge.
    if (lines.isEmpty() || lines.size() > HttpRequest::kMaxHeaders + 1)
        return request;

    const QByteArrayView requestLine = lines.front();
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    // A single space makes both indexes equal and fails, as does an empty method or an empty
    // target.
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1)
        return request;
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    if (!IsToken(method) || target.contains(' ') || !target.startsWith('/'))
        return request;
    if (version == "HTTP/1.0")
        request.http10 = true;
    else if (version != "HTTP/1.1")
        return request;
    // Control bytes and DEL anywhere in the target give Malformed.
    for (const char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return request;

    // The version sets the default. A Connection header overrides it, a later one wins, and
    // "close" is checked before "keep-alive".
    request.keepAlive = !request.http10;
    bool body = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // Folded header lines were withdrawn from HTTP/1.1: refused, not joined.
        if (colon <= 0 || !IsToken(line.first(colon)))
            return request;
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).toByteArray().trimmed().toLower();
        // A Content-Length of 0 is no body. Any Transfer-Encoding counts as a body, and a
        // non-numeric or negative length gives Malformed.
        if (name == "content-length") {
            bool ok = false;
            const qlonglong length = value.toLongLong(&ok);
            if (!ok || length < 0)
                return request;
            body = body || length > 0;
        } else if (name == "transfer-encoding") {
            body = true;
        } else if (name == "connection") {
            if (value.contains("close"))
                request.keepAlive = false;
            else if (value.contains("keep-alive"))
                request.keepAlive = true;
        }
    }
    const qsizetype question = target.indexOf('?');
    request.path = (question < 0 ? target : target.first(question)).toByteArray();
    request.query = question < 0 ? QByteArray() : target.sliced(question + 1).toByteArray();
    request.method = method.toByteArray();
    request.headBytes = end + 4;
    request.state = body ? HttpRequest::State::HasBody : HttpRequest::State::Complete;
    return request;
}

} // namespace halvik
