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
class SerialPort {
public:
    virtual ~SerialPort() = default;

    [[nodiscard]] virtual bool PortOpen() const = 0;
    // Opening fails when the port does not exist or is in use; closing an
    // open port does not fail.
    [[nodiscard]] virtual bool SetPortOpen(bool open) = 0;
    // Selects COM n for the next open; only while the port is closed.
    [[nodiscard]] virtual bool SetCommPort(std::int16_t portNumber) = 0;
    [[nodiscard]] virtual std::int16_t CommPort() const = 0;
    // Bytes waiting; nullopt while the port is closed or broken.
    [[nodiscard]] virtual std::optional<int> InBufferCount() = 0;
    // All waiting bytes in arrival order, removed from the buffer.
    [[nodiscard]] virtual std::optional<QByteArray> Input() = 0;
    // What COM n is on this machine (a device path), for tooltips.
    [[nodiscard]] virtual QString DeviceName(std::int16_t portNumber) const = 0;
};

} // namespace halvik
