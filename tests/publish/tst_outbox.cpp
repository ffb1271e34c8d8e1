#include "publish/Outbox.h"

#include <QTest>

#include <vector>

using namespace halvik;

namespace {

Outbox::Message Numbered(std::int64_t seq)
{
    return Outbox::Message{QStringLiteral("p/reading"), QByteArray::number(seq), seq, std::nullopt};
}

std::vector<std::int64_t> Seqs(const Outbox& outbox)
{
    std::vector<std::int64_t> seqs;
    for (const Outbox::Message& m : outbox.Messages())
        seqs.push_back(m.seq);
    return seqs;
}

// Hands over everything unsent with ids counting on from `nextId`.
void SendAll(Outbox& outbox, int& nextId)
{
    while (outbox.NextUnsent())
        outbox.MarkSent(nextId++);
}

} // namespace

class tst_Outbox : public QObject {
    Q_OBJECT

private slots:
    void defaultHoldsADayOfSeconds()
    {
        QVERIFY(Outbox().Capacity() >= 86400);
        QCOMPARE(Outbox(0).Capacity(), std::size_t(1));
    }

    // Over the bound the oldest give way, one for each newcomer, the count
    // is told, and what stays keeps its order.
    void boundDropsTheOldest_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("pushed");
        QTest::addColumn<int>("sentFirst"); // handed to the connection before the rest came
        QTest::addColumn<int>("dropped");

        QTest::newRow("within the bound") << 5 << 5 << 0 << 0;
        QTest::newRow("two over") << 3 << 5 << 0 << 2;
        QTest::newRow("capacity 1") << 1 << 4 << 0 << 3;
        QTest::newRow("dropping messages in flight") << 4 << 10 << 3 << 6;
        QTest::newRow("a day and a bit of seconds") << 86400 << 86400 + 17 << 32 << 17;
    }

    void boundDropsTheOldest()
    {
        QFETCH(int, capacity);
        QFETCH(int, pushed);
        QFETCH(int, sentFirst);
        QFETCH(int, dropped);

        Outbox outbox{std::size_t(capacity)};
        std::size_t droppedCount = 0;
        int nextId = 1;
        for (int seq = 1; seq <= pushed; ++seq) {
            droppedCount += outbox.Push(Numbered(seq));
            if (seq == sentFirst) {
                SendAll(outbox, nextId);
                QCOMPARE(outbox.InFlight(), std::size_t(sentFirst));
            }
        }
        QCOMPARE(droppedCount, std::size_t(dropped));
        QCOMPARE(outbox.Size(), std::size_t(std::min(capacity, pushed)));
        const std::vector<std::int64_t> seqs = Seqs(outbox);
        for (std::size_t i = 0; i < seqs.size(); ++i)
            QCOMPARE(seqs[i], std::int64_t(dropped + 1) + std::int64_t(i));
        // The ones in flight are still the first of the queue, and the next
        // to send is the oldest not sent.
        QCOMPARE(outbox.InFlight(), std::size_t(std::max(0, sentFirst - dropped)));
        if (const Outbox::Message* next = outbox.NextUnsent())
            QCOMPARE(next->seq, seqs[outbox.InFlight()]);
    }

    void acknowledgedLeaveTheRestStayInOrder()
    {
        Outbox outbox;
        for (int seq = 1; seq <= 6; ++seq)
            (void)outbox.Push(Numbered(seq));
        int nextId = 100;
        for (int i = 0; i < 4; ++i)
            outbox.MarkSent(nextId++); // seq 1..4 under ids 100..103
        QVERIFY(outbox.Acknowledge(101));
        QVERIFY(outbox.Acknowledge(100));
        QVERIFY(!outbox.Acknowledge(101)); // twice
        QVERIFY(!outbox.Acknowledge(999)); // never sent
        QCOMPARE(Seqs(outbox), (std::vector<std::int64_t>{3, 4, 5, 6}));
        QCOMPARE(outbox.InFlight(), std::size_t(2));
        QCOMPARE(outbox.NextUnsent()->seq, std::int64_t(5));

        // The connection breaks: 3 and 4 go again, first, then 5 and 6.
        outbox.ResendAll();
        QCOMPARE(outbox.InFlight(), std::size_t(0));
        QVERIFY(!outbox.Acknowledge(102)); // a late acknowledgement of the old connection
        std::vector<std::int64_t> resent;
        while (const Outbox::Message* next = outbox.NextUnsent()) {
            resent.push_back(next->seq);
            QVERIFY(!next->messageId);
            outbox.MarkSent(nextId++);
        }
        QCOMPARE(resent, (std::vector<std::int64_t>{3, 4, 5, 6}));
    }

    void droppedInFlightAcknowledgementIsHarmless()
    {
        Outbox outbox{2};
        (void)outbox.Push(Numbered(1));
        outbox.MarkSent(7);
        (void)outbox.Push(Numbered(2));
        QCOMPARE(outbox.Push(Numbered(3)), std::size_t(1)); // 1 goes, in flight as it is
        QVERIFY(!outbox.Acknowledge(7));
        QCOMPARE(Seqs(outbox), (std::vector<std::int64_t>{2, 3}));
        QCOMPARE(outbox.InFlight(), std::size_t(0));
        QCOMPARE(outbox.NextUnsent()->seq, std::int64_t(2));
    }
};

QTEST_GUILESS_MAIN(tst_Outbox)
#include "tst_outbox.moc"
