#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace halvik {

// Which device COM n is. On Windows COM n is "COMn". Elsewhere COM n is the
// n-th entry (from 1) of a device list: the paths in HALVIK_PORTS
// (':'-separated) when that variable is set, otherwise the machine's serial
// devices with USB adapters first. The list is taken once, so the numbers a
// user has seen do not shift while the program runs.
class PortMap {
public:
    // Maps nothing: every port fails to open.
    PortMap() = default;

    // The list for a non-Windows machine. `halvikPorts` is the value of
    // HALVIK_PORTS (nullopt when it is not set; set but empty maps nothing);
    // `machineDevices` the serial devices found on the machine, in any order.
    [[nodiscard]] static PortMap FromList(const std::optional<QString>& halvikPorts,
                                          const QStringList& machineDevices);
    // COM n is "COMn".
    [[nodiscard]] static PortMap WindowsNames();
    // This machine: its environment and the devices QSerialPortInfo lists.
    [[nodiscard]] static PortMap FromSystem();

    // The paths of a HALVIK_PORTS value; empty entries are skipped.
    [[nodiscard]] static QStringList SplitPortList(const QString& value);
    // USB adapters (ttyUSB*, ttyACM*) first, then the others; each group in
    // name order, with digit runs compared as numbers (ttyS2 before ttyS10).
    [[nodiscard]] static QStringList UsbFirst(QStringList devices);

    // The device of COM n (a path, or "COMn" on Windows); "" when COM n is
    // not mapped.
    [[nodiscard]] QString DeviceName(int portNumber) const;
    // The list COM 1, COM 2, ... stand for (empty for Windows names).
    [[nodiscard]] const QStringList& Devices() const { return m_devices; }

private:
    PortMap(QStringList devices, bool windowsNames);

    QStringList m_devices;
    bool m_windowsNames = false;
};

} // namespace halvik
