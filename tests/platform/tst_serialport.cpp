#include "Pty.h"

#include "platform/real/PortMap.h"
#include "platform/real/QtSerialPort.h"

#include <QAbstractEventDispatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

using halvik::PortMap;
using halvik::QtSerialPort;
using halvik::SerialInput;
using halvik::BytesOf;
using halvik::testing::Pty;

namespace {

std::optional<QByteArray> InputBytes(const std::optional<SerialInput>& input)
{
    return input ? std::optional<QByteArray>(BytesOf(*input)) : std::nullopt;
}

QByteArray AllByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(static_cast<char>(value));
    return bytes;
}

} // namespace

class tst_SerialPort : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("HALVIK_PORTS"); }

    void portMap_data();
    void portMap();
    void windowsNames();
    void fromSystemReadsHalvikPorts();

    void opensThroughHalvikPorts();
    void lineSettings();
    void bytesArriveUnchanged_data();
    void bytesArriveUnchanged();
    void bufferHoldsAtMost1024Bytes();
    void bytesBeforeOpeningAreDropped();
    void bytesAccumulateBetweenReads();
    void closedPortHasNoBuffer();
    void portNumberOnlyWhileClosed();
    void unavailablePortFailsToOpen_data();
    void unavailablePortFailsToOpen();
    void portInUseFailsToOpen();
    void deviceVanishesMidRun_data();
    void deviceVanishesMidRun();
    void arrivalTimesWhenPolled();

    void simulatorReadingsArrive();
    void simulatorCounts_data();
    void simulatorCounts();
    void simulatorRestartedOnItsLink();
};

void tst_SerialPort::portMap_data()
{
    QTest::addColumn<bool>("envSet");
    QTest::addColumn<QString>("env");
    QTest::addColumn<QStringList>("machine");
    QTest::addColumn<QStringList>("expected");

    const QStringList machine {"/dev/ttyS0", "/dev/ttyUSB0"};
    QTest::newRow("env: one entry") << true << "/dev/pts/4" << machine << QStringList {"/dev/pts/4"};
    QTest::newRow("env: two entries, in the given order")
        << true << "/dev/ttyS1:/dev/pts/7" << machine << QStringList {"/dev/ttyS1", "/dev/pts/7"};
    QTest::newRow("env: three entries, not reordered")
        << true << "/dev/ttyS0:/tmp/counter:/dev/ttyUSB3" << machine
        << QStringList {"/dev/ttyS0", "/tmp/counter", "/dev/ttyUSB3"};
    QTest::newRow("env: empty entries skipped")
        << true << ":/dev/pts/1::/dev/pts/2:" << machine << QStringList {"/dev/pts/1", "/dev/pts/2"};
    QTest::newRow("env: set but empty maps nothing") << true << "" << machine << QStringList {};
    QTest::newRow("env: only separators maps nothing") << true << ":::" << machine << QStringList {};

    QTest::newRow("machine: USB adapters first, each group by name")
        << false << ""
        << QStringList {"/dev/ttyS1", "/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB0"}
        << QStringList {"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyS1"};
    QTest::newRow("machine: numbers in names count as numbers")
        << false << "" << QStringList {"/dev/ttyUSB10", "/dev/ttyS10", "/dev/ttyUSB2", "/dev/ttyS2"}
        << QStringList {"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS2", "/dev/ttyS10"};
    QTest::newRow("machine: other kinds of device after USB")
        << false << "" << QStringList {"/dev/rfcomm0", "/dev/ttyAMA0", "/dev/ttyACM1"}
        << QStringList {"/dev/ttyACM1", "/dev/rfcomm0", "/dev/ttyAMA0"};
    QTest::newRow("machine: no serial devices") << false << "" << QStringList {} << QStringList {};
}

void tst_SerialPort::portMap()
{
    QFETCH(bool, envSet);
    QFETCH(QString, env);
    QFETCH(QStringList, machine);
    QFETCH(QStringList, expected);

    const PortMap map = PortMap::FromList(envSet ? std::optional<QString>(env) : std::nullopt, machine);

    QCOMPARE(map.Devices(), expected);
    for (int n = 1; n <= expected.size(); ++n)
        QCOMPARE(map.DeviceName(n), expected.at(n - 1));
    // Numbers beyond the list, and numbers that are no port at all, map to
    // nothing rather than wrapping round or reaching into the list.
    QCOMPARE(map.DeviceName(static_cast<int>(expected.size()) + 1), QString());
    QCOMPARE(map.DeviceName(7), expected.size() >= 7 ? expected.at(6) : QString());
    QCOMPARE(map.DeviceName(0), QString());
    QCOMPARE(map.DeviceName(-1), QString());
}

void tst_SerialPort::windowsNames()
{
    const PortMap map = PortMap::WindowsNames();
    QCOMPARE(map.DeviceName(1), QStringLiteral("COM1"));
    QCOMPARE(map.DeviceName(7), QStringLiteral("COM7"));
    QCOMPARE(map.DeviceName(12), QStringLiteral("COM12"));
    QCOMPARE(map.DeviceName(0), QString());
}

void tst_SerialPort::fromSystemReadsHalvikPorts()
{
    qputenv("HALVIK_PORTS", "/dev/pts/9::/dev/ttyUSB0");
    const PortMap map = PortMap::FromSystem();
    QCOMPARE(map.Devices(), (QStringList {"/dev/pts/9", "/dev/ttyUSB0"}));

    // The map is taken when the port is made; a later change of the
    // environment does not renumber it.
    QtSerialPort port;
    qputenv("HALVIK_PORTS", "/dev/other");
    QCOMPARE(port.DeviceName(1), QStringLiteral("/dev/pts/9"));
    QCOMPARE(port.DeviceName(2), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(port.DeviceName(3), QString());
}

void tst_SerialPort::opensThroughHalvikPorts()
{
    Pty pty;
    QVERIFY(pty.IsOpen());
    qputenv("HALVIK_PORTS", ("/dev/halvik-no-such-device:" + pty.Device()).toLocal8Bit());
    QtSerialPort port;

    QCOMPARE(port.CommPort(), std::int16_t {1});
    QVERIFY(!port.SetPortOpen(true));
    QVERIFY(!port.PortOpen());

    QVERIFY(port.SetCommPort(2));
    QCOMPARE(port.DeviceName(2), pty.Device());
    QVERIFY(port.SetPortOpen(true));
    QVERIFY(port.PortOpen());
    QCOMPARE(port.InBufferCount(), std::optional<int>(0));

    QVERIFY(port.SetPortOpen(false));
    QVERIFY(!port.PortOpen());
    // Closing a closed port is no failure either.
    QVERIFY(port.SetPortOpen(false));
    // And it opens again.
    QVERIFY(port.SetPortOpen(true));
}

void tst_SerialPort::lineSettings()
{
    Pty pty;
    QVERIFY(pty.IsOpen());
    // Start from a cooked terminal so that every setting must come from the port.
    termios cooked {};
    QCOMPARE(::tcgetattr(pty.Slave(), &cooked), 0);
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_cflag = (cooked.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    cfsetispeed(&cooked, B115200);
    cfsetospeed(&cooked, B115200);
    QCOMPARE(::tcsetattr(pty.Slave(), TCSANOW, &cooked), 0);

    QtSerialPort port(PortMap::FromList(pty.Device(), {}));
    QVERIFY(port.SetPortOpen(true));

    termios tio {};
    QCOMPARE(::tcgetattr(pty.Slave(), &tio), 0);
    QCOMPARE(cfgetispeed(&tio), speed_t(B9600));
    QCOMPARE(cfgetospeed(&tio), speed_t(B9600));
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(tio.c_cflag & PARENB, tcflag_t(0));
    QCOMPARE(tio.c_cflag & CSTOPB, tcflag_t(0));
    QCOMPARE(tio.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(tio.c_iflag & (IXON | IXOFF), tcflag_t(0));
    // Raw bytes: no line editing, no translation of line ends.
    QCOMPARE(tio.c_lflag & (ICANON | ECHO), tcflag_t(0));
    QCOMPARE(tio.c_iflag & (ICRNL | INLCR | IGNCR), tcflag_t(0));
}

void tst_SerialPort::bytesArriveUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one reading") << QByteArray("\x2C\x01", 2);
    QTest::newRow("line feed, carriage return") << QByteArray("\x0A\x0D\x0D\x0A", 4);
    QTest::newRow("zero and 0xFF") << QByteArray("\x00\xFF\xFF\x00", 4);
    QTest::newRow("flow-control and end-of-file bytes") << QByteArray("\x11\x13\x04\x03\x1A\x7F", 6);
    QTest::newRow("every byte value") << AllByteValues();
    // A byte without its partner yet is handed out as it came.
    QTest::newRow("odd count") << QByteArray("\x05\x00\x07", 3);
}

// The tick reads straight from a timer slot; nothing here runs the event
// loop, so the bytes must be found by the port itself.
void tst_SerialPort::bytesArriveUnchanged()
{
    QFETCH(QByteArray, bytes);
    Pty pty;
    QVERIFY(pty.IsOpen());
    QtSerialPort port(PortMap::FromList(pty.Device(), {}));
    QVERIFY(port.SetPortOpen(true));

    QVERIFY(pty.Send(bytes));
    QCOMPARE(port.InBufferCount(), std::optional<int>(static_cast<int>(bytes.size())));
    QCOMPARE(InputBytes(port.Input()), std::optional<QByteArray>(bytes));

    QCOMPARE(port.InBufferCount(), std::optional<int>(0));
    QCOMPARE(InputBytes(port.Input()), std::optional<QByteArray>(QByteArray()));
}

void tst_SerialPort::bufferHoldsAtMost1024Bytes()
{
    Pty pty;
    QVERIFY(pty.IsOpen());
    QtSerialPort port(PortMap::FromList(pty.Device(), {}));
    QVERIFY(port.SetPortOpen(true));

    QByteArray bytes;
    for (int i = 0; i < 1500; ++i)
        bytes.append(static_cast<char>(i * 7));
    QVERIFY(pty.Send(bytes));

    // The rest waits in the system, in order, for the next read.
    QCOMPARE(port.InBufferCount(), std::optional<int>(1024));
    QCOMPARE(InputBytes(port.Input()), std::optional<QByteArray>(bytes.left(1024)));
    QCOMPARE(port.InBufferCount(), std::optional<int>(1500 - 1024));
    QCOMPARE(InputBytes(port.Input()), std::optional<QByteArray>(bytes.mid(1024)));
    QCOMPARE(port.InBufferCount(), std::optional<int>(0));
}

// A real line loses what arrives while nobody has it open; a pseudo-terminal
// would keep it, and the first reading shown would be stale.
void tst_SerialPort::bytesBeforeOpeningAreDropped()
{
    Pty pty;
    QVERIFY(pty.IsOpen());
    QtSerialPort port(PortMap::FromList(pty.Device(), {}));

    QVERIFY(pty.Send(QByteArray("\x2C\x01\x2C", 3)));
    QVERIFY(port.SetPortOpen(true));
    QCOMPARE(port.InBufferCount(), std::optional<int>(0));
    QVERIFY(pty.Send(QByteArray("\x05\x00", 2)));
    QCOMPARE(InputBytes(port.Input()), std::optional<QByteArray>(QByteArray("\x05\x00", 2)));
}

void tst_SerialPort::bytesAccumulateBetweenReads()
{
    Pty pty;
    QVERIFY(pty.IsOpen());
    QtSerialPort port(PortMap::FromList(pty.Device(), {}));
    QVERIFY(port.SetPortOpen(true));

    QVERIFY(pty.Send(QByteArray("\x2C\x01", 2)));
    QCOMPARE(port.InBufferCount(), std::optional<int>(2));
    QVERIFY(pty.Send("\x01"));
    QCOMPARE(port.InBufferCount(), std::optional<int>(3));
    QVERIFY(pty.Send(QByteArray("\x00\x02", 2)));
    QCOMPARE(port.InBufferCount(), std::optional<int>(5));
    QCOMPARE(InputBytes(port.Input()), std::optional<QByteArray>(QByteArray("\x2C\x01\x01\x00\x02", 5)));
}

void tst_SerialPort::closedPortHasNoBuffer()
{
    Pty pty;
    QVERIFY(pty.IsOpen());
    QtSerialPort port(PortMap::FromList(pty.Device(), {}));

    QVERIFY(!port.PortOpen());
    QCOMPARE(port.InBufferCount(), std::nullopt);
    QCOMPARE(InputBytes(port.Input()), std::nullopt);

    QVERIFY(port.SetPortOpen(true));
    QVERIFY(pty.Send("\x2C"));
    QVERIFY(port.SetPortOpen(false));
    QCOMPARE(port.InBufferCount(), std::nullopt);
    QCOMPARE(InputBytes(port.Input()), std::nullopt);
}

void tst_SerialPort::portNumberOnlyWhileClosed()
{
    Pty first;
    Pty second;
    QVERIFY(first.IsOpen() && second.IsOpen());
    QtSerialPort port(PortMap::FromList(first.Device() + ':' + second.Device(), {}));

    QVERIFY(port.SetPortOpen(true));
    QVERIFY(!port.SetCommPort(2));
    QCOMPARE(port.CommPort(), std::int16_t {1});
    // Still reading the first port.
    QVERIFY(first.Send(QByteArray("\x2A\x00", 2)));
    QCOMPARE(InputBytes(port.Input()), std::optional<QByteArray>(QByteArray("\x2A\x00", 2)));

    QVERIFY(port.SetPortOpen(false));
    QVERIFY(!port.SetCommPort(0));
    QVERIFY(!port.SetCommPort(-3));
    QCOMPARE(port.CommPort(), std::int16_t {1});
    QVERIFY(port.SetCommPort(2));
    QCOMPARE(port.CommPort(), std::int16_t {2});
    QVERIFY(port.SetPortOpen(true));
    QVERIFY(second.Send(QByteArray("\x2B\x00", 2)));
    QCOMPARE(InputBytes(port.Input()), std::optional<QByteArray>(QByteArray("\x2B\x00", 2)));
}

void tst_SerialPort::unavailablePortFailsToOpen_data()
{
    QTest::addColumn<QString>("ports");
    QTest::addColumn<int>("portNumber");
    QTest::newRow("device does not exist") << "/dev/halvik-no-such-device" << 1;
    QTest::newRow("number beyond the list") << "/dev/null" << 2;
    QTest::newRow("nothing mapped") << "" << 1;
    QTest::newRow("not a terminal") << "/dev/null" << 1;
}

void tst_SerialPort::unavailablePortFailsToOpen()
{
    QFETCH(QString, ports);
    QFETCH(int, portNumber);
    QtSerialPort port(PortMap::FromList(ports, {}));
    QVERIFY(port.SetCommPort(static_cast<std::int16_t>(portNumber)));

    QVERIFY(!port.SetPortOpen(true));
    QVERIFY(!port.PortOpen());
    QCOMPARE(port.InBufferCount(), std::nullopt);
    QCOMPARE(InputBytes(port.Input()), std::nullopt);
    // A failed open leaves the number where it was set, for the next try.
    QCOMPARE(port.CommPort(), std::int16_t(portNumber));
}

void tst_SerialPort::portInUseFailsToOpen()
{
    Pty pty;
    QVERIFY(pty.IsOpen());
    QtSerialPort holder(PortMap::FromList(pty.Device(), {}));
    QtSerialPort other(PortMap::FromList(pty.Device(), {}));

    QVERIFY(holder.SetPortOpen(true));
    QVERIFY(!other.SetPortOpen(true));
    QVERIFY(!other.PortOpen());
    // The failed attempt did not disturb the holder.
    QVERIFY(pty.Send(QByteArray("\x07\x00", 2)));
    QCOMPARE(InputBytes(holder.Input()), std::optional<QByteArray>(QByteArray("\x07\x00", 2)));

    QVERIFY(holder.SetPortOpen(false));
    QVERIFY(other.SetPortOpen(true));
}

void tst_SerialPort::deviceVanishesMidRun_data()
{
    QTest::addColumn<bool>("eventLoopRuns");
    QTest::newRow("found by the tick") << false;
    QTest::newRow("found while the event loop runs") << true;
}

void tst_SerialPort::deviceVanishesMidRun()
{
    QFETCH(bool, eventLoopRuns);
    auto pty = std::make_unique<Pty>();
    QVERIFY(pty->IsOpen());
    const QString device = pty->Device();
    QtSerialPort port(PortMap::FromList(device, {}));
    QVERIFY(port.SetPortOpen(true));
    QVERIFY(pty->Send(QByteArray("\x2C\x01", 2)));
    QCOMPARE(port.InBufferCount(), std::optional<int>(2));

    pty->CloseMaster();
    if (eventLoopRuns) {
        // A descriptor left armed after the failure wakes the event loop
        // without pause; a healthy wait wakes it a handful of times.
        int wakeUps = 0;
        const auto connection = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                        this, [&wakeUps] { ++wakeUps; });
        QTest::qWait(100);
        disconnect(connection);
        QVERIFY2(wakeUps < 1000, qPrintable(QString::number(wakeUps)));
    }

    // A reading is either what arrived before or nothing; a dead device is
    // reported as a failure, never invented data.
    const std::optional<int> count = port.InBufferCount();
    const std::optional<QByteArray> input = InputBytes(port.Input());
    QVERIFY(!count || *count <= 2);
    QVERIFY(!input || input->isEmpty() || *input == QByteArray("\x2C\x01", 2));
    QCOMPARE(port.InBufferCount(), std::nullopt);
    QCOMPARE(InputBytes(port.Input()), std::nullopt);
    // Still open as far as the program knows, so it can close it and pick again.
    QVERIFY(port.PortOpen());
    QVERIFY(!port.SetCommPort(1));
    QVERIFY(port.SetPortOpen(false));
    QVERIFY(!port.PortOpen());

    pty.reset();
    QVERIFY(!port.SetPortOpen(true));
}

// The tick polls without the event loop; the arrival times are then those
// of the polls that found the bytes. (The event-loop path, where bytes are
// stamped as they come, is in the serial contract test.)
void tst_SerialPort::arrivalTimesWhenPolled()
{
    Pty pty;
    QVERIFY(pty.IsOpen());
    std::int64_t now = 0;
    QtSerialPort port(PortMap::FromList(pty.Device(), {}), [&now] { return now; });
    QVERIFY(port.SetPortOpen(true));

    // A lone byte found by one poll, a reading a second later by the next:
    // each carries the time of the poll that found it.
    QVERIFY(pty.Send("\x07"));
    QCOMPARE(port.InBufferCount(), std::optional<int>(1));
    now = 1000;
    QVERIFY(pty.Send(QByteArray("\x05\x00", 2)));
    QCOMPARE(port.InBufferCount(), std::optional<int>(3));
    QCOMPARE(port.Input(), std::optional<SerialInput>(SerialInput{{QByteArray("\x07"), 0},
                                                                  {QByteArray("\x05\x00", 2), 1000}}));
    QCOMPARE(port.Input(), std::optional<SerialInput>(SerialInput{}));
}

void tst_SerialPort::simulatorReadingsArrive()
{
    QProcess sim;
    sim.start(QStringLiteral(HALVIK_GEIGER_SIM),
              {"--interval-ms", "50", "--count", "10", "--seed", "1", "--cps", "10", "--echo"});
    QVERIFY2(sim.waitForStarted(), qPrintable(sim.errorString()));
    QVERIFY(sim.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(sim.readLine().trimmed());
    QVERIFY(device.startsWith('/'));

    qputenv("HALVIK_PORTS", device.toLocal8Bit());
    QtSerialPort port;
    QVERIFY(port.SetPortOpen(true));

    // Polled like the tick, without the event loop, until the simulator ends.
    QByteArray received;
    while (!sim.waitForFinished(20)) {
        if (const auto bytes = InputBytes(port.Input()))
            received += *bytes;
    }
    // The simulator waits for its last reading to be taken before it leaves.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);

    QByteArray sent;
    const QList<QByteArray> lines = sim.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const int count = line.toInt();
        sent.append(static_cast<char>(count & 0xFF));
        sent.append(static_cast<char>(count >> 8));
    }
    QCOMPARE(sent.size(), 20);
    // Readings sent before the port opened are not delivered; every one
    // after that is, whole and unchanged, low byte first.
    QVERIFY2(received.size() >= 4, received.toHex().constData());
    QCOMPARE(received.toHex(), sent.right(received.size()).toHex());
    QVERIFY(received.size() % 2 == 0);
}

void tst_SerialPort::simulatorCounts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<int>>("lowest");
    QTest::addColumn<QList<int>>("highest");

    // A Poisson count around 0.4 stays far below 20; around 5000 it stays
    // within a few hundred of the rate.
    QTest::newRow("background")
        << QStringList {"--count", "5"} << QList<int> {0, 0, 0, 0, 0} << QList<int> {20, 20, 20, 20, 20};
    QTest::newRow("burst from the third reading for two")
        << QStringList {"--count", "6", "--burst", "2:2:5000"} << QList<int> {0, 0, 4000, 4000, 0, 0}
        << QList<int> {20, 20, 6000, 6000, 20, 20};
    QTest::newRow("rate above two bytes clamps")
        << QStringList {"--count", "3", "--cps", "200000"} << QList<int> {65535, 65535, 65535}
        << QList<int> {65535, 65535, 65535};
    QTest::newRow("zero rate") << QStringList {"--count", "3", "--cps", "0"} << QList<int> {0, 0, 0}
                               << QList<int> {0, 0, 0};
}

// The counts themselves, read from the simulator's echo (nobody reads the
// terminal here).
void tst_SerialPort::simulatorCounts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<int>, lowest);
    QFETCH(QList<int>, highest);

    const auto run = [&arguments]() {
        QProcess sim;
        sim.start(QStringLiteral(HALVIK_GEIGER_SIM),
                  QStringList {"--interval-ms", "1", "--seed", "7", "--echo"} + arguments);
        QList<int> counts;
        if (!sim.waitForFinished(10000) || sim.exitCode() != 0)
            return counts;
        const QList<QByteArray> lines = sim.readAllStandardOutput().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (!lines.at(i).isEmpty())
                counts.append(lines.at(i).toInt());
        }
        return counts;
    };

    const QList<int> counts = run();
    QCOMPARE(counts.size(), lowest.size());
    for (qsizetype i = 0; i < counts.size(); ++i) {
        QVERIFY2(counts.at(i) >= lowest.at(i) && counts.at(i) <= highest.at(i),
                 qPrintable(QStringLiteral("reading %1: %2").arg(i).arg(counts.at(i))));
    }
    // The same seed gives the same counts.
    QCOMPARE(run(), counts);
}

// The demo's way back: the simulator stops and is started again on the same
// --link path; the port finds it without being touched.
void tst_SerialPort::simulatorRestartedOnItsLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("counter"));
    const QStringList arguments {"--interval-ms", "20", "--cps", "300", "--seed", "3", "--link", link};

    QProcess first;
    first.start(QStringLiteral(HALVIK_GEIGER_SIM), arguments);
    QVERIFY2(first.waitForStarted(), qPrintable(first.errorString()));
    QVERIFY(first.waitForReadyRead(5000));
    QtSerialPort port(PortMap::FromList(link, {}));
    QVERIFY(port.SetPortOpen(true));
    QTRY_VERIFY_WITH_TIMEOUT(port.InBufferCount().value_or(0) >= 2, 5000);

    first.terminate();
    QVERIFY(first.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(port.Lost(), 5000);

    QProcess second;
    second.start(QStringLiteral(HALVIK_GEIGER_SIM), arguments);
    QVERIFY2(second.waitForStarted(), qPrintable(second.errorString()));
    QVERIFY(second.waitForReadyRead(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!port.Lost(), 3 * QtSerialPort::RetryIntervalMs);
    QCOMPARE(port.Connection(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(port.InBufferCount().value_or(0) >= 2, 5000);
    const std::optional<QByteArray> bytes = InputBytes(port.Input());
    QVERIFY(bytes && bytes->size() % 2 == 0);

    second.terminate();
    QVERIFY(second.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(tst_SerialPort)
#include "tst_serialport.moc"
