#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace halvik {

// The counter's serial line: 9600 baud, 8N1, no handshaking, raw bytes, a
// 1024-byte input buffer. Nothing is ever written to the counter. Every
// operation reports its failure; the callers decide whether a failed step is
// skipped or turns into an answer (the port probe).
//
// The bytes are handed out as the counter's readings are made: in pairs, in
// arrival order. A lone byte waits, uncounted, for its partner; a byte that
// waited alone for more than a quarter second is a stray and is dropped, so
// one glitch cannot cross the bytes of every later reading (ByteArrivals).
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Between a device failing and the port opening it again.
    static constexpr int RetryIntervalMs = 2000;

    [[nodiscard]] virtual bool PortOpen() const = 0;
    // Opening fails when the port does not exist or is in use, and an open
    // port is in use: opening it again fails and leaves it as it was. Every
    // open starts afresh: bytes that came before it are not delivered.
    // Closing does not fail, on a closed port neither.
    [[nodiscard]] virtual bool SetPortOpen(bool open) = 0;
    // Selects COM n for the next open; only while the port is closed.
    [[nodiscard]] virtual bool SetCommPort(std::int16_t portNumber) = 0;
    [[nodiscard]] virtual std::int16_t CommPort() const = 0;
    // Bytes waiting; nullopt while the port is closed or its device is lost.
    [[nodiscard]] virtual std::optional<int> InBufferCount() = 0;
    // All waiting bytes in arrival order, removed from the buffer.
    [[nodiscard]] virtual std::optional<QByteArray> Input() = 0;
    // What COM n is on this machine (a device path), for tooltips.
    [[nodiscard]] virtual QString DeviceName(std::int16_t portNumber) const = 0;

    // True while the port is open but its device failed (unplugged, the far
    // end gone): the device is released, reads fail, and the port tries to
    // open the same device again every RetryIntervalMs, in the background,
    // until that succeeds or the caller closes the port. PortOpen() stays
    // true meanwhile, so the caller can still close it and choose another.
    [[nodiscard]] virtual bool Lost() const = 0;
    // Counts the successful opens of this port, the reopenings after a loss
    // included. A caller that sees it change knows that the bytes from now on
    // are a new stream (and starts a new decoder).
    [[nodiscard]] virtual int Connection() const = 0;
};

} // namespace halvik
