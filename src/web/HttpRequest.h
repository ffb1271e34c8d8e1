#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace halvik {

// One request's head read from what a connection has received so far. The
// server only answers GET and HEAD and takes no body, so a request ends at
// its blank line; whatever follows is the next request on the connection.
struct HttpRequest {
    enum class State : std::uint8_t {
        Incomplete, // no blank line yet, and still within the limit
        Complete,
        TooLarge,   // the head would pass kMaxHeadBytes: 431
        Malformed,  // not a request line and headers: 400
        HasBody,    // a body was announced: 413 (nothing here takes one)
    };
    // Request line and headers together; a browser's are well under 2 KiB.
    static constexpr qsizetype kMaxHeadBytes = 8192;
    static constexpr int kMaxHeaders = 64;

    State state = State::Incomplete;
    QByteArray method;
    QByteArray path;   // the target up to '?', as sent (not decoded)
    QByteArray query;  // after '?', without it
    bool http10 = false;
    bool keepAlive = true; // HTTP/1.1 unless "Connection: close"; 1.0 only with "keep-alive"
    qsizetype headBytes = 0; // how much of the buffer the head took, blank line included
};

// Reads the head at the start of `received`.
[[nodiscard]] HttpRequest ReadHttpRequest(QByteArrayView received);

} // namespace halvik
