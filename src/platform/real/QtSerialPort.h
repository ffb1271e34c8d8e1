#pragma once

#include "platform/SerialPort.h"
#include "platform/real/PortMap.h"

#include <QSerialPort>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace halvik {

// The counter's port over QSerialPort. COM n is opened through the port map,
// read-only, 9600 8N1 without flow control, with a 1024-byte input buffer.
//
// Bytes are taken from QSerialPort as soon as the event loop reports them and
// stamped with the clock, so that the session's pairing knows when each came;
// the tick, which polls once a second, would only know that they came within
// that second. The tick polls from a timer slot, so the counts never
// depend on the event loop having run: InBufferCount() and Input() first pull
// in whatever the system has received.
//
// A device that fails while open (unplugged, the far end of a pseudo-terminal
// gone) is released at once, so a dead descriptor cannot keep waking the
// event loop; the port still counts as open, reading it fails, and a timer
// tries the same device path every RetryIntervalMs until it opens again or
// the caller closes the port.
class QtSerialPort final : public SerialPort {
public:
    // Milliseconds on a steady clock.
    using Clock = std::function<std::int64_t()>;

    // The machine's map (HALVIK_PORTS or the serial devices present now).
    QtSerialPort();
    // `clock` stamps the arrivals (tests drive it); empty: the steady clock.
    explicit QtSerialPort(PortMap portMap, Clock clock = {});
    ~QtSerialPort() override;

    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    [[nodiscard]] bool PortOpen() const override;
    [[nodiscard]] bool SetPortOpen(bool open) override;
    [[nodiscard]] bool SetCommPort(std::int16_t portNumber) override;
    [[nodiscard]] std::int16_t CommPort() const override;
    [[nodiscard]] std::optional<int> InBufferCount() override;
    [[nodiscard]] std::optional<SerialInput> Input() override;
    [[nodiscard]] QString DeviceName(std::int16_t portNumber) const override;
    [[nodiscard]] bool Lost() const override;
    [[nodiscard]] int Connection() const override;

    static constexpr qint32 BaudRate = 9600;
    static constexpr qint64 InBufferSize = 1024;

private:
    // Opens the device of the selected number with the line settings and
    // starts a new stream; touches no state when it fails.
    [[nodiscard]] bool OpenDevice();
    void Close();
    // Moves what QSerialPort has read into the buffer, up to the 1024 bytes
    // the input buffer holds; the rest waits in QSerialPort and the system.
    void TakeArrived();
    // Reads what the system holds for us; false when the port is not usable.
    [[nodiscard]] bool PullReceived();
    void OnError(QSerialPort::SerialPortError error);
    void Retry();
    [[nodiscard]] std::int64_t Now() const;

    PortMap m_portMap;
    Clock m_clock;
    QSerialPort m_port;
    QTimer m_retryTimer;
    ArrivalBuffer m_arrivals{InBufferSize};
    std::int16_t m_portNumber = 1;
    bool m_open = false;
    bool m_lost = false;
    int m_connection = 0;
};

} // namespace halvik
