#include "platform/real/QtSerialPort.h"

#include <chrono>
#include <utility>

namespace halvik {

QtSerialPort::QtSerialPort()
    : QtSerialPort(PortMap::FromSystem())
{
}

QtSerialPort::QtSerialPort(PortMap portMap, Clock clock)
    : m_portMap(std::move(portMap))
    , m_clock(std::move(clock))
{
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                     [this](QSerialPort::SerialPortError error) { OnError(error); });
    QObject::connect(&m_port, &QSerialPort::readyRead, &m_port, [this] { TakeArrived(); });
    m_retryTimer.setInterval(RetryIntervalMs);
    QObject::connect(&m_retryTimer, &QTimer::timeout, &m_retryTimer, [this] { Retry(); });
}

QtSerialPort::~QtSerialPort()
{
    Close();
}

bool QtSerialPort::PortOpen() const
{
    return m_open;
}

bool QtSerialPort::SetPortOpen(bool open)
{
    if (!open) {
        Close();
        return true;
    }
    // Already open, or lost and retrying: either way this port has it.
    if (m_open)
        return false;
    if (!OpenDevice())
        return false;
    m_open = true;
    return true;
}

bool QtSerialPort::SetCommPort(std::int16_t portNumber)
{
    if (m_open || portNumber < 1)
        return false;
    m_portNumber = portNumber;
    return true;
}

std::int16_t QtSerialPort::CommPort() const
{
    return m_portNumber;
}

std::optional<int> QtSerialPort::InBufferCount()
{
    if (!PullReceived())
        return std::nullopt;
    return static_cast<int>(m_arrivals.Size());
}

std::optional<SerialInput> QtSerialPort::Input()
{
    if (!PullReceived())
        return std::nullopt;
    SerialInput bytes = m_arrivals.Take();
    // Room again: whatever QSerialPort kept back can come in now.
    TakeArrived();
    return bytes;
}

QString QtSerialPort::DeviceName(std::int16_t portNumber) const
{
    return m_portMap.DeviceName(portNumber);
}

bool QtSerialPort::Lost() const
{
    return m_lost;
}

int QtSerialPort::Connection() const
{
    return m_connection;
}

bool QtSerialPort::OpenDevice()
{
    const QString device = m_portMap.DeviceName(m_portNumber);
    if (device.isEmpty())
        return false;

    m_port.setPortName(device);
    // Applied by open(); a device that refuses any of them does not open.
    if (!m_port.setBaudRate(BaudRate) || !m_port.setDataBits(QSerialPort::Data8)
        || !m_port.setParity(QSerialPort::NoParity) || !m_port.setStopBits(QSerialPort::OneStop)
        || !m_port.setFlowControl(QSerialPort::NoFlowControl))
        return false;
    m_port.setReadBufferSize(InBufferSize);
    // Nothing is ever sent to the counter.
    if (!m_port.open(QIODevice::ReadOnly)) {
        m_port.clearError();
        return false;
    }
    // A real line drops what arrives while nobody has it open, but a
    // pseudo-terminal keeps it: a simulator that ran before we opened would
    // hand us minutes-old readings. Start from what arrives from now on.
    m_port.clear(QSerialPort::Input);
    m_port.clearError();
    m_arrivals.Clear();
    ++m_connection;
    return true;
}

void QtSerialPort::Close()
{
    m_retryTimer.stop();
    m_open = false;
    m_lost = false;
    m_arrivals.Clear();
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

void QtSerialPort::TakeArrived()
{
    if (!m_open || m_lost || !m_port.isOpen())
        return;
    const qint64 room = m_arrivals.Room();
    if (room <= 0)
        return;
    const QByteArray bytes = m_port.read(room);
    if (!bytes.isEmpty())
        m_arrivals.Arrive(bytes, Now());
}

bool QtSerialPort::PullReceived()
{
    if (!m_open || m_lost)
        return false;
    // Non-blocking: each call moves one chunk from the system into
    // QSerialPort (whose readyRead hands it on to the pairing) and is false
    // once nothing more is waiting, the buffer is full, or the device failed
    // (then OnError has released it).
    while (m_port.isOpen() && m_port.waitForReadyRead(0)) {
    }
    if (m_lost)
        return false;
    TakeArrived();
    m_port.clearError();
    return true;
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error)
{
    // A poll that finds nothing waiting reports a timeout; that is no fault.
    // Failed opens while retrying are expected until the device is back.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    if (!m_open || m_lost)
        return;
    m_lost = true;
    m_arrivals.Clear();
    // Released here, in the error report, rather than later: after some
    // read failures QSerialPort leaves its read notifier armed on a
    // descriptor that reports readable forever, and the event loop would
    // spin on it until the next tick.
    m_port.close();
    m_retryTimer.start();
}

void QtSerialPort::Retry()
{
    if (!m_open || !m_lost) {
        m_retryTimer.stop();
        return;
    }
    // A non-blocking open of the same path: a device that is back (a USB
    // adapter plugged in again, a simulator relinked) opens at once, a
    // missing one fails at once.
    if (!OpenDevice())
        return;
    m_lost = false;
    m_retryTimer.stop();
}

std::int64_t QtSerialPort::Now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace halvik
