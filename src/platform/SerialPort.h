#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace halvik {

// Bytes that came off the line together, and when: milliseconds on a steady
// clock, of which only differences count.
struct SerialArrival {
    QByteArray bytes;
    std::int64_t atMs = 0;
    friend bool operator==(const SerialArrival&, const SerialArrival&) = default;
};
using SerialInput = std::vector<SerialArrival>;

// The bytes of an input without their times.
[[nodiscard]] inline QByteArray BytesOf(const SerialInput& input)
{
    QByteArray bytes;
    for (const SerialArrival& arrival : input)
        bytes += arrival.bytes;
    return bytes;
}

// What a port holds between polls: the chunks as they came, at most
// `capacity` bytes (the rest waits in the system for the next read).
class ArrivalBuffer {
public:
    explicit ArrivalBuffer(qsizetype capacity)
        : m_capacity(capacity)
    {
    }
    [[nodiscard]] qsizetype Size() const { return m_size; }
    [[nodiscard]] qsizetype Room() const { return m_capacity - m_size; }
    // Takes what fits.
    void Arrive(const QByteArray& bytes, std::int64_t atMs)
    {
        const QByteArray fitting = bytes.left(Room());
        if (fitting.isEmpty())
            return;
        m_chunks.push_back({fitting, atMs});
        m_size += fitting.size();
    }
    [[nodiscard]] SerialInput Take()
    {
        SerialInput taken;
        taken.swap(m_chunks);
        m_size = 0;
        return taken;
    }
    void Clear() { (void)Take(); }

private:
    qsizetype m_capacity;
    qsizetype m_size = 0;
    SerialInput m_chunks;
};

// The counter's serial line: 9600 baud, 8N1, no handshaking, raw bytes, a
// 1024-byte input buffer. Nothing is ever written to the counter. Every
// operation reports its failure; the callers decide whether a failed step is
// skipped or turns into an answer (the port probe).
//
// The bytes are handed out as they came off the line, in arrival order, each
// chunk with the time it came: the session pairs them into readings by those
// times (a lone byte that waited too long is a stray), which a tick that
// polls once a second could not do from the bytes alone.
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
    // All waiting bytes in arrival order, removed from the buffer, as the
    // chunks they came in.
    [[nodiscard]] virtual std::optional<SerialInput> Input() = 0;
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
