/*
 * Exercises Publisher against FakeMqttClient, which records each connect attempt, published
 * message and disconnect, and lets a test play the broker by calling Accept, Refuse, Lose and
 * Acknowledge. The helpers above the test class build options under one topic prefix, make
 * readings whose count fixes their time and dose, and pull seqs out of captured payloads. Retries
 * are fired by calling ReconnectTimer_Timer directly, so back-off intervals are read from the
 * timer without real waits; only the Stopped signal is awaited through the event loop. The tests
 * cover connect options, the order of status, discovery and readings, the in-flight window,
 * resending after a loss, back-off, the outbox bound, stopping, delivered-through tracking, events
 * and retained state.
 */
#include "LogCapture.h"

#include "publish/Discovery.h"
#include "publish/Publisher.h"
#include "publish/PublishTopics.h"
#include "publish/ReadingMessage.h"
#include "publish/fakes/FakeMqttClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace halvik;

namespace {

// Every topic and client id the tests check is derived from this prefix, so ReadingTopic,
// StatusTopic and ClientIdFor are always called with it.
const QString kPrefix = QStringLiteral("halvik/test-pc");

// Each broker field gets its own recognisable value so the connect test can tell them apart;
// capacity defaults to the outbox default, and the overflow test passes 3 so a handful of readings
// reaches the bound.
PublisherOptions Options(std::size_t capacity = Outbox::kDefaultCapacity)
{
    PublisherOptions options;
    options.broker.host = QStringLiteral("broker.lan");
    options.broker.port = 8883;
    options.broker.tls = true;
    options.broker.user = QStringLiteral("geiger");
    options.password = QStringLiteral("pa55-word");
    options.caFile = QStringLiteral("/etc/halvik/ca.crt");
    options.topicPrefix = kPrefix;
    options.outboxCapacity = capacity;
    return options;
}

// The count fixes everything that differs: the period ends counts seconds after the base time and
// the dose is counts times 0.0057, so Reading(5) has dose 0.0285. The result depends only on its
// arguments, which is why tests can rebuild the expected payload from the same count.
PublishedReading Reading(int counts, const QString& unit = QStringLiteral("uSv/hr"))
{
    const QDateTime end = QDateTime(QDate(2026, 12, 13), QTime(4, 12, 0), QTimeZone::utc()).addSecs(counts);
    return PublishedReading{end, 1, double(counts), counts * 0.0057, unit, false};
}

qint64 SeqOf(const QByteArray& payload)
{
    // Yields -1 when the payload is not JSON or has no seq, so a malformed message shows up as -1
    // in a seq list instead of disappearing.
    return QJsonDocument::fromJson(payload).object().value(QStringLiteral("seq")).toInteger(-1);
}

// The seqs of the readings handed over, in order, on connection `connection`
// (0: on every connection).
QList<qint64> ReadingSeqs(const FakeMqttClient& client, int connection = 0)
{
    QList<qint64> seqs;
    // MessagesOn filters by topic, so status, discovery and event messages never enter the list;
    // the per-message connection number lets a test see only what a reconnection sent.
    for (const FakeMqttClient::Message& m : client.MessagesOn(ReadingTopic(kPrefix)))
        if (connection == 0 || m.connection == connection)
            seqs.append(SeqOf(m.payload));
    return seqs;
}

// Inclusive at both ends: Range(3, 8) is {3, 4, 5, 6, 7, 8}; a first above last gives an empty
// list.
QList<qint64> Range(qint64 first, qint64 last)
{
    QList<qint64> range;
    for (qint64 i = first; i <= last; ++i)
        range.append(i);
    return range;
}

// Acknowledges until nothing is left in flight.
void AcknowledgeEverything(FakeMqttClient& client, const Publisher& publisher)
{
    // Each round acknowledges what is in flight, which lets the publisher send the next window;
    // the round cap keeps the loop from spinning forever if Waiting never reaches zero, leaving
    // the following comparisons to fail instead.
    for (int round = 0; round < 100000 && publisher.Waiting() > 0; ++round)
        client.AcknowledgeAll();
}

} // namespace

// Each slot builds its own FakeMqttClient and Publisher, so no state carries from one test to the
// next.
class tst_Publisher : public QObject {
    Q_OBJECT

private slots:
    // Start alone must make exactly one attempt that carries the broker settings, a persistent
    // session and a retained "offline" will at QoS 1 on the status topic.
    void connectsWithWillSessionAndCredentials()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        publisher.Start();
        QCOMPARE(client.Attempts().size(), std::size_t(1));
        const MqttConnectOptions& options = client.Attempts().front();
        QCOMPARE(options.host, QStringLiteral("broker.lan"));
        QCOMPARE(int(options.port), 8883);
        QVERIFY(options.tls);
        QCOMPARE(options.caFile, QStringLiteral("/etc/halvik/ca.crt"));
        QCOMPARE(options.username, QStringLiteral("geiger"));
        QCOMPARE(options.password, QStringLiteral("pa55-word"));
        QVERIFY(!options.cleanSession);
        QCOMPARE(options.clientId, ClientIdFor(kPrefix));
        QCOMPARE(options.willTopic, kPrefix + QStringLiteral("/status"));
        QCOMPARE(options.willPayload, QByteArray("offline"));
        QCOMPARE(options.willQos, 1);
        QVERIFY(options.willRetain);
    }

    // Readings published before the broker answers wait; the connection then
    // says "online", files the discovery configs and sends them in order.
    void onConnectionStatusDiscoveryThenReadingsInOrder()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        const DiscoverySettings settings{kPrefix, false, 1};
        publisher.SetDiscovery(settings);
        // last() reads the most recent count the publisher signalled, so it shows the state after
        // the latest change.
        QSignalSpy waiting(&publisher, &Publisher::MessagesWaiting);
        QSignalSpy connected(&publisher, &Publisher::BrokerConnected);
        // Publish returns the seq it assigned: seqs start at 1 and rise by one per reading even
        // before any connection exists.
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(publisher.Publish(Reading(i)), qint64(i));
        QCOMPARE(publisher.Waiting(), std::size_t(5));
        QCOMPARE(waiting.last().at(0).toLongLong(), qint64(5));
        publisher.Start();
        // Start only makes the attempt; nothing is sent until the fake broker accepts it.
        QVERIFY(client.Messages().empty());
        client.Accept();
        QCOMPARE(connected.size(), 1);

        const std::vector<FakeMqttClient::Message>& sent = client.Messages();
        const std::size_t configs = DiscoveryMessages(settings).size();
        // One status message, every discovery config and the five waiting readings, with nothing
        // else between them.
        QCOMPARE(sent.size(), 1 + configs + 5);
        QCOMPARE(sent[0].topic, kPrefix + QStringLiteral("/status"));
        QCOMPARE(sent[0].payload, QByteArray("online"));
        QVERIFY(sent[0].retain);
        const std::vector<TopicMessage> discovery = DiscoveryMessages(settings);
        for (std::size_t i = 0; i < discovery.size(); ++i) {
            QCOMPARE(sent[1 + i].topic, discovery[i].topic);
            QCOMPARE(sent[1 + i].payload, discovery[i].payload);
            QVERIFY(sent[1 + i].retain);
            QCOMPARE(sent[1 + i].qos, 1);
        }
        for (std::size_t i = 0; i < 5; ++i) {
            const FakeMqttClient::Message& m = sent[1 + configs + i];
            QCOMPARE(m.topic, kPrefix + QStringLiteral("/reading"));
            QCOMPARE(m.qos, 1);
            QVERIFY(!m.retain);
            // Reading i+1 was given seq i+1, so each payload must be byte for byte what
            // ReadingPayload makes of that pair.
            QCOMPARE(m.payload, ReadingPayload(Reading(int(i) + 1), qint64(i) + 1));
        }
        // Acknowledging all five empties the outbox, and the last waiting count signalled drops to
        // 0.
        client.AcknowledgeAll();
        QCOMPARE(publisher.Waiting(), std::size_t(0));
        QCOMPARE(waiting.last().at(0).toLongLong(), qint64(0));
    }

    // No more than a window's worth is in flight; the rest follow as the
    // acknowledgements come, each once, in order.
    void inFlightIsBoundedByTheWindow()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        publisher.Start();
        client.Accept();
        // Three full windows plus five, so the last batch is only a partial window.
        const int count = int(Publisher::kWindow) * 3 + 5;
        for (int i = 1; i <= count; ++i)
            (void)publisher.Publish(Reading(i));
        // Before any acknowledgement exactly one window of readings has gone out; the rest stay
        // queued.
        QCOMPARE(ReadingSeqs(client).size(), qsizetype(Publisher::kWindow));
        AcknowledgeEverything(client, publisher);
        // The seq list must be 1 to count with no gaps or repeats, so no reading is skipped or
        // sent twice.
        QCOMPARE(ReadingSeqs(client), Range(1, count));
    }

    // A broken connection loses nothing: what was not acknowledged goes again
    // on the next connection, first, with the same seq and payload.
    void lostConnectionResendsWhatWasNotAcknowledged()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        QSignalSpy lost(&publisher, &Publisher::BrokerLost);
        publisher.Start();
        client.Accept();
        for (int i = 1; i <= 6; ++i)
            (void)publisher.Publish(Reading(i));
        // A copy taken before the loss; first[i] holds seq i+1, and its payloads are compared with
        // the resends below.
        const std::vector<FakeMqttClient::Message> first = client.MessagesOn(ReadingTopic(kPrefix));
        client.Acknowledge(first[0].messageId);
        client.Acknowledge(first[1].messageId);
        // Seqs 1 and 2 are acknowledged; 3 to 6 are still in flight when the connection drops.
        client.Lose(QStringLiteral("The connection was lost."));
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().at(0).toString(), QStringLiteral("The connection was lost."));
        QVERIFY(!publisher.IsConnected());

        // Readings keep coming while the broker is away; none goes out.
        for (int i = 7; i <= 8; ++i)
            (void)publisher.Publish(Reading(i));
        // Still six: readings 7 and 8 wait in the outbox while disconnected.
        QCOMPARE(client.MessagesOn(ReadingTopic(kPrefix)).size(), std::size_t(6));

        // After a loss the first retry is scheduled one second away.
        QVERIFY(publisher.ReconnectTimer().isActive());
        QCOMPARE(publisher.ReconnectTimer().interval(), 1000);
        // Fires the retry at once instead of waiting for the timer.
        publisher.ReconnectTimer_Timer();
        QCOMPARE(client.Attempts().size(), std::size_t(2));
        client.Accept();
        // The second connection starts at seq 3, the oldest unacknowledged, and runs through 8,
        // including the two queued while away.
        QCOMPARE(ReadingSeqs(client, 2), Range(3, 8));
        const std::vector<FakeMqttClient::Message> again = client.MessagesOn(ReadingTopic(kPrefix));
        // The first six reading messages belong to the first connection, so resent seq i+1 sits at
        // index 6 + (i - 2); payloads must match byte for byte.
        for (std::size_t i = 2; i < 6; ++i)
            QCOMPARE(again[6 + i - 2].payload, first[i].payload);
        // "online" and the configs are said again on the new connection.
        QCOMPARE(client.MessagesOn(StatusTopic(kPrefix)).size(), std::size_t(2));
        AcknowledgeEverything(client, publisher);
        // Seqs continue across a reconnection, so the next reading gets 9, not 1.
        QCOMPARE(publisher.Publish(Reading(9)), qint64(9));
    }

    // Failing attempts wait 1, 2, 4, 8, 16 and then 30 seconds; the failure
    // is reported once while its reason stays the same, and a connection
    // starts the back-off afresh.
    void backOffAndReportOnce()
    {
        LogCapture log;
        FakeMqttClient client;
        Publisher publisher(client, Options());
        QSignalSpy failed(&publisher, &Publisher::ConnectFailed);
        publisher.Start();
        // The delay doubles from 1 s and stays at 30 s; the repeated 30s check that the cap holds.
        const QList<int> delays{1, 2, 4, 8, 16, 30, 30, 30};
        for (const int delay : delays) {
            client.Refuse(QStringLiteral("Connection Refused: not authorised."));
            QVERIFY(publisher.ReconnectTimer().isActive());
            QCOMPARE(publisher.ReconnectTimer().interval(), delay * 1000);
            publisher.ReconnectTimer_Timer();
        }
        // One attempt from Start plus one per timer firing: 8 + 1 = 9.
        QCOMPARE(client.Attempts().size(), std::size_t(delays.size() + 1));
        QCOMPARE(publisher.FailedAttempts(), int(delays.size()));
        // The same reason eight times raises ConnectFailed only once and logs a single warning
        // about it.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(LogCapture::Warnings(QStringLiteral("not authorised")).size(), 1);
        // No captured log line may contain the configured password.
        QVERIFY(!LogCapture::AnyHolds(QStringLiteral("pa55-word")));

        // Another reason is news.
        client.Refuse(QStringLiteral("Connection refused"));
        // A different reason is signalled again, carrying the new text.
        QCOMPARE(failed.size(), 2);
        QCOMPARE(failed.last().at(0).toString(), QStringLiteral("Connection refused"));
        publisher.ReconnectTimer_Timer();

        client.Accept();
        // A successful connection resets the failure count to 0.
        QCOMPARE(publisher.FailedAttempts(), 0);
        client.Lose(QStringLiteral("gone"));
        // After the loss the back-off starts over at one second rather than continuing from 30.
        QCOMPARE(publisher.ReconnectTimer().interval(), 1000);
        publisher.ReconnectTimer_Timer();
        client.Refuse(QStringLiteral("Connection refused"));
        QCOMPARE(failed.size(), 3); // after a connection, the same reason is news again
        QCOMPARE(publisher.ReconnectTimer().interval(), 1000);
    }

    // Over the bound the oldest readings give way: the count is signalled,
    // logged once when dropping begins and summed up on reconnection; the
    // newest go out in order.
    void fullOutboxDropsTheOldest()
    {
        LogCapture log;
        FakeMqttClient client;
        // Capacity 3: the outbox holds at most three readings.
        Publisher publisher(client, Options(3));
        QSignalSpy dropped(&publisher, &Publisher::ReadingsDropped);
        publisher.Start();
        // Refused, so nothing leaves and every reading stays in the outbox.
        client.Refuse(QStringLiteral("Connection refused"));
        for (int i = 1; i <= 7; ++i)
            (void)publisher.Publish(Reading(i));
        // Readings 4 to 7 each overflow the bound, giving four signals; the last one carries 1 and
        // 4, and Dropped totals 4.
        QCOMPARE(dropped.size(), 4);
        QCOMPARE(dropped.last().at(0).toLongLong(), qint64(1));
        QCOMPARE(dropped.last().at(1).toLongLong(), qint64(4));
        QCOMPARE(publisher.Dropped(), qint64(4));
        // The three newest, 5 to 7, are the ones left.
        QCOMPARE(publisher.Waiting(), std::size_t(3));
        QCOMPARE(LogCapture::Warnings(QStringLiteral("oldest are dropped")).size(), 1);

        publisher.ReconnectTimer_Timer();
        client.Accept();
        // Only 5 to 7 are sent after reconnecting; 1 to 4 are gone for good.
        QCOMPARE(ReadingSeqs(client), Range(5, 7));
        QCOMPARE(LogCapture::Warnings(QStringLiteral("4 readings were dropped")).size(), 1);
    }

    // A clean stop lets the waiting readings go out, then says "offline"
    // and disconnects.
    void cleanStopDrainsThenSaysOffline()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        QSignalSpy stopped(&publisher, &Publisher::Stopped);
        publisher.Start();
        client.Accept();
        for (int i = 1; i <= 3; ++i)
            (void)publisher.Publish(Reading(i));
        // Sixty seconds of grace while three readings are in flight.
        publisher.Stop(std::chrono::seconds(60));
        QCOMPARE(client.Disconnects(), 0); // waiting for the acknowledgements
        AcknowledgeEverything(client, publisher);
        QCOMPARE(client.Disconnects(), 1);
        // "offline" comes only after every reading, retained so it replaces the earlier "online".
        const FakeMqttClient::Message& last = client.Messages().back();
        QCOMPARE(last.topic, StatusTopic(kPrefix));
        QCOMPARE(last.payload, QByteArray("offline"));
        QVERIFY(last.retain);
        // Stopped is awaited through the event loop rather than checked right after the
        // acknowledgements.
        QVERIFY(stopped.wait(5000));
        QVERIFY(publisher.IsStopped());
    }

    void stopGivesUpWaitingAfterTheGrace()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        QSignalSpy stopped(&publisher, &Publisher::Stopped);
        publisher.Start();
        client.Accept();
        (void)publisher.Publish(Reading(1));
        // A zero grace: the stop does not wait for the reading's acknowledgement.
        publisher.Stop(std::chrono::milliseconds(0));
        QVERIFY(stopped.wait(5000));
        // "offline" is still said although the reading was never acknowledged.
        QCOMPARE(client.MessagesOn(StatusTopic(kPrefix)).back().payload, QByteArray("offline"));
        // The unacknowledged reading stays in the outbox instead of being discarded.
        QCOMPARE(publisher.Waiting(), std::size_t(1));
    }

    void stopWhileRetryingEndsTheAttempts()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        QSignalSpy stopped(&publisher, &Publisher::Stopped);
        publisher.Start();
        client.Refuse(QStringLiteral("Connection refused"));
        // Stopped with the default grace while a retry is pending after the refusal.
        publisher.Stop();
        // The pending retry is cancelled by the stop.
        QVERIFY(!publisher.ReconnectTimer().isActive());
        QVERIFY(stopped.wait(5000));
        // No further attempt was made, and nothing was published since no connection ever existed.
        QCOMPARE(client.Attempts().size(), std::size_t(1));
        QVERIFY(client.Messages().empty());
    }

    // Stopped right after an outage with readings waiting: one attempt at
    // once, whatever the back-off says; what it decides ends the stop.
    void stopWithReadingsWaitingTriesOnceAtOnce_data()
    {
        // Each row pairs the broker's answer with the grace and whether the three readings end up
        // delivered.
        QTest::addColumn<QString>("broker"); // what the broker does with the last attempt
        QTest::addColumn<int>("graceMs");
        QTest::addColumn<bool>("drained");
        // Accepted: the readings drain, then "offline" is sent.
        QTest::newRow("back") << "accept" << 60000 << true;
        QTest::newRow("still away") << "refuse" << 60000 << false;
        // No answer at all; the zero grace is what ends the stop.
        QTest::newRow("no answer within the grace") << "silent" << 0 << false;
    }
    void stopWithReadingsWaitingTriesOnceAtOnce()
    {
        QFETCH(QString, broker);
        QFETCH(int, graceMs);
        QFETCH(bool, drained);
        FakeMqttClient client;
        Publisher publisher(client, Options());
        QSignalSpy stopped(&publisher, &Publisher::Stopped);
        publisher.Start();
        // Six failures: the next attempt would be 30 s away.
        for (int failure = 1; failure <= 6; ++failure) {
            client.Refuse(QStringLiteral("Connection refused"));
            if (failure < 6)
                publisher.ReconnectTimer_Timer();
        }
        QCOMPARE(publisher.ReconnectTimer().interval(), 30000);
        for (int i = 1; i <= 3; ++i)
            (void)publisher.Publish(Reading(i));
        // The stop makes the seventh attempt at once instead of waiting out the 30 s delay.
        publisher.Stop(std::chrono::milliseconds(graceMs));
        QCOMPARE(client.Attempts().size(), std::size_t(7));
        QVERIFY(!publisher.ReconnectTimer().isActive());
        if (broker == u"accept") {
            client.Accept();
            AcknowledgeEverything(client, publisher);
        } else if (broker == u"refuse") {
            client.Refuse(QStringLiteral("Connection refused"));
        }
        QVERIFY(stopped.wait(5000));
        QCOMPARE(publisher.Waiting(), drained ? std::size_t(0) : std::size_t(3));
        // Whatever the broker answers, there is no eighth attempt.
        QCOMPARE(client.Attempts().size(), std::size_t(7));
        if (drained) {
            QCOMPARE(ReadingSeqs(client), Range(1, 3));
            QCOMPARE(client.Messages().back().payload, QByteArray("offline"));
        }
    }

    // What has reached the broker, by the plot file's records: everything up
    // to the oldest reading still waiting.
    void deliveredThroughFollowsTheAcknowledgements()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        // Records up to 4 count as delivered before this run starts.
        publisher.SetDeliveredThrough(4);
        publisher.Start();
        // Each reading carries its own plot-file record, 5 to 9.
        for (int record = 5; record <= 9; ++record) {
            PublishedReading reading = Reading(record);
            reading.record = record;
            (void)publisher.Publish(reading);
        }
        // Nothing is acknowledged yet, so the value stays at the one set before Start.
        QCOMPARE(publisher.DeliveredThrough(), 4);
        client.Accept();
        const std::vector<FakeMqttClient::Message> sent = client.MessagesOn(ReadingTopic(kPrefix));
        QCOMPARE(sent.size(), std::size_t(5));
        client.Acknowledge(sent[0].messageId);
        client.Acknowledge(sent[1].messageId);
        // Acknowledging records 5 and 6 moves it to 6; 7 to 9 still wait.
        QCOMPARE(publisher.DeliveredThrough(), 6);
        AcknowledgeEverything(client, publisher);
        // Everything acknowledged: it reaches 9, the last record published.
        QCOMPARE(publisher.DeliveredThrough(), 9);
    }

    // A journal line goes out on PREFIX/event with a seq of its own, in the
    // order of the readings around it.
    void eventsGoOutInOrderWithTheirOwnSeq()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        publisher.Start();
        client.Accept();
        (void)publisher.Publish(Reading(1));
        // A journal line with name, record, time in milliseconds and extra members; the expected
        // payload below shows the extras following the fixed fields.
        const JournalLine alarm{QStringLiteral("alarm"), 2, 1797148800000,
                                {{QStringLiteral("kind"), QStringLiteral("CPS")}, {QStringLiteral("value"), 75}}};
        // Events count their own seqs: this first event gets 1 although reading seq 1 was already
        // used.
        QCOMPARE(publisher.PublishEvent(alarm), 1);
        (void)publisher.Publish(Reading(2));
        QCOMPARE(publisher.PublishEvent({QStringLiteral("alarm_cleared"), 3, 1797148801000, {}}), 2);
        const std::vector<FakeMqttClient::Message> events = client.MessagesOn(kPrefix + QStringLiteral("/event"));
        QCOMPARE(events.size(), std::size_t(2));
        // The event payload is compact JSON with no spaces after colons or commas, unlike the
        // reading payload.
        QCOMPARE(events[0].payload, QByteArray(R"({"seq":1,"record":2,"time":"2026-12-13T08:00:00.000Z","event":"alarm",)"
                                               R"("kind":"CPS","value":75})"));
        QCOMPARE(events[0].qos, 1);
        QVERIFY(!events[0].retain);
        QCOMPARE(QJsonDocument::fromJson(events[1].payload).object().value(QStringLiteral("event")).toString(),
                 QStringLiteral("alarm_cleared"));
        // The readings kept seqs 1 and 2 though an event went out between them.
        QCOMPARE(ReadingSeqs(client), (QList<qint64>{1, 2}));
    }

    void destroyedWhileConnectedSaysOffline()
    {
        FakeMqttClient client;
        {
            // The publisher is destroyed at the end of this block while still connected.
            Publisher publisher(client, Options());
            publisher.Start();
            client.Accept();
        }
        // Destruction alone sends "offline" last and disconnects once.
        QCOMPARE(client.Messages().back().payload, QByteArray("offline"));
        QCOMPARE(client.Disconnects(), 1);
    }

    // Nothing is filed before the settings in force are known; they are
    // filed again at once when they change (never for a reading), and on every
    // connection. The counter's state is retained the same way.
    void discoveryOnlyFromTheSettingsInForce()
    {
        FakeMqttClient client;
        Publisher publisher(client, Options());
        publisher.Start();
        client.Accept();
        // Index 1 of the discovery messages is the dose config, as discoveryConfigs checks.
        const QString doseTopic = DiscoveryMessages({kPrefix, false, 1})[1].topic;
        QCOMPARE(client.MessagesOn(doseTopic).size(), std::size_t(0));
        (void)publisher.Publish(Reading(1, QStringLiteral("mR/hr")));
        // Connecting and publishing a reading in another unit still file nothing.
        QCOMPARE(client.MessagesOn(doseTopic).size(), std::size_t(0));

        publisher.SetDiscovery({kPrefix, true, 1});
        // The first settings in force are filed at once, while connected.
        QCOMPARE(client.MessagesOn(doseTopic).size(), std::size_t(1));
        // The same settings again, or a reading in another mode's unit: nothing.
        publisher.SetDiscovery({kPrefix, true, 1});
        (void)publisher.Publish(Reading(2, QStringLiteral("uR/hr")));
        QCOMPARE(client.MessagesOn(doseTopic).size(), std::size_t(1));
        // Another mode: the staleness follows; the unit stays.
        publisher.SetDiscovery({kPrefix, true, 60});
        const std::vector<FakeMqttClient::Message> configs = client.MessagesOn(doseTopic);
        QCOMPARE(configs.size(), std::size_t(2));
        QCOMPARE(configs.back().payload, DiscoveryMessages({kPrefix, true, 60})[1].payload);
        QVERIFY(configs.back().retain);

        // Counter state is published only on change: true, true, false gives two messages, the
        // last "silent".
        publisher.SetCounterReceiving(true);
        publisher.SetCounterReceiving(true);
        publisher.SetCounterReceiving(false);
        const QString counter = kPrefix + QStringLiteral("/counter");
        QCOMPARE(client.MessagesOn(counter).size(), std::size_t(2));
        QCOMPARE(client.MessagesOn(counter).back().payload, QByteArray("silent"));
        QVERIFY(client.MessagesOn(counter).back().retain);

        client.Lose(QStringLiteral("gone"));
        publisher.ReconnectTimer_Timer();
        // After reconnecting, the last settings and counter state set are filed again.
        client.Accept();
        QCOMPARE(client.MessagesOn(doseTopic).back().payload, DiscoveryMessages({kPrefix, true, 60})[1].payload);
        QCOMPARE(client.MessagesOn(counter).back().payload, QByteArray("silent"));
    }
};

QTEST_GUILESS_MAIN(tst_Publisher)
#include "tst_publisher.moc"
