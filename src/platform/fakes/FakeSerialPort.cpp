/*
 * Simulates the serial lines for tests. FakeSerialLines keeps the devices, the clock and the ports
 * that are alive, and hands sent bytes to the port that holds a line. A port opens a device only
 * if the device exists, is free and is held by no other port. Unplugging it, or reading a broken
 * one, makes the port lost, and Advance runs its retries until the device opens again.
 */
#include "FakeSerialPort.h"

#include <algorithm>

namespace halvik {

void FakeSerialLines::Send(int portNumber, const QByteArray& bytes)
{
    for (FakeSerialPort* port : m_ports) {
        // Bytes go only to a port that is open and not lost on that line; with no such port they
        // are dropped.
        if (port->Holds(portNumber))
            port->m_arrivals.Arrive(bytes, m_now);
    }
}

void FakeSerialLines::Unplug(int portNumber)
{
    lines[portNumber].available = false;
    for (FakeSerialPort* port : m_ports) {
        if (port->Holds(portNumber))
            port->LoseDevice();
    }
}

void FakeSerialLines::PlugIn(int portNumber)
{
    lines[portNumber].available = true;
}

void FakeSerialLines::Advance(std::int64_t ms)
{
    // A negative step counts as zero. Retries run one at a time, earliest first, so a retry that
    // fails and is put off but still falls within the step runs again. For example, a port lost at
    // 0 and advanced by 5000 tries at 2000 and at 4000, and waits until 6000.
    const std::int64_t until = m_now + std::max<std::int64_t>(ms, 0);
    for (;;) {
        FakeSerialPort* due = nullptr;
        for (FakeSerialPort* port : m_ports) {
            if (port->m_lost && port->m_nextRetryAt <= until && (!due || port->m_nextRetryAt < due->m_nextRetryAt))
                due = port;
        }
        if (!due)
            break;
        m_now = std::max(m_now, due->m_nextRetryAt);
        due->Retry();
    }
    m_now = until;
}

FakeSerialPort::FakeSerialPort(std::shared_ptr<FakeSerialLines> lines)
    : m_lines(std::move(lines))
{
    m_lines->m_ports.push_back(this);
}

FakeSerialPort::~FakeSerialPort()
{
    std::erase(m_lines->m_ports, this);
}

bool FakeSerialPort::SetPortOpen(bool open)
{
    // Closing always succeeds and clears the loss and any waiting bytes, so the next open starts
    // afresh.
    if (!open) {
        m_open = false;
        m_lost = false;
        m_arrivals.Clear();
        return true;
    }
    if (m_open)
        return false;
    if (!OpenDevice())
        return false;
    m_open = true;
    return true;
}

bool FakeSerialPort::OpenDevice()
{
    const auto it = m_lines->lines.find(m_port);
    if (it == m_lines->lines.end() || !it->second.available || it->second.inUse)
        return false;
    // A device is open by one port at a time.
    for (const FakeSerialPort* other : m_lines->m_ports) {
        if (other != this && other->Holds(m_port))
            return false;
    }
    // Bytes from before the open are dropped and the connection count goes up, so a reopening
    // after a loss shows up as a new stream.
    m_arrivals.Clear();
    ++m_lines->opens;
    ++m_connection;
    return true;
}

void FakeSerialPort::LoseDevice()
{
    m_lost = true;
    m_arrivals.Clear();
    // The first retry falls one interval after the moment of the loss.
    m_nextRetryAt = m_lines->m_now + RetryIntervalMs;
}

void FakeSerialPort::Retry()
{
    if (!m_lost)
        return;
    if (OpenDevice()) {
        m_lost = false;
        return;
    }
    m_nextRetryAt += RetryIntervalMs;
}

bool FakeSerialPort::SetCommPort(std::int16_t portNumber)
{
    // Port numbers below 1 are refused.
    if (m_open || portNumber < 1)
        return false;
    m_port = portNumber;
    return true;
}

bool FakeSerialPort::Readable()
{
    if (!m_open || m_lost)
        return false;
    const auto it = m_lines->lines.find(m_port);
    // A line that is missing from the map or marked broken loses the device on the read that finds
    // it.
    if (it == m_lines->lines.end() || it->second.broken) {
        LoseDevice();
        return false;
    }
    return true;
}

std::optional<int> FakeSerialPort::InBufferCount()
{
    if (!Readable())
        return std::nullopt;
    // The count is capped at InBufferSize, even though the buffer itself holds everything.
    return int(std::min<qsizetype>(m_arrivals.Size(), InBufferSize));
}

std::optional<SerialInput> FakeSerialPort::Input()
{
    if (!Readable())
        return std::nullopt;
    return m_arrivals.Take();
}

QString FakeSerialPort::DeviceName(std::int16_t portNumber) const
{
    return QStringLiteral("/dev/fake%1").arg(portNumber);
}

} // namespace halvik
