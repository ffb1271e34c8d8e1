// The counter on a real pseudo-terminal, read through the real serial port.

#include "widgets/chart/Chart.h"
#include "platform/fakes/FakePlatform.h"
#include "platform/real/QtSerialPort.h"
#include "monitor/Geiger.h"
#include "widgets/PlotFileDialog.h"
#include "support/Controls.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace halvik;
using halvik::testing::Click;
using halvik::testing::Control;

namespace {

// Everything pretend but the serial port.
class SerialOnlyPlatform : public FakePlatform {
public:
    std::unique_ptr<SerialPort> CreateSerialPort() override { return std::make_unique<QtSerialPort>(); }
};

} // namespace

class tst_EndToEnd : public QObject {
    Q_OBJECT

    int m_master = -1;
    int m_slave = -1;
    QString m_device;

    void Send(std::initializer_list<int> bytes)
    {
        for (int b : bytes) {
            const unsigned char c = static_cast<unsigned char>(b);
            QCOMPARE(::write(m_master, &c, 1), ssize_t(1));
        }
        ::tcdrain(m_master);
        QTest::qWait(30); // let the kernel pass the bytes on
    }

private slots:
    void init()
    {
        char name[256] = {};
        QCOMPARE(::openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        termios raw{};
        QCOMPARE(::tcgetattr(m_slave, &raw), 0);
        ::cfmakeraw(&raw);
        QCOMPARE(::tcsetattr(m_slave, TCSANOW, &raw), 0);
        m_device = QString::fromLocal8Bit(name);
        qputenv("HALVIK_PORTS", m_device.toLocal8Bit());
    }

    void cleanup()
    {
        ::close(m_slave);
        ::close(m_master);
        qunsetenv("HALVIK_PORTS");
    }

    void countsReachTheWindowAndTheRecording()
    {
        SerialOnlyPlatform platform;
        PlotFileDialog fileDialog;
        MonitorSession session(platform, Geiger::WorkingRecordingIn(platform.ProgramDirectory()));
        Geiger w(session, platform, fileDialog);
        QCOMPARE(Control<QComboBox>(w, u"cboComPorts")->count(), 1);
        QCOMPARE(Control<QComboBox>(w, u"cboComPorts")->itemText(0), QStringLiteral("COM1"));
        QCOMPARE(Control<QComboBox>(w, u"cboComPorts")->itemData(0, Qt::ToolTipRole).toString(), m_device);
        QVERIFY(w.Session().PortOpen());
        Click(w, u"cmdStart");

        // Ticks driven by hand: 300, then a byte split across two ticks, then 10
        // (a line feed, which a cooked terminal would have mangled).
        Send({0x2C, 0x01});
        (void)w.Session().Tick();
        QCOMPARE(Control<QLineEdit>(w, u"txtCPS")->text(), QStringLiteral("300"));
        Send({0x05});
        (void)w.Session().Tick(); // one byte: nothing
        QCOMPARE(Control<QLineEdit>(w, u"txtTotalPoints")->text(), QStringLiteral("1"));
        Send({0x00, 0x0A, 0x00});
        (void)w.Session().Tick();
        QCOMPARE(Control<QLineEdit>(w, u"txtCPS")->text(), QStringLiteral("5"));

        Control<Chart>(w, u"MSChart")->SetRow(1);
        QCOMPARE(Control<Chart>(w, u"MSChart")->Data(), QStringLiteral("300"));
        Control<Chart>(w, u"MSChart")->SetRow(2);
        QCOMPARE(Control<Chart>(w, u"MSChart")->Data(), QStringLiteral("5"));

        // And with the real one-second timer running.
        Send({0x0A, 0x00});
        QTRY_COMPARE_WITH_TIMEOUT(Control<QLineEdit>(w, u"txtCPS")->text(), QStringLiteral("10"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Control<QLineEdit>(w, u"txtTotalPoints")->text(), QStringLiteral("3"), 5000);

        QFile recording(w.TempFileName());
        QVERIFY(recording.open(QIODevice::ReadOnly));
        const QByteArray text = recording.readAll();
        QVERIFY2(text.startsWith("1\r\n300,"), text.constData());
        QCOMPARE(text.count("\r\n"), 4);
    }

    void aCounterThatStopsIsShownAndComesBack()
    {
        // The counter simulator on a fixed device path, stopped and started
        // again as a counter unplugged and plugged back in would be.
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("counter"));
        const auto startCounter = [&](QProcess& counter) {
            counter.start(QStringLiteral(HALVIK_GEIGER_SIM),
                          {QStringLiteral("--cps"), QStringLiteral("20"), QStringLiteral("--link"), link});
            QVERIFY(counter.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link), 5000);
        };
        QProcess counter;
        startCounter(counter);
        qputenv("HALVIK_PORTS", link.toLocal8Bit());
        SerialOnlyPlatform platform;
        PlotFileDialog fileDialog;
        MonitorSession session(platform, Geiger::WorkingRecordingIn(platform.ProgramDirectory()));
        Geiger w(session, platform, fileDialog);
        QVERIFY(w.Session().PortOpen());
        Click(w, u"cmdStart");
        QTRY_VERIFY_WITH_TIMEOUT(w.Session().Sampling().TotalPoints() >= 2, 6000);

        counter.terminate();
        QVERIFY(counter.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(Control<QLabel>(w, u"lblStatus")->text(), QStringLiteral("No data"), 5000);
        QVERIFY(Control<NoticeStrip>(w, u"lblNotice")->Notice().startsWith(QStringLiteral("No readings from COM1 (%1) for ").arg(link)));
        const qint64 pointsWhileGone = w.Session().Sampling().TotalPoints();

        QProcess again;
        startCounter(again);
        // The port finds the device on its own; nobody touches the window.
        QTRY_VERIFY_WITH_TIMEOUT(w.Session().Sampling().TotalPoints() >= pointsWhileGone + 2, 10000);
        QVERIFY(Control<NoticeStrip>(w, u"lblNotice")->Notice().isEmpty());
        QVERIFY(Control<QLabel>(w, u"lblStatus")->text() == QStringLiteral("Write") || Control<QLabel>(w, u"lblStatus")->text() == QStringLiteral("Receive"));
        QFile recording(w.TempFileName());
        QVERIFY(recording.open(QIODevice::ReadOnly));
        QCOMPARE(recording.readAll().count("\r\n"), int(w.Session().Sampling().TotalPoints()) + 1);
        w.close();
        again.terminate();
        QVERIFY(again.waitForFinished(5000));
    }

    void aVanishingCounterStopsNothing()
    {
        SerialOnlyPlatform platform;
        PlotFileDialog fileDialog;
        MonitorSession session(platform, Geiger::WorkingRecordingIn(platform.ProgramDirectory()));
        Geiger w(session, platform, fileDialog);
        Click(w, u"cmdStart");
        Send({0x07, 0x00});
        (void)w.Session().Tick();
        QCOMPARE(Control<QLineEdit>(w, u"txtCPS")->text(), QStringLiteral("7"));
        // The adapter is unplugged.
        ::close(m_slave);
        ::close(m_master);
        m_slave = m_master = -1;
        QTest::qWait(50);
        (void)w.Session().Tick();
        (void)w.Session().Tick();
        QCOMPARE(Control<QLineEdit>(w, u"txtCPS")->text(), QStringLiteral("7"));
        QVERIFY(w.Session().IsRunning());
    }
};

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
