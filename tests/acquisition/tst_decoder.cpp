/*
 * Checks clsBufferManager's decoding of two-byte counts from chunks of serial bytes, first with
 * table rows of consecutive calls on a new instance and then against a small queue model fed
 * random chunks. Each call joins any held byte with the new chunk. Two or more bytes give a
 * reading of the first two, low byte first, and the rest are dropped except an odd last byte,
 * which stays pending. Fewer than two bytes repeat the previous reading, which starts at 0.
 */
#include "acquisition/clsBufferManager.h"

#include <QRandomGenerator>
#include <QTest>

#include <deque>

using namespace halvik;

namespace {

// Each int is cast to char, so values up to 0xFF become single raw bytes.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

using Calls = QList<QByteArray>;

} // namespace

class tst_Decoder : public QObject {
    Q_OBJECT

private slots:
    // Each row: the byte arrays of consecutive calls on a new instance, the
    // reading each call returns, and the byte left pending at the end (-1: none).
    void readings_data()
    {
        QTest::addColumn<Calls>("calls");
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<int>("pending");
        // 0x2C + 256 × 0x01 = 44 + 256 = 300, so the first byte of a pair is the low one.
        QTest::newRow("one pair") << Calls{Bytes({0x2C, 0x01})} << QList<int>{300} << -1;
        // 05 00 gives 5 and 07 is held; the next call's 00 completes 07 00, giving 7.
        QTest::newRow("odd byte stays, then pairs") << Calls{Bytes({0x05, 0x00, 0x07}), Bytes({0x00})}
                                                    << QList<int>{5, 7} << -1;
        QTest::newRow("second pair dropped") << Calls{Bytes({0x01, 0x00, 0x02, 0x00})} << QList<int>{1} << -1;
        // An odd count of five keeps 0x03 pending while the middle pair 02 00 is dropped.
        QTest::newRow("five bytes keep the last") << Calls{Bytes({0x01, 0x00, 0x02, 0x00, 0x03})}
                                                  << QList<int>{1} << 0x03;
        QTest::newRow("single byte waits") << Calls{Bytes({0x10}), Bytes({0x00})} << QList<int>{0, 16} << -1;
        QTest::newRow("empty repeats the last reading")
            << Calls{Bytes({0x2C, 0x01}), QByteArray(), QByteArray()} << QList<int>{300, 300, 300} << -1;
        QTest::newRow("empty keeps the pending byte") << Calls{Bytes({0x10}), QByteArray(), Bytes({0x00})}
                                                      << QList<int>{0, 0, 16} << -1;
        QTest::newRow("new instance, nothing") << Calls{QByteArray()} << QList<int>{0} << -1;
        QTest::newRow("low byte only") << Calls{Bytes({0xFF, 0x00})} << QList<int>{255} << -1;
        QTest::newRow("high byte only") << Calls{Bytes({0x00, 0x01})} << QList<int>{256} << -1;
        // 0x80 as the high byte gives 128 × 256 = 32768, and FF FF gives 65535, so bytes are read
        // as unsigned.
        QTest::newRow("high bit set is not negative") << Calls{Bytes({0x00, 0x80}), Bytes({0xFF, 0xFF})}
                                                      << QList<int>{32768, 65535} << -1;
        // 0x0A low and 0x0D high make 0x0D0A; no byte value splits or ends a reading.
        QTest::newRow("line-end bytes are data") << Calls{Bytes({0x0A, 0x0D})} << QList<int>{0x0D0A} << -1;
    }
    void readings()
    {
        QFETCH(Calls, calls);
        QFETCH(QList<int>, readings);
        QFETCH(int, pending);
        clsBufferManager decoder;
        for (qsizetype i = 0; i < calls.size(); ++i)
            QCOMPARE(decoder.GetMachineReadingFromBuffer(calls[i]), readings[i]);
        // A negative pending value in a row means no byte may be held.
        if (pending < 0)
            QVERIFY(!decoder.PendingByte());
        else
            QCOMPARE(int(*decoder.PendingByte()), pending);
    }

    // The decoder against the plainest statement of the rule: pending bytes
    // in a queue; two or more make a reading of the first two, then all but
    // an odd last byte are dropped.
    void matchesReferenceOnRandomChunks()
    {
        // The fixed seed makes every run draw the same chunks, so a failure repeats.
        QRandomGenerator random(20261213);
        for (int run = 0; run < 2000; ++run) {
            clsBufferManager decoder;
            std::deque<std::uint8_t> queue;
            int last = 0;
            const int calls = 1 + int(random.bounded(20));
            for (int c = 0; c < calls; ++c) {
                QByteArray chunk;
                // Sizes from 0 to 6 cover empty, single, odd and even chunks.
                const int size = int(random.bounded(7));
                for (int i = 0; i < size; ++i)
                    chunk.append(char(random.bounded(256)));

                queue.insert(queue.end(), chunk.begin(), chunk.end());
                // For a queue of 05 00 07: the reading is 5 + 256 × 0 = 5, and the odd size keeps
                // 07 as the only queued byte.
                if (queue.size() >= 2) {
                    last = queue[0] + 256 * queue[1];
                    const bool odd = queue.size() % 2 == 1;
                    const std::uint8_t tail = queue.back();
                    queue.clear();
                    if (odd)
                        queue.push_back(tail);
                }

                // When fewer than two bytes are queued, last is unchanged, which models an empty
                // or single-byte call repeating the previous reading.
                QCOMPARE(decoder.GetMachineReadingFromBuffer(chunk), last);
                QVERIFY(queue.size() <= 1);
                QCOMPARE(decoder.PendingByte().has_value(), !queue.empty());
                if (!queue.empty())
                    QCOMPARE(*decoder.PendingByte(), queue.front());
            }
        }
    }
};

QTEST_APPLESS_MAIN(tst_Decoder)
#include "tst_decoder.moc"
