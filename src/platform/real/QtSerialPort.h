#pragma once

#include "platform/SerialPort.h"
#include "platform/real/PortMap.h"

#include <QSerialPort>

namespace halvik {

// The counter's port over QSerialPort. COM n is opened through the port map,
// read-only, 9600 8N1 without flow control, with a 1024-byte input buffer.
//
// The sampling tick polls from a timer slot, so the counts never depend on
// the event loop having run: InBufferCount() and Input() first pull in
// whatever the system has received.
//
// A device that fails while open (unplugged, the far end of a
// pseudo-terminal gone) is released at once, so a dead descriptor cannot keep
// waking the event loop; the port still counts as open until it is closed,
// and reading it fails.
class QtSerialPort final : public SerialPort {
public:
    // The machine's map (HALVIK_PORTS or the serial devices present now).
    QtSerialPort();
    explicit QtSerialPort(PortMap portMap);
    ~QtSerialPort() override;

    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    [[nodiscard]] bool PortOpen() const override;
    [[nodiscard]] bool SetPortOpen(bool open) override;
    [[nodiscard]] bool SetCommPort(std::int16_t portNumber) override;
    [[nodiscard]] std::int16_t CommPort() const override;
    [[nodiscard]] std::optional<int> InBufferCount() override;
    [[nodiscard]] std::optional<QByteArray> Input() override;
    [[nodiscard]] QString DeviceName(std::int16_t portNumber) const override;

    static constexpr qint32 BaudRate = 9600;
    static constexpr qint64 InBufferSize = 1024;

private:
    [[nodiscard]] bool Open();
    void Close();
    // Reads what the system holds for us into the input buffer; false when
    // the port is not usable.
    [[nodiscard]] bool PullReceived();
    void OnError(QSerialPort::SerialPortError error);

    PortMap portMap_;
    QSerialPort port_;
    std::int16_t portNumber_ = 1;
    bool open_ = false;
    bool broken_ = false;
};

} // namespace halvik
