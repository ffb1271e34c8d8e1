#include "platform/real/QtSerialPort.h"

#include <utility>

namespace halvik {

QtSerialPort::QtSerialPort()
    : QtSerialPort(PortMap::FromSystem())
{
}

QtSerialPort::QtSerialPort(PortMap portMap)
    : portMap_(std::move(portMap))
{
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { OnError(error); });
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
    if (open_ && !broken_)
        return true;
    // A port whose device failed is released already; opening it again is
    // a fresh attempt on whatever the number maps to now.
    Close();
    return Open();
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
    return static_cast<int>(port_.bytesAvailable());
}

std::optional<QByteArray> QtSerialPort::Input()
{
    if (!PullReceived())
        return std::nullopt;
    return port_.readAll();
}

QString QtSerialPort::DeviceName(std::int16_t portNumber) const
{
    return portMap_.DeviceName(portNumber);
}

bool QtSerialPort::Open()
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
    open_ = true;
    broken_ = false;
    return true;
}

void QtSerialPort::Close()
{
    open_ = false;
    broken_ = false;
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

bool QtSerialPort::PullReceived()
{
    if (!open_ || broken_)
        return false;
    // Non-blocking: each call moves one chunk from the system into the
    // input buffer and is false once nothing more is waiting, the buffer is
    // full, or the device failed (then OnError has released it).
    while (port_.isOpen() && port_.waitForReadyRead(0)) {
    }
    if (broken_)
        return false;
    port_.clearError();
    return true;
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error)
{
    // A poll that finds nothing waiting reports a timeout; that is no fault.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    if (!open_ || broken_)
        return;
    broken_ = true;
    // Released here, in the error report, rather than later: after some
    // read failures QSerialPort leaves its read notifier armed on a
    // descriptor that reports readable forever, and the event loop would
    // spin on it until the next tick.
    port_.close();
}

} // namespace halvik
