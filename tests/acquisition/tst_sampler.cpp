#include "acquisition/Sampler.h"

#include <QTest>

using namespace halvik;

namespace {

QByteArray Reading(int count)
{
    return QByteArray{1, char(count & 0xFF)} + QByteArray{1, char((count >> 8) & 0xFF)};
}

// Ticks with `count` until the period completes; the completed point.
Sampler::CompletedPoint Period(Sampler& sampler, int count)
{
    for (;;) {
        if (auto point = sampler.Tick(Reading(count)))
            return *point;
    }
}

} // namespace

class tst_Sampler : public QObject {
    Q_OBJECT

private slots:
    void countdownAndCompletion_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("counts");         // one tick each
        QTest::addColumn<QList<qint64>>("ticksLeft");   // shown after each tick
        QTest::addColumn<QList<qint64>>("shownTotals"); // shown after each tick
        QTest::addColumn<QList<qint64>>("points");      // completed points, in order
        QTest::newRow("second: every tick a point") << 1 << QList<int>{37, 1, 0} << QList<qint64>{0, 0, 0}
                                                    << QList<qint64>{37, 1, 0} << QList<qint64>{37, 1, 0};
        QList<int> minute(61, 2);
        QList<qint64> left, shown;
        for (int i = 1; i <= 61; ++i) {
            left << (i <= 60 ? 60 - i : 59);
            shown << (i <= 60 ? 2 * i : 2);
        }
        // The tick that shows 0 completes the point and keeps its total on show;
        // the next tick starts again at 59.
        QTest::newRow("minute: 59 down to 0, then 59") << 2 << minute << left << shown << QList<qint64>{120};
    }
    void countdownAndCompletion()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, counts);
        QFETCH(QList<qint64>, ticksLeft);
        QFETCH(QList<qint64>, shownTotals);
        QFETCH(QList<qint64>, points);
        Sampler sampler;
        sampler.SetMode(*TimeModeByNumber(mode));
        QList<qint64> completed;
        for (int i = 0; i < counts.size(); ++i) {
            if (auto point = sampler.Tick(Reading(counts[i])))
                completed << point->total;
            QCOMPARE(sampler.CurrentReading(), counts[i]);
            QCOMPARE(sampler.ShownTicksLeft(), ticksLeft[i]);
            QCOMPARE(sampler.ShownTotal(), shownTotals[i]);
        }
        QCOMPARE(completed, points);
        QCOMPARE(sampler.TotalPoints(), qint64(points.size()));
    }

    void windowFillsThenScrolls()
    {
        Sampler sampler;
        QCOMPARE(sampler.PointIndex(), std::int16_t(0));
        // The first point after start-up goes to slot 1 although the index was 0.
        Sampler::CompletedPoint first = Period(sampler, 1);
        QCOMPARE(first.slot, 1);
        QCOMPARE(first.scrolledRows, 0);
        for (int n = 2; n <= 59; ++n)
            QCOMPARE(Period(sampler, n).slot, n);
        // The 60th point fills slot 60 and scrolls at once: slots 1-59 hold
        // points 2-60 and slot 60 keeps point 60, so the newest shows twice.
        Sampler::CompletedPoint sixtieth = Period(sampler, 60);
        QCOMPARE(sixtieth.slot, 60);
        QCOMPARE(sixtieth.scrolledRows, 59);
        QCOMPARE(sampler.Point(1), 2);
        QCOMPARE(sampler.Point(59), 60);
        QCOMPARE(sampler.Point(60), 60);
        QCOMPARE(sampler.PointIndex(), std::int16_t(60));
        // From then on each point lands in slot 60 and, after the scroll, in 59.
        Sampler::CompletedPoint next = Period(sampler, 61);
        QCOMPARE(next.slot, 60);
        QCOMPARE(next.total, 61);
        QCOMPARE(sampler.Point(1), 3);
        QCOMPARE(sampler.Point(59), 61);
        QCOMPARE(sampler.Point(60), 61);
        QCOMPARE(sampler.TotalPoints(), 61);
    }

    void dayAtTheHighestRateKeepsEveryCount()
    {
        // 65535 counts a second for a day is beyond 32 bits.
        Sampler sampler;
        sampler.SetMode(*TimeModeByNumber(4));
        std::optional<Sampler::CompletedPoint> point;
        for (int tick = 0; tick < 86400; ++tick) {
            QVERIFY(!point);
            point = sampler.Tick(Reading(65535));
        }
        QVERIFY(point);
        QCOMPARE(point->total, qint64(5662224000));
        QCOMPARE(sampler.Point(1), qint64(5662224000));
        QCOMPARE(sampler.ShownTotal(), qint64(5662224000));
        QCOMPARE(sampler.PeriodTotal(), qint64(0));
    }

    void clearKeepsTheCountdown()
    {
        // A clear in the middle of a minute: the next point completes on
        // schedule with only the counts that came after the clear.
        Sampler sampler;
        sampler.SetMode(*TimeModeByNumber(2));
        Period(sampler, 1);
        for (int i = 0; i < 30; ++i)
            (void)sampler.Tick(Reading(5));
        sampler.Clear();
        QCOMPARE(sampler.TotalPoints(), 0);
        QCOMPARE(sampler.ShownTotal(), 0);
        QCOMPARE(sampler.ShownTicksLeft(), 0);
        QCOMPARE(sampler.CurrentReading(), 0);
        QCOMPARE(sampler.TickCount(), 30);
        QCOMPARE(sampler.Point(1), 0);
        std::optional<Sampler::CompletedPoint> point;
        int ticks = 0;
        while (!point) {
            point = sampler.Tick(Reading(3));
            ++ticks;
        }
        QCOMPARE(ticks, 30);
        QCOMPARE(point->total, 90);
        QCOMPARE(point->slot, 1);
    }

    void modeChangeRestartsThePeriodOnly()
    {
        Sampler sampler;
        sampler.SetMode(*TimeModeByNumber(2));
        for (int i = 0; i < 10; ++i)
            (void)sampler.Tick(Reading(4));
        sampler.SetMode(*TimeModeByNumber(3));
        QCOMPARE(sampler.PeriodLength(), 3600);
        QCOMPARE(sampler.TickCount(), 0);
        // The shown countdown changes only with the next tick.
        QCOMPARE(sampler.ShownTicksLeft(), 50);
        (void)sampler.Tick(Reading(4));
        QCOMPARE(sampler.ShownTicksLeft(), 3599);
    }

    void decoderCarriesAnOddByteAndIsReplacedOnDemand()
    {
        Sampler sampler;
        QVERIFY(!sampler.Decoder());
        // Three bytes: one reading, and the odd byte waits for its partner.
        QVERIFY(sampler.Tick(QByteArray("\x07\x00\x09", 3)));
        QCOMPARE(sampler.CurrentReading(), 7);
        QVERIFY(sampler.Decoder()->PendingByte());
        (void)sampler.Tick(QByteArray(1, '\x00'));
        QCOMPARE(sampler.CurrentReading(), 9);
        // A failed read repeats the last reading.
        (void)sampler.Tick({});
        QCOMPARE(sampler.CurrentReading(), 9);
        QCOMPARE(sampler.TotalPoints(), 3);
        sampler.NewDecoder();
        (void)sampler.Tick({});
        QCOMPARE(sampler.CurrentReading(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_Sampler)
#include "tst_sampler.moc"
