// One set of cases, run over the fake serial port the window tests use and
// over the real one on pseudo-terminals: where the two disagree, the window
// tests prove something about a port that does not exist.

#include "Pty.h"

#include "platform/fakes/FakeSerialPort.h"
#include "platform/real/PortMap.h"
#include "platform/real/QtSerialPort.h"

#include <QTest>

#include <memory>

using namespace halvik;
using halvik::testing::Pty;

namespace {

// A machine with a counter on COM1 and one on COM2; COM3 names a device that
// does not exist. A second port of the same kind can take COM1, as another
// program would.
class Rig {
public:
    virtual ~Rig() = default;
    [[nodiscard]] virtual bool Ready() const = 0;
    [[nodiscard]] virtual SerialPort& Port() = 0;
    [[nodiscard]] virtual SerialPort& Other() = 0;
    // The counter on COM n sends; returns once a port that has the line open
    // has taken the bytes in.
    [[nodiscard]] virtual bool Send(int portNumber, const QByteArray& bytes) = 0;
    // Time passes between arrivals.
    virtual void Wait(std::int64_t ms) = 0;
    // COM1's device goes away; returns once the port has noticed.
    [[nodiscard]] virtual bool Unplug() = 0;
};

class FakeRig final : public Rig {
public:
    FakeRig()
    {
        m_lines->lines[1].available = true;
        m_lines->lines[2].available = true;
    }
    [[nodiscard]] bool Ready() const override { return true; }
    [[nodiscard]] SerialPort& Port() override { return m_port; }
    [[nodiscard]] SerialPort& Other() override { return m_other; }
    [[nodiscard]] bool Send(int portNumber, const QByteArray& bytes) override
    {
        m_lines->Send(portNumber, bytes);
        return true;
    }
    void Wait(std::int64_t ms) override { m_lines->Advance(ms); }
    [[nodiscard]] bool Unplug() override
    {
        m_lines->Unplug(1);
        return true;
    }

private:
    std::shared_ptr<FakeSerialLines> m_lines = std::make_shared<FakeSerialLines>();
    FakeSerialPort m_port {m_lines};
    FakeSerialPort m_other {m_lines};
};

class RealRig final : public Rig {
public:
    [[nodiscard]] bool Ready() const override { return m_first.IsOpen() && m_second.IsOpen(); }
    [[nodiscard]] SerialPort& Port() override { return m_port; }
    [[nodiscard]] SerialPort& Other() override { return m_other; }
    [[nodiscard]] bool Send(int portNumber, const QByteArray& bytes) override
    {
        Pty& pty = portNumber == 1 ? m_first : m_second;
        const auto has = [portNumber](const SerialPort& port) {
            return port.PortOpen() && !port.Lost() && port.CommPort() == portNumber;
        };
        // Nobody reading: the bytes stay in the terminal, as on a line
        // nobody listens to.
        if (!has(m_port) && !has(m_other))
            return pty.Send(bytes);
        return pty.SendAndLetArrive(bytes);
    }
    void Wait(std::int64_t ms) override { m_now += ms; }
    [[nodiscard]] bool Unplug() override
    {
        m_first.CloseMaster();
        return Pty::WaitFor([this] {
            QCoreApplication::processEvents();
            return m_port.Lost() || m_other.Lost();
        });
    }

private:
    [[nodiscard]] PortMap Map() const
    {
        return PortMap::FromList(m_first.Device() + ':' + m_second.Device() + ":/dev/halvik-no-such-device", {});
    }

    Pty m_first;
    Pty m_second;
    std::int64_t m_now = 0;
    QtSerialPort m_port {Map(), [this] { return m_now; }};
    QtSerialPort m_other {Map(), [this] { return m_now; }};
};

QString Answer(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString Answer(const std::optional<int>& count)
{
    return count ? QString::number(*count) : QStringLiteral("none");
}

QString Answer(const std::optional<QByteArray>& bytes)
{
    return bytes ? QString::fromLatin1(bytes->toHex()) : QStringLiteral("none");
}

} // namespace

class tst_SerialContract : public QObject {
    Q_OBJECT

private slots:
    void contract_data();
    void contract();
};

// Each case is a script of steps; a step that answers is written with the
// answer both ports must give ("open=false"). The script runs as written and
// its transcript must read the same.
//
//   open close          SetPortOpen(true / false)          open? PortOpen()
//   com:N  com?         SetCommPort(N), CommPort()         count input
//   lost?  conn?        Lost(), Connection()
//   send:HEX send2:HEX  the counter on COM1 / COM2 sends   wait:MS  time passes
//   unplug              COM1's device goes away
//   hold release        another port opens / closes COM1
void tst_SerialContract::contract_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("script");

    const QList<std::pair<const char*, const char*>> cases {
        // An open port is in use, by this port: opening it again fails and
        // disturbs nothing, neither the bytes waiting nor the stream.
        {"open twice", "open=true open=false open?=true conn?=1 send:2c01 open=false count=2 input=2c01"},
        {"close a closed port", "close=true open?=false open=true close=true close=true open?=false open=true"},
        {"count and input while closed",
         "count=none input=none open=true send:2c01 close=true count=none input=none open?=false"},
        {"input in order across several sends",
         "open=true send:2c01 send:0500 send:0a00 count=6 input=2c0105000a00 count=0 input="},
        {"port number only while closed",
         "open=true com:2=false com?=1 send:2a00 input=2a00 close=true com:2=true com?=2 open=true send2:2b00 "
         "input=2b00"},
        {"port numbers below 1", "com:0=false com:-3=false com?=1 open=true"},
        {"a port that does not exist",
         "com:3=true open=false open?=false count=none input=none com?=3 conn?=0 com:1=true open=true conn?=1"},
        {"a port in use elsewhere",
         "hold=true open=false open?=false release open=true hold=false close=true hold=true"},
        {"bytes sent before opening are not delivered", "send:2c012c open=true count=0 send:0500 input=0500"},
        {"reopening starts a new stream",
         "open=true send:2c0107 close=true open=true conn?=2 send:0500 count=2 input=0500"},
        {"a lone byte waits for its partner",
         "open=true send:05 count=0 input= wait:2 send:00 count=2 input=0500"},
        {"a stray byte is dropped", "open=true send:07 wait:1000 send:0500 count=2 input=0500"},
        {"the device goes away",
         "open=true send:0700 input=0700 lost?=false unplug lost?=true open?=true count=none input=none "
         "com:2=false open=false conn?=1 close=true lost?=false open?=false open=false"},
    };
    for (const auto& [name, script] : cases) {
        for (const char* kind : {"fake", "real"})
            QTest::addRow("%s: %s", name, kind) << QString::fromLatin1(kind) << QString::fromLatin1(script);
    }
}

void tst_SerialContract::contract()
{
    QFETCH(QString, kind);
    QFETCH(QString, script);

    std::unique_ptr<Rig> rig;
    if (kind == QLatin1String("fake"))
        rig = std::make_unique<FakeRig>();
    else
        rig = std::make_unique<RealRig>();
    QVERIFY(rig->Ready());
    SerialPort& port = rig->Port();

    QStringList transcript;
    for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
        const QString call = step.section('=', 0, 0);
        const QString name = call.section(':', 0, 0);
        const QString argument = call.section(':', 1);
        QString answer;
        bool answers = true;
        if (name == QLatin1String("open"))
            answer = Answer(port.SetPortOpen(true));
        else if (name == QLatin1String("close"))
            answer = Answer(port.SetPortOpen(false));
        else if (name == QLatin1String("open?"))
            answer = Answer(port.PortOpen());
        else if (name == QLatin1String("com"))
            answer = Answer(port.SetCommPort(static_cast<std::int16_t>(argument.toInt())));
        else if (name == QLatin1String("com?"))
            answer = QString::number(port.CommPort());
        else if (name == QLatin1String("count"))
            answer = Answer(port.InBufferCount());
        else if (name == QLatin1String("input"))
            answer = Answer(port.Input());
        else if (name == QLatin1String("lost?"))
            answer = Answer(port.Lost());
        else if (name == QLatin1String("conn?"))
            answer = QString::number(port.Connection());
        else if (name == QLatin1String("hold"))
            answer = Answer(rig->Other().SetPortOpen(true));
        else {
            answers = false;
            if (name == QLatin1String("send") || name == QLatin1String("send2"))
                QVERIFY2(rig->Send(name == QLatin1String("send") ? 1 : 2,
                                   QByteArray::fromHex(argument.toLatin1())),
                         qPrintable(step));
            else if (name == QLatin1String("wait"))
                rig->Wait(argument.toLongLong());
            else if (name == QLatin1String("unplug"))
                QVERIFY2(rig->Unplug(), "the port did not notice that its device went away");
            else if (name == QLatin1String("release"))
                QVERIFY(rig->Other().SetPortOpen(false));
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        transcript << (answers ? call + '=' + answer : call);
    }
    QCOMPARE(transcript.join(' '), script);
}

QTEST_GUILESS_MAIN(tst_SerialContract)
#include "tst_serialcontract.moc"
