#include "platform/real/QtSerialPort.h"

#include <chrono>
#include <utility>

namespace halvik {

QtSerialPort::QtSerialPort()
    : QtSerialPort(PortMap::FromSystem())
{
}

QtSerialPort::QtSerialPort(PortMap portMap, Clock clock)
    : portMap_(std::move(portMap))
    , clock_(std::move(clock))
{
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { OnError(error); });
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { TakeArrived(); });
    retryTimer_.setInterval(RetryIntervalMs);
    QObject::connect(&retryTimer_, &QTimer::timeout, &retryTimer_, [this] { Retry(); });
}

QtSerialPort::~QtSerialPort()
{
    Close();
}

bool QtSerialPort::PortOpen() const
{
    return open_;
}

bool QtSerialPort::SetPortOpen(bool open)
{
    if (!open) {
        Close();
        return true;
    }
    // Already open, or lost and retrying: either way this port has it.
    if (open_)
        return false;
    if (!OpenDevice())
        return false;
    open_ = true;
    return true;
}

bool QtSerialPort::SetCommPort(std::int16_t portNumber)
{
    if (open_ || portNumber < 1)
        return false;
    portNumber_ = portNumber;
    return true;
}

std::int16_t QtSerialPort::CommPort() const
{
    return portNumber_;
}

std::optional<int> QtSerialPort::InBufferCount()
{
    if (!PullReceived())
        return std::nullopt;
    return static_cast<int>(arrivals_.Count());
}

std::optional<QByteArray> QtSerialPort::Input()
{
    if (!PullReceived())
        return std::nullopt;
    QByteArray bytes = arrivals_.Take(InBufferSize);
    // Room again: whatever QSerialPort kept back can come in now.
    TakeArrived();
    return bytes;
}

QString QtSerialPort::DeviceName(std::int16_t portNumber) const
{
    return portMap_.DeviceName(portNumber);
}

bool QtSerialPort::Lost() const
{
    return lost_;
}

int QtSerialPort::Connection() const
{
    return connection_;
}

bool QtSerialPort::OpenDevice()
{
    const QString device = portMap_.DeviceName(portNumber_);
    if (device.isEmpty())
        return false;

    port_.setPortName(device);
    // Applied by open(); a device that refuses any of them does not open.
    if (!port_.setBaudRate(BaudRate) || !port_.setDataBits(QSerialPort::Data8)
        || !port_.setParity(QSerialPort::NoParity) || !port_.setStopBits(QSerialPort::OneStop)
        || !port_.setFlowControl(QSerialPort::NoFlowControl))
        return false;
    port_.setReadBufferSize(InBufferSize);
    // Nothing is ever sent to the counter.
    if (!port_.open(QIODevice::ReadOnly)) {
        port_.clearError();
        return false;
    }
    // A real line drops what arrives while nobody has it open, but a
    // pseudo-terminal keeps it: a simulator that ran before we opened would
    // hand us minutes-old readings. Start from what arrives from now on.
    port_.clear(QSerialPort::Input);
    port_.clearError();
    arrivals_.Clear();
    ++connection_;
    return true;
}

void QtSerialPort::Close()
{
    retryTimer_.stop();
    open_ = false;
    lost_ = false;
    arrivals_.Clear();
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

void QtSerialPort::TakeArrived()
{
    if (!open_ || lost_ || !port_.isOpen())
        return;
    const qint64 room = InBufferSize - arrivals_.Size();
    if (room <= 0)
        return;
    const QByteArray bytes = port_.read(room);
    if (!bytes.isEmpty())
        arrivals_.Arrive(bytes, Now());
}

bool QtSerialPort::PullReceived()
{
    if (!open_ || lost_)
        return false;
    // Non-blocking: each call moves one chunk from the system into
    // QSerialPort (whose readyRead hands it on to the pairing) and is false
    // once nothing more is waiting, the buffer is full, or the device failed
    // (then OnError has released it).
    while (port_.isOpen() && port_.waitForReadyRead(0)) {
    }
    if (lost_)
        return false;
    TakeArrived();
    port_.clearError();
    return true;
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error)
{
    // A poll that finds nothing waiting reports a timeout; that is no fault.
    // Failed opens while retrying are expected until the device is back.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    if (!open_ || lost_)
        return;
    lost_ = true;
    arrivals_.Clear();
    // Released here, in the error report, rather than later: after some
    // read failures QSerialPort leaves its read notifier armed on a
    // descriptor that reports readable forever, and the event loop would
    // spin on it until the next tick.
    port_.close();
    retryTimer_.start();
}

void QtSerialPort::Retry()
{
    if (!open_ || !lost_) {
        retryTimer_.stop();
        return;
    }
    // A non-blocking open of the same path: a device that is back (a USB
    // adapter plugged in again, a simulator relinked) opens at once, a
    // missing one fails at once.
    if (!OpenDevice())
        return;
    lost_ = false;
    retryTimer_.stop();
}

std::int64_t QtSerialPort::Now() const
{
    if (clock_)
        return clock_();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace halvik
