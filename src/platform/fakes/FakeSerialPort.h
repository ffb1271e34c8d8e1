#pragma once

#include "platform/SerialPort.h"

#include <QByteArray>

#include <map>
#include <memory>

namespace halvik {

// The serial lines of a pretend machine: which COM numbers exist, the bytes
// waiting on each, and lines that break while open.
struct FakeSerialLines {
    struct Line {
        bool available = false;
        bool broken = false; // reads fail, as on an unplugged adapter
        bool inUse = false;  // opening fails
        QByteArray waiting;
    };
    std::map<int, Line> lines;
    int opens = 0;
};

class FakeSerialPort : public SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<FakeSerialLines> lines);

    [[nodiscard]] bool PortOpen() const override { return m_open; }
    [[nodiscard]] bool SetPortOpen(bool open) override;
    [[nodiscard]] bool SetCommPort(std::int16_t portNumber) override;
    [[nodiscard]] std::int16_t CommPort() const override { return m_port; }
    [[nodiscard]] std::optional<int> InBufferCount() override;
    [[nodiscard]] std::optional<QByteArray> Input() override;
    [[nodiscard]] QString DeviceName(std::int16_t portNumber) const override;

private:
    FakeSerialLines::Line* OpenLine();

    std::shared_ptr<FakeSerialLines> m_lines;
    std::int16_t m_port = 1;
    bool m_open = false;
};

} // namespace halvik
