#include "acquisition/ByteArrivals.h"

#include <QTest>

using halvik::ByteArrivals;

namespace {

// "07@0 0500@1000": the byte 07 at 0 ms, then 05 00 together at 1000 ms.
struct Arrival {
    QByteArray bytes;
    std::int64_t atMs = 0;
};

QList<Arrival> ParseArrivals(const QString& text)
{
    QList<Arrival> arrivals;
    for (const QString& item : text.split(' ', Qt::SkipEmptyParts)) {
        const qsizetype at = item.indexOf('@');
        arrivals.append({QByteArray::fromHex(item.left(at).toLatin1()), item.mid(at + 1).toLongLong()});
    }
    return arrivals;
}

} // namespace

class tst_ByteArrivals : public QObject {
    Q_OBJECT

private slots:
    void pairing_data();
    void pairing();
    void takeLeavesTheRestInOrder();
    void clearForgetsTheHeldByte();
};

void tst_ByteArrivals::pairing_data()
{
    QTest::addColumn<QString>("arrivals");
    QTest::addColumn<QString>("counts");   // released bytes after each arrival
    QTest::addColumn<QByteArray>("taken"); // everything released, in order
    QTest::addColumn<bool>("holding");     // a lone byte still waits at the end

    QTest::newRow("one reading at once") << "2c01@0" << "2" << QByteArray("2c01") << false;
    QTest::newRow("nothing arrived") << "" << "" << QByteArray() << false;
    QTest::newRow("an empty read changes nothing") << "05@0 @100 00@200" << "0 0 2" << QByteArray("0500") << false;

    // The two bytes of one reading come a few milliseconds apart, and a poll
    // can fall between them: the first waits, uncounted, for the second.
    QTest::newRow("reading split 2 ms apart") << "05@0 00@2" << "0 2" << QByteArray("0500") << false;
    QTest::newRow("partner at 250 ms is still a partner") << "05@0 00@250" << "0 2" << QByteArray("0500") << false;
    QTest::newRow("partner at 251 ms: the first was a stray")
        << "07@0 05@251 00@253" << "0 0 2" << QByteArray("0500") << false;

    // A stray byte must not cross the bytes of every reading after it.
    QTest::newRow("a lone byte, then a reading a second later")
        << "07@0 0500@1000 0600@2000" << "0 2 4" << QByteArray("05000600") << false;
    QTest::newRow("a lone byte between two readings")
        << "0500@0 07@300 0600@1000" << "2 2 4" << QByteArray("05000600") << false;
    QTest::newRow("a lone byte, then a reading split in two")
        << "07@0 05@1000 00@1003" << "0 0 2" << QByteArray("0500") << false;
    QTest::newRow("two stray bytes in a row")
        << "07@0 08@400 0500@1000" << "0 0 2" << QByteArray("0500") << false;
    // Each held byte is timed from its own arrival, not from the first byte
    // of the run or from the previous reading.
    QTest::newRow("a second split reading is timed afresh")
        << "05@0 00@200 07@400 00@600" << "0 2 2 4" << QByteArray("05000700") << false;
    QTest::newRow("a late half is not joined to a byte that came early")
        << "0500@0 07@100 00@351" << "2 2 2" << QByteArray("0500") << true;

    // A glitch just before a reading cannot be told from its first half; it
    // costs that one reading, and the stray half left over goes with the next.
    QTest::newRow("a glitch 1 ms before a reading costs one reading")
        << "07@999 05@1000 00@1001 0600@2000" << "0 2 2 4" << QByteArray("07050600") << false;

    // Bytes handed over together arrived together.
    QTest::newRow("three bytes at once: the third waits")
        << "050007@0 00@2" << "2 4" << QByteArray("05000700") << false;
    QTest::newRow("odd chunks chain into pairs")
        << "01@0 0002@1 03@2 00@3" << "0 2 4 4" << QByteArray("01000203") << true;
    QTest::newRow("a stray before a chunk of pairs")
        << "07@0 2c010500@900" << "0 4" << QByteArray("2c010500") << false;
    QTest::newRow("a stray before an odd chunk")
        << "07@0 2c0105@900 00@901" << "0 2 4" << QByteArray("2c010500") << false;
}

void tst_ByteArrivals::pairing()
{
    QFETCH(QString, arrivals);
    QFETCH(QString, counts);
    QFETCH(QByteArray, taken);
    QFETCH(bool, holding);

    ByteArrivals pairing;
    QStringList seen;
    for (const Arrival& arrival : ParseArrivals(arrivals)) {
        pairing.Arrive(arrival.bytes, arrival.atMs);
        seen << QString::number(pairing.Count());
    }
    QCOMPARE(seen.join(' '), counts);
    QCOMPARE(pairing.Holding(), holding);
    QCOMPARE(pairing.Size(), pairing.Count() + (holding ? 1 : 0));
    QCOMPARE(pairing.Take(4096).toHex(), taken);
    QCOMPARE(pairing.Count(), qsizetype(0));
}

void tst_ByteArrivals::takeLeavesTheRestInOrder()
{
    ByteArrivals pairing;
    QByteArray bytes;
    for (int i = 0; i < 1500; ++i)
        bytes.append(static_cast<char>(i * 7));
    pairing.Arrive(bytes, 0);
    QCOMPARE(pairing.Take(1024), bytes.left(1024));
    // An odd limit never splits a pair.
    QCOMPARE(pairing.Take(7), bytes.mid(1024, 6));
    QCOMPARE(pairing.Take(1024), bytes.mid(1030));
    QCOMPARE(pairing.Take(1024), QByteArray());
}

void tst_ByteArrivals::clearForgetsTheHeldByte()
{
    ByteArrivals pairing;
    pairing.Arrive(QByteArray::fromHex("2c0107"), 0);
    pairing.Clear();
    QCOMPARE(pairing.Size(), qsizetype(0));
    // Without the old 07 the next reading pairs as sent.
    pairing.Arrive(QByteArray::fromHex("0500"), 1);
    QCOMPARE(pairing.Take(1024).toHex(), QByteArray("0500"));
}

QTEST_GUILESS_MAIN(tst_ByteArrivals)
#include "tst_bytearrivals.moc"
