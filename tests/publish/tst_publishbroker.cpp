#include "BrokerFixture.h"
#include "Station.h"

#include "publish/PublishTopics.h"
#include "publish/ReadingMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace brokertest;
using namespace halvik;

namespace {

// What is wrong with a stream of reading messages, or empty when nothing is:
// every seq from 1 to `last` is there, each one first seen after all lower
// ones, and a seq that comes again (a resend after a reconnection) carries
// the same payload.
QString FaultIn(const QList<Subscriber::Message>& messages, qint64 last)
{
    QMap<qint64, QByteArray> seen;
    qint64 highest = 0;
    for (const Subscriber::Message& m : messages) {
        const qint64 seq = SeqOf(m.payload);
        if (seq < 1)
            return QStringLiteral("not a reading: %1").arg(QString::fromUtf8(m.payload));
        if (seen.contains(seq)) {
            if (seen.value(seq) != m.payload)
                return QStringLiteral("seq %1 came again with another payload").arg(seq);
            continue;
        }
        if (seq != highest + 1)
            return QStringLiteral("seq %1 came after %2").arg(seq).arg(highest);
        highest = seq;
        seen.insert(seq, m.payload);
    }
    if (highest != last)
        return QStringLiteral("the last seq was %1, not %2").arg(highest).arg(last);
    return QString();
}

qint64 HighestSeq(const QList<Subscriber::Message>& messages)
{
    qint64 highest = 0;
    for (const Subscriber::Message& m : messages)
        highest = std::max(highest, SeqOf(m.payload));
    return highest;
}

} // namespace

class tst_PublishBroker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char* tool : {"mosquitto", "mosquitto_sub", "mosquitto_pub"})
            if (FindTool(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool)));
    }

    // Readings queued before the connection and a burst after it arrive in
    // order, every seq once.
    void readingsArriveInOrderWithoutGaps()
    {
        QTemporaryDir dir;
        Broker broker(dir.path());
        QVERIFY(broker.Start());
        const QString prefix = QStringLiteral("halvik/order");
        Subscriber subscriber(broker.Port(), {ReadingTopic(prefix)});
        QVERIFY(subscriber.Start());

        Station station(PlainOptions(broker.Port(), prefix));
        QSignalSpy connected(&station.publisher, &Publisher::BrokerConnected);
        for (int n = 1; n <= 20; ++n)
            (void)station.publisher.Publish(NthReading(n));
        station.publisher.Start();
        QVERIFY(connected.wait(20000));
        for (int n = 21; n <= 300; ++n)
            (void)station.publisher.Publish(NthReading(n));

        QTRY_COMPARE_WITH_TIMEOUT(subscriber.MessagesOn(ReadingTopic(prefix)).size(), qsizetype(300), 30000);
        const QList<Subscriber::Message> readings = subscriber.MessagesOn(ReadingTopic(prefix));
        QCOMPARE(FaultIn(readings, 300), QString());
        QCOMPARE(readings[41].payload, ReadingPayload(NthReading(42), 42));
        QVERIFY(!readings.front().retained);
        QTRY_COMPARE_WITH_TIMEOUT(station.publisher.Waiting(), std::size_t(0), 20000);
    }

    void discoveryConfigsAreRetained()
    {
        QTemporaryDir dir;
        Broker broker(dir.path());
        QVERIFY(broker.Start());
        const QString prefix = QStringLiteral("halvik/discovery-pc");
        const QString id = DiscoveryId(prefix);
        Station station(PlainOptions(broker.Port(), prefix));
        station.publisher.SetDiscovery({prefix, false, 1});
        QSignalSpy connected(&station.publisher, &Publisher::BrokerConnected);
        station.publisher.Start();
        QVERIFY(connected.wait(20000));

        // A subscriber that comes later (Home Assistant starting up) still
        // finds them all.
        Subscriber homeAssistant(broker.Port(), {QStringLiteral("homeassistant/#")});
        QVERIFY(homeAssistant.Start());
        QTRY_COMPARE_WITH_TIMEOUT(homeAssistant.Messages().size(), qsizetype(6), 20000);
        QSet<QString> topics;
        for (const Subscriber::Message& m : homeAssistant.Messages()) {
            QVERIFY(m.retained);
            topics.insert(m.topic);
            QJsonParseError error{};
            const QJsonObject config = QJsonDocument::fromJson(m.payload, &error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
            if (m.topic.contains(QStringLiteral("/sensor/")))
                QCOMPARE(config.value(QStringLiteral("state_topic")).toString(), ReadingTopic(prefix));
            if (!m.topic.contains(QStringLiteral("device_automation")))
                QCOMPARE(config.value(QStringLiteral("availability")).toArray().at(0).toObject()
                             .value(QStringLiteral("topic")).toString(),
                         StatusTopic(prefix));
        }
        QCOMPARE(topics, (QSet<QString>{
                             QStringLiteral("homeassistant/sensor/%1/counts/config").arg(id),
                             QStringLiteral("homeassistant/sensor/%1/dose/config").arg(id),
                             QStringLiteral("homeassistant/binary_sensor/%1/alarm/config").arg(id),
                             QStringLiteral("homeassistant/event/%1/events/config").arg(id),
                             QStringLiteral("homeassistant/device_automation/%1/alarm_raised/config").arg(id),
                             QStringLiteral("homeassistant/device_automation/%1/alarm_cleared/config").arg(id),
                         }));
    }

    void statusOnlineThenOfflineAfterACleanStop()
    {
        QTemporaryDir dir;
        Broker broker(dir.path());
        QVERIFY(broker.Start());
        const QString prefix = QStringLiteral("halvik/status-pc");
        Station station(PlainOptions(broker.Port(), prefix));
        QSignalSpy connected(&station.publisher, &Publisher::BrokerConnected);
        QSignalSpy stopped(&station.publisher, &Publisher::Stopped);
        station.publisher.Start();
        QVERIFY(connected.wait(20000));
        {
            Subscriber late(broker.Port(), {StatusTopic(prefix)});
            QVERIFY(late.Start());
            QTRY_COMPARE_WITH_TIMEOUT(late.Messages().size(), qsizetype(1), 20000);
            QVERIFY(late.Messages().front().retained);
            QCOMPARE(late.Messages().front().payload, QByteArray("online"));
        }
        (void)station.publisher.Publish(NthReading(1));
        station.publisher.Stop();
        QVERIFY(stopped.wait(20000));
        QCOMPARE(station.publisher.Waiting(), std::size_t(0));

        Subscriber later(broker.Port(), {StatusTopic(prefix)});
        QVERIFY(later.Start());
        QTRY_COMPARE_WITH_TIMEOUT(later.Messages().size(), qsizetype(1), 20000);
        QVERIFY(later.Messages().front().retained);
        QCOMPARE(later.Messages().front().payload, QByteArray("offline"));
        // A clean stop disconnects, so the broker has no will to publish. (The
        // broker's log is complete once it has stopped.)
        broker.Stop();
        QVERIFY2(broker.LogText().contains(QStringLiteral("%1 disconnected").arg(ClientIdFor(prefix))),
                 qPrintable(broker.LogText()));
    }

    // A monitor killed outright leaves "offline" through its last will.
    void killedMonitorLeavesOfflineByItsWill()
    {
        QTemporaryDir dir;
        Broker broker(dir.path());
        QVERIFY(broker.Start());
        const QString prefix = QStringLiteral("halvik/killed-pc");
        Subscriber watcher(broker.Port(), {StatusTopic(prefix)});
        QVERIFY(watcher.Start());

        QProcess monitor;
        monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        monitor.start(QStringLiteral(HALVIK_PUBLISH_HELPER), {QString::number(broker.Port()), prefix});
        QVERIFY(monitor.waitForStarted(10000));
        QByteArray said;
        QElapsedTimer waited;
        waited.start();
        while (!said.contains("connected\n") && waited.elapsed() < 20000) {
            monitor.waitForReadyRead(200);
            said += monitor.readAllStandardOutput();
        }
        QVERIFY2(said.contains("connected\n"), said.constData());
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.Messages().isEmpty(), 20000);
        QCOMPARE(watcher.Messages().back().payload, QByteArray("online"));

        monitor.kill(); // SIGKILL: no DISCONNECT, no "offline" of its own
        QVERIFY(monitor.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(watcher.Messages().back().payload, QByteArray("offline"), 20000);

        Subscriber later(broker.Port(), {StatusTopic(prefix)});
        QVERIFY(later.Start());
        QTRY_COMPARE_WITH_TIMEOUT(later.Messages().size(), qsizetype(1), 20000);
        QVERIFY(later.Messages().front().retained);
        QCOMPARE(later.Messages().front().payload, QByteArray("offline"));
    }

    // The broker goes away for five seconds while readings keep coming. The
    // publisher keeps them in its outbox and sends them on reconnection, all
    // before the subscriber is back: the broker holds them for the
    // subscriber's persistent session, which it kept over its restart in its
    // persistence file. The subscriber then comes back with the same session
    // and has every seq.
    void brokerRestartLosesNothingForAPersistentSubscriber()
    {
        QTemporaryDir dir;
        Broker broker(dir.path());
        QVERIFY(broker.Start());
        const QString prefix = QStringLiteral("halvik/restart-pc");
        const QString session = QStringLiteral("halvik-test-subscriber");
        auto first = std::make_unique<Subscriber>(broker.Port(), QStringList{ReadingTopic(prefix)}, session);
        QVERIFY(first->Start());

        Station station(PlainOptions(broker.Port(), prefix));
        QSignalSpy connected(&station.publisher, &Publisher::BrokerConnected);
        QSignalSpy lost(&station.publisher, &Publisher::BrokerLost);
        QSignalSpy waiting(&station.publisher, &Publisher::MessagesWaiting);
        station.publisher.Start();
        QVERIFY(connected.wait(20000));

        std::int64_t published = 0;
        QTimer counter;
        counter.setInterval(50);
        connect(&counter, &QTimer::timeout, &station.publisher,
                [&] { published = station.publisher.Publish(NthReading(published + 1)); });
        counter.start();

        QTRY_VERIFY_WITH_TIMEOUT(first->Messages().size() >= 20, 20000);
        broker.Stop();
        first->Stop();
        const QList<Subscriber::Message> beforeRestart = first->Messages();
        first.reset();
        QVERIFY(lost.wait(20000));
        const std::int64_t publishedAtLoss = published;
        QTest::qWait(5000);
        QVERIFY(published > publishedAtLoss); // readings kept coming meanwhile
        QVERIFY(station.publisher.Waiting() > 0);
        QVERIFY(waiting.last().at(0).toLongLong() > 0);

        QVERIFY(broker.Start());
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, 60000);
        counter.stop();
        const std::int64_t last = published;
        QTRY_COMPARE_WITH_TIMEOUT(station.publisher.Waiting(), std::size_t(0), 20000);

        Subscriber second(broker.Port(), {ReadingTopic(prefix)}, session);
        QVERIFY(second.Start());
        QTRY_COMPARE_WITH_TIMEOUT(HighestSeq(second.Messages()), last, 30000);
        QList<Subscriber::Message> all = beforeRestart;
        all += second.Messages();
        QCOMPARE(FaultIn(all, last), QString());
    }
};

QTEST_GUILESS_MAIN(tst_PublishBroker)
#include "tst_publishbroker.moc"
