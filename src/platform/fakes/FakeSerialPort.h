#pragma once

#include "platform/SerialPort.h"

#include <QByteArray>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace halvik {

class FakeSerialPort;

// The serial lines of a pretend machine: which COM numbers exist, a clock,
// the counter's bytes, and devices that fail or go away while open.
//
// Bytes are delivered the moment they are sent, stamped with the clock, to
// the port that has the line open; with nobody listening they are lost, as
// on a real line. Time only moves when the test says so.
class FakeSerialLines {
public:
    struct Line {
        bool available = false; // the device exists
        bool broken = false;    // it opens, but reads fail (and so lose it), as on a dying adapter
        bool inUse = false;     // another program has it: opening fails
    };

    FakeSerialLines() = default;
    FakeSerialLines(const FakeSerialLines&) = delete;
    FakeSerialLines& operator=(const FakeSerialLines&) = delete;

    std::map<int, Line> lines;
    int opens = 0;                 // successful opens by any port, reopenings included
    [[nodiscard]] std::int64_t Now() const { return m_now; }

    // The counter on COM n sends bytes now.
    void Send(int portNumber, const QByteArray& bytes);
    // The device of COM n goes away; a port that has it open loses it at once.
    void Unplug(int portNumber);
    // It is back; a port that lost it finds it at its next retry.
    void PlugIn(int portNumber);
    // The clock moves on; ports whose retry falls due try to reopen, in time order.
    void Advance(std::int64_t ms);

private:
    friend class FakeSerialPort;

    std::int64_t m_now = 0;
    std::vector<FakeSerialPort*> m_ports; // alive, in order of creation
};

class FakeSerialPort : public SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<FakeSerialLines> lines);
    ~FakeSerialPort() override;
    FakeSerialPort(const FakeSerialPort&) = delete;
    FakeSerialPort& operator=(const FakeSerialPort&) = delete;

    [[nodiscard]] bool PortOpen() const override { return m_open; }
    [[nodiscard]] bool SetPortOpen(bool open) override;
    [[nodiscard]] bool SetCommPort(std::int16_t portNumber) override;
    [[nodiscard]] std::int16_t CommPort() const override { return m_port; }
    [[nodiscard]] std::optional<int> InBufferCount() override;
    [[nodiscard]] std::optional<SerialInput> Input() override;
    [[nodiscard]] QString DeviceName(std::int16_t portNumber) const override;
    [[nodiscard]] bool Lost() const override { return m_lost; }
    [[nodiscard]] int Connection() const override { return m_connection; }

    static constexpr int InBufferSize = 1024;

private:
    friend class FakeSerialLines;

    // Has the device: open and not lost.
    [[nodiscard]] bool Holds(int portNumber) const { return m_open && !m_lost && m_port == portNumber; }
    [[nodiscard]] bool OpenDevice();
    void LoseDevice();
    // A read that finds the device broken loses it.
    [[nodiscard]] bool Readable();
    void Retry();

    std::shared_ptr<FakeSerialLines> m_lines;
    // Unbounded: a test that sends more than the real buffer holds gets it all.
    ArrivalBuffer m_arrivals{std::numeric_limits<qsizetype>::max()};
    std::int16_t m_port = 1;
    bool m_open = false;
    bool m_lost = false;
    int m_connection = 0;
    std::int64_t m_nextRetryAt = 0;
};

} // namespace halvik
