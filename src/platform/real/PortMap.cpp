#include "platform/real/PortMap.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <utility>

namespace halvik {

namespace {

QString BaseName(const QString& device)
{
    return device.mid(device.lastIndexOf(u'/') + 1);
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsUsbAdapter(const QString& device)
{
    const QString name = BaseName(device);
    return name.startsWith(u"ttyUSB") || name.startsWith(u"ttyACM");
}

// Name order with runs of digits compared by value, so that ttyS10 comes
// after ttyS9 as a user counting the ports expects. Not QCollator: the order
// of the ports must not depend on the user's locale.
bool NaturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
            qsizetype iEnd = i;
            qsizetype jEnd = j;
            while (iEnd < a.size() && IsAsciiDigit(a[iEnd]))
                ++iEnd;
            while (jEnd < b.size() && IsAsciiDigit(b[jEnd]))
                ++jEnd;
            // Compare the runs without leading zeros: longer is larger,
            // equal lengths compare digit by digit.
            qsizetype iStart = i;
            qsizetype jStart = j;
            while (iStart + 1 < iEnd && a[iStart] == u'0')
                ++iStart;
            while (jStart + 1 < jEnd && b[jStart] == u'0')
                ++jStart;
            const qsizetype iLen = iEnd - iStart;
            const qsizetype jLen = jEnd - jStart;
            if (iLen != jLen)
                return iLen < jLen;
            const int cmp = QStringView(a).mid(iStart, iLen).compare(QStringView(b).mid(jStart, jLen));
            if (cmp != 0)
                return cmp < 0;
            i = iEnd;
            j = jEnd;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    // Equal by value ("ttyS01" and "ttyS1"): fall back to the plain text so
    // the order is still total.
    return a < b;
}

} // namespace

PortMap::PortMap(QStringList devices, bool windowsNames)
    : m_devices(std::move(devices))
    , m_windowsNames(windowsNames)
{
}

PortMap PortMap::FromList(const std::optional<QString>& halvikPorts, const QStringList& machineDevices)
{
    if (halvikPorts)
        return PortMap(SplitPortList(*halvikPorts), false);
    return PortMap(UsbFirst(machineDevices), false);
}

PortMap PortMap::WindowsNames()
{
    return PortMap({}, true);
}

PortMap PortMap::FromSystem()
{
#ifdef Q_OS_WIN
    return WindowsNames();
#else
    std::optional<QString> halvikPorts;
    if (qEnvironmentVariableIsSet("HALVIK_PORTS"))
        halvikPorts = qEnvironmentVariable("HALVIK_PORTS");
    QStringList machineDevices;
    if (!halvikPorts) {
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo& port : ports)
            machineDevices.append(port.systemLocation());
    }
    return FromList(halvikPorts, machineDevices);
#endif
}

QStringList PortMap::SplitPortList(const QString& value)
{
    return value.split(u':', Qt::SkipEmptyParts);
}

QStringList PortMap::UsbFirst(QStringList devices)
{
    // Same names in different directories keep a fixed order by full path.
    const auto byName = [](const QString& a, const QString& b) {
        const QString nameA = BaseName(a);
        const QString nameB = BaseName(b);
        return nameA == nameB ? a < b : NaturalLess(nameA, nameB);
    };
    auto firstOther = std::stable_partition(devices.begin(), devices.end(), IsUsbAdapter);
    std::sort(devices.begin(), firstOther, byName);
    std::sort(firstOther, devices.end(), byName);
    return devices;
}

QString PortMap::DeviceName(int portNumber) const
{
    if (portNumber < 1)
        return {};
    if (m_windowsNames)
        return QStringLiteral("COM%1").arg(portNumber);
    if (portNumber > m_devices.size())
        return {};
    return m_devices.at(portNumber - 1);
}

} // namespace halvik
