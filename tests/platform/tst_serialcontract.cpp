// One set of cases, run over the fake serial port the window tests use and
// over the real one on pseudo-terminals: where the two disagree, the window
// tests prove something about a port that does not exist.

#include "Pty.h"

#include "platform/fakes/FakeSerialPort.h"
#include "platform/real/PortMap.h"
#include "platform/real/QtSerialPort.h"

#include <QFile>
#include <QTemporaryDir>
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
    // Time passes. A wait as long as a retry lets the ports retry.
    virtual void Wait(std::int64_t ms) = 0;
    // COM1's device goes away; returns once the port that had it noticed.
    [[nodiscard]] virtual bool Unplug() = 0;
    // A device is back under COM1's name.
    [[nodiscard]] virtual bool PlugIn() = 0;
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
    [[nodiscard]] bool PlugIn() override
    {
        m_lines->PlugIn(1);
        return true;
    }

private:
    std::shared_ptr<FakeSerialLines> m_lines = std::make_shared<FakeSerialLines>();
    FakeSerialPort m_port {m_lines};
    FakeSerialPort m_other {m_lines};
};

// COM1 is a fixed path (a symbolic link, as a udev rule or the simulator's
// --link makes), so that a device can come back under the same name.
class RealRig final : public Rig {
public:
    [[nodiscard]] bool Ready() const override
    {
        return m_dir.isValid() && m_first->IsOpen() && m_second.IsOpen() && m_linked;
    }
    [[nodiscard]] SerialPort& Port() override { return m_port; }
    [[nodiscard]] SerialPort& Other() override { return m_other; }
    [[nodiscard]] bool Send(int portNumber, const QByteArray& bytes) override
    {
        Pty& pty = portNumber == 1 ? *m_first : m_second;
        const auto has = [portNumber](const SerialPort& port) {
            return port.PortOpen() && !port.Lost() && port.CommPort() == portNumber;
        };
        // Nobody reading: the bytes stay in the terminal, as on a line
        // nobody listens to.
        if (!has(m_port) && !has(m_other))
            return pty.Send(bytes);
        return pty.SendAndLetArrive(bytes);
    }
    void Wait(std::int64_t ms) override
    {
        m_now += ms;
        if (ms >= SerialPort::RetryIntervalMs)
            QTest::qWait(static_cast<int>(ms) + 500);
    }
    [[nodiscard]] bool Unplug() override
    {
        m_first->CloseMaster();
        return Pty::WaitFor([this] {
            QCoreApplication::processEvents();
            return m_port.Lost() || m_other.Lost();
        });
    }
    [[nodiscard]] bool PlugIn() override
    {
        m_first = std::make_unique<Pty>();
        QFile::remove(Link());
        return m_first->IsOpen() && QFile::link(m_first->Device(), Link());
    }

private:
    [[nodiscard]] QString Link() const { return m_dir.filePath(QStringLiteral("counter")); }
    [[nodiscard]] PortMap Map() const
    {
        return PortMap::FromList(Link() + ':' + m_second.Device() + ":/dev/halvik-no-such-device", {});
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Pty> m_first = std::make_unique<Pty>();
    Pty m_second;
    bool m_linked = QFile::link(m_first->Device(), Link());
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

QString Answer(const std::optional<SerialInput>& input)
{
    return input ? QString::fromLatin1(BytesOf(*input).toHex()) : QStringLiteral("none");
}

// The chunks with their arrival times, from the first one's: "07@0,0500@1000".
QString Arrivals(const std::optional<SerialInput>& input)
{
    if (!input)
        return QStringLiteral("none");
    QStringList chunks;
    for (const SerialArrival& arrival : *input)
        chunks << QStringLiteral("%1@%2")
                      .arg(QString::fromLatin1(arrival.bytes.toHex()))
                      .arg(arrival.atMs - input->front().atMs);
    return chunks.join(QLatin1Char(','));
}

} // namespace

class tst_SerialContract : public QObject {
    Q_OBJECT

private slots:
    void contract_data();
    void contract();
    void fakeRetriesOnItsClock();
    void fakeBrokenLine();
};

// Each case is a script of steps; a step that answers is written with the
// answer both ports must give ("open=false"). The script runs as written and
// its transcript must read the same.
//
//   open close          SetPortOpen(true / false)          open? PortOpen()
//   com:N  com?         SetCommPort(N), CommPort()         count input
//   arrivals            Input() with the chunks' times
//   lost?  conn?        Lost(), Connection()
//   send:HEX send2:HEX  the counter on COM1 / COM2 sends   wait:MS  time passes
//   unplug plug         COM1's device goes away / is back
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
        // The bytes come as they came, each chunk with its time: pairing them
        // into readings is the session's.
        {"a lone byte is handed out", "open=true send:05 count=1 input=05 wait:2 send:00 count=1 input=00"},
        {"bytes apart in time", "open=true send:07 wait:1000 send:0500 count=3 arrivals=07@0,0500@1000"},
        {"the device goes away",
         "open=true send:0700 input=0700 lost?=false unplug lost?=true open?=true count=none input=none "
         "com:2=false open=false conn?=1 close=true lost?=false open?=false open=false"},

        // A lost device is looked for again every two seconds under the same
        // name, until it is back or the port is closed. (The real rows of
        // these cases wait for the retry timer.)
        {"the device comes back",
         "open=true unplug wait:2000 lost?=true plug send:0900 wait:2000 lost?=false open?=true conn?=2 count=0 "
         "send:0500 input=0500"},
        {"closing a lost port ends the retries",
         "open=true unplug close=true plug wait:2000 open?=false lost?=false conn?=1 hold=true"},
        {"back but taken by another program",
         "open=true unplug plug hold=true wait:2000 lost?=true count=none release wait:2000 lost?=false conn?=2"},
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
        else if (name == QLatin1String("arrivals"))
            answer = Arrivals(port.Input());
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
            else if (name == QLatin1String("plug"))
                QVERIFY(rig->PlugIn());
            else if (name == QLatin1String("release"))
                QVERIFY(rig->Other().SetPortOpen(false));
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        transcript << (answers ? call + '=' + answer : call);
    }
    QCOMPARE(transcript.join(' '), script);
}

// The window tests drive the retries through the fake's clock, so its
// schedule is exact where the real one is only a timer.
void tst_SerialContract::fakeRetriesOnItsClock()
{
    auto lines = std::make_shared<FakeSerialLines>();
    lines->lines[1].available = true;
    FakeSerialPort port(lines);
    QVERIFY(port.SetPortOpen(true));

    lines->Advance(500);
    lines->Unplug(1);
    QVERIFY(port.Lost());
    lines->PlugIn(1);
    lines->Advance(SerialPort::RetryIntervalMs - 1);
    QVERIFY(port.Lost());
    lines->Advance(1);
    QVERIFY(!port.Lost());
    QCOMPARE(port.Connection(), 2);
    QCOMPARE(lines->Now(), 500 + SerialPort::RetryIntervalMs);

    // Gone for longer: every retry is two seconds after the one before.
    lines->Unplug(1);
    lines->Advance(3 * SerialPort::RetryIntervalMs + 100);
    QVERIFY(port.Lost());
    lines->PlugIn(1);
    lines->Advance(SerialPort::RetryIntervalMs - 101);
    QVERIFY(port.Lost());
    lines->Advance(1);
    QVERIFY(!port.Lost());
    QCOMPARE(port.Connection(), 3);
    QCOMPARE(lines->opens, 3);
}

// A device that opens but fails every read: lost at each read, reopened at
// each retry, until it works again.
void tst_SerialContract::fakeBrokenLine()
{
    auto lines = std::make_shared<FakeSerialLines>();
    lines->lines[1].available = true;
    FakeSerialPort port(lines);
    QVERIFY(port.SetPortOpen(true));
    lines->Send(1, QByteArray::fromHex("0500"));
    lines->lines[1].broken = true;

    QVERIFY(!port.Lost());
    QCOMPARE(port.InBufferCount(), std::nullopt);
    QVERIFY(port.Lost());
    QVERIFY(port.PortOpen());
    lines->Advance(SerialPort::RetryIntervalMs);
    QVERIFY(!port.Lost());
    QCOMPARE(port.Connection(), 2);
    QCOMPARE(port.Input(), std::nullopt);
    QVERIFY(port.Lost());

    lines->lines[1].broken = false;
    lines->Advance(SerialPort::RetryIntervalMs);
    QVERIFY(!port.Lost());
    QCOMPARE(port.InBufferCount(), std::optional<int>(0));
    lines->Send(1, QByteArray::fromHex("0600"));
    QCOMPARE(BytesOf(port.Input().value()), QByteArray::fromHex("0600"));
}

QTEST_GUILESS_MAIN(tst_SerialContract)
#include "tst_serialcontract.moc"
