#include "FakeSerialPort.h"

namespace halvik {

FakeSerialPort::FakeSerialPort(std::shared_ptr<FakeSerialLines> lines)
    : m_lines(std::move(lines))
{
}

bool FakeSerialPort::SetPortOpen(bool open)
{
    if (!open) {
        m_open = false;
        return true;
    }
    if (m_open)
        return false;
    const auto it = m_lines->lines.find(m_port);
    if (it == m_lines->lines.end() || !it->second.available || it->second.inUse)
        return false;
    m_open = true;
    ++m_lines->opens;
    return true;
}

bool FakeSerialPort::SetCommPort(std::int16_t portNumber)
{
    if (m_open || portNumber < 1)
        return false;
    m_port = portNumber;
    return true;
}

FakeSerialLines::Line* FakeSerialPort::OpenLine()
{
    if (!m_open)
        return nullptr;
    const auto it = m_lines->lines.find(m_port);
    if (it == m_lines->lines.end() || it->second.broken)
        return nullptr;
    return &it->second;
}

std::optional<int> FakeSerialPort::InBufferCount()
{
    auto* line = OpenLine();
    if (!line)
        return std::nullopt;
    return int(std::min<qsizetype>(line->waiting.size(), 1024));
}

std::optional<QByteArray> FakeSerialPort::Input()
{
    auto* line = OpenLine();
    if (!line)
        return std::nullopt;
    const QByteArray bytes = line->waiting.left(1024);
    line->waiting.remove(0, bytes.size());
    return bytes;
}

QString FakeSerialPort::DeviceName(std::int16_t portNumber) const
{
    return QStringLiteral("/dev/fake%1").arg(portNumber);
}

} // namespace halvik
