// The values of a recording held compactly: the width they are held in, that
// every value reads back as the very double it was given, and what appending
// and dropping do at the ends of the blocks.

#include "plotfile/RecordValues.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace halvik;

using Width = RecordValues::Width;
// Lets Width serve as a column type for QTest::addColumn and QFETCH in the data-driven tests
// below.
Q_DECLARE_METATYPE(RecordValues::Width)

namespace {

// The rows below are sized around multiples of this block length, so that widening, dropping and
// refilling happen across block ends.
constexpr std::size_t kBlock = RecordValues::kBlockSize;

// The same double, bit for bit: a negative zero is not a zero here.
bool Same(double a, double b)
{
    // Comparing the raw 64-bit patterns instead of using == makes -0.0 and 0.0 differ, which the
    // negative-zero row depends on.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// `count` values: `value(i)` for each i.
template <typename F>
std::vector<double> Made(std::size_t count, F value)
{
    // The vector is sized first and then filled in index order, so the lambda is called once for
    // each index from 0 to count - 1.
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = value(i);
    return values;
}

} // namespace

class TestRecordValues : public QObject {
    Q_OBJECT

private slots:
    void heldNarrowlyAndExactly_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<Width>("width");

        const double largest = std::numeric_limits<double>::max();
        // An empty store reports the narrowest width, U16; only the values pushed make it wider.
        QTest::newRow("nothing") << std::vector<double>{} << Width::U16;
        // 65535 is the largest value that fits in 16 bits; 65536 in the next row is the first that
        // does not.
        QTest::newRow("counts") << std::vector<double>{0, 37, 1, 25, 65535} << Width::U16;
        QTest::newRow("65536 needs 32 bits") << std::vector<double>{5, 65536, 7} << Width::U32;
        QTest::newRow("2^32 - 1 fits 32 bits") << std::vector<double>{5, 4294967295.0, 0} << Width::U32;
        QTest::newRow("2^32 needs a double") << std::vector<double>{5, 4294967296.0, 0} << Width::Double;
        QTest::newRow("a fraction needs a double") << std::vector<double>{5, 0.052, 6} << Width::Double;
        // std::nextafter gives the smallest double above 7, so even a tiny fractional part must
        // force doubles.
        QTest::newRow("just above a whole number") << std::vector<double>{std::nextafter(7.0, 8.0)} << Width::Double;
        QTest::newRow("a negative count needs a double") << std::vector<double>{5, -1, 6} << Width::Double;
        // This value equals 0 under ==, but an unsigned width has no sign to keep, so only doubles
        // hold it exactly.
        QTest::newRow("a negative zero stays negative") << std::vector<double>{1, -0.0, 2} << Width::Double;
        QTest::newRow("the largest double") << std::vector<double>{1, largest, 1e300} << Width::Double;
        // The width only grows: 70000 takes it to U32, 2.5 takes it to Double, and the 3 that
        // follows does not bring it back.
        QTest::newRow("32 bits, then a fraction")
            << std::vector<double>{70000, 1, 2.5, 3} << Width::Double;
        // Widening moves every block, the last one partly filled.
        QTest::newRow("a block and a half, then 65536")
            << Made(kBlock + kBlock / 2, [](std::size_t i) { return i == kBlock + 100 ? 65536.0 : double(i % 65536); })
            << Width::U32;
        // Index 2 * kBlock is the first slot of a third block, so the fraction arrives after two
        // full U16 blocks, which must all be widened; i % 1000 keeps the earlier values narrow.
        QTest::newRow("two whole blocks, then a fraction")
            << Made(2 * kBlock + 1, [](std::size_t i) { return i == 2 * kBlock ? 0.5 : double(i % 1000); })
            << Width::Double;
        // 1e10 is above 2^32, so the store is Double from its first value, and the later counts
        // stay Double even though each fits in 16 bits.
        QTest::newRow("a wide first value, then counts")
            << Made(kBlock + 3, [](std::size_t i) { return i == 0 ? 1e10 : double(i % 60000); }) << Width::Double;
    }

    void heldNarrowlyAndExactly()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(Width, width);

        // Values are pushed one at a time so that each can widen what is already held.
        RecordValues held;
        for (const double value : values)
            held.push_back(value);
        QCOMPARE(held.Held(), width);
        QCOMPARE(held.size(), values.size());
        QCOMPARE(held.empty(), values.empty());
        for (std::size_t i = 0; i < values.size(); ++i)
            QVERIFY2(Same(held[i], values[i]), qPrintable(QStringLiteral("value %1").arg(i)));

        // Block by block, in order, in the width held.
        std::size_t visited = 0;
        bool inOrder = true;
        // The visitor is generic: each block arrives as a range whose value_type is the width
        // held, and that type is mapped back to a Width to check that it matches the store's
        // width.
        held.ForEachBlock([&](auto block) {
            using Held = typename decltype(block)::value_type;
            const Width expected = std::is_same_v<Held, std::uint16_t> ? Width::U16
                : std::is_same_v<Held, std::uint32_t>                  ? Width::U32
                                                                       : Width::Double;
            inOrder = inOrder && expected == width && block.size() <= kBlock;
            // Values are matched against the input through a running index, so a block visited out
            // of order or skipped fails here or in the count below.
            for (const auto value : block)
                inOrder = inOrder && Same(double(value), values[visited++]);
        });
        QVERIFY(inOrder);
        QCOMPARE(visited, values.size());

        const std::vector<double> iterated(held.begin(), held.end());
        QCOMPARE(iterated.size(), values.size());
        QVERIFY(std::equal(iterated.begin(), iterated.end(), values.begin(), Same));

        // Bytes are counted by whole blocks, the last one too even when it is partly filled:
        // kBlock + kBlock / 2 values at U32 take 2 blocks, or 2 * kBlock * 4 bytes, and an empty
        // store takes 0 bytes.
        const std::size_t perValue = width == Width::U16 ? 2 : width == Width::U32 ? 4 : 8;
        const std::size_t blocks = (values.size() + kBlock - 1) / kBlock;
        QCOMPARE(held.BytesHeld(), blocks * kBlock * perValue);
    }

    // Whole numbers handed over as integers land where their doubles would.
    void wholeNumbersAsIntegers_data()
    {
        QTest::addColumn<std::vector<std::uint32_t>>("values");
        QTest::addColumn<Width>("width");
        QTest::newRow("counts") << std::vector<std::uint32_t>{0, 37, 65535} << Width::U16;
        QTest::newRow("65536") << std::vector<std::uint32_t>{0, 65536, 2} << Width::U32;
        QTest::newRow("the largest") << std::vector<std::uint32_t>{4294967295u, 1} << Width::U32;
    }

    // The integer overload of push_back must choose the same width that the doubles of those
    // numbers would: 65535 stays U16 and 4294967295 needs U32.
    void wholeNumbersAsIntegers()
    {
        QFETCH(std::vector<std::uint32_t>, values);
        QFETCH(Width, width);
        RecordValues held;
        for (const std::uint32_t value : values)
            held.push_back(value);
        QCOMPARE(held.Held(), width);
        for (std::size_t i = 0; i < values.size(); ++i)
            QVERIFY(Same(held[i], double(values[i])));
    }

    // Dropping the last value across a block's end frees the empty block,
    // and appending again refills it.
    void dropAndAppendAcrossABlockEnd_data()
    {
        QTest::addColumn<double>("kind"); // the value appended: decides the width
        QTest::newRow("16 bits") << 7.0;
        QTest::newRow("32 bits") << 70000.0;
        QTest::newRow("doubles") << 0.5;
    }

    void dropAndAppendAcrossABlockEnd()
    {
        QFETCH(double, kind);
        RecordValues held;
        // kBlock + 1 values of one kind fill one block and place a single value in a second block.
        for (std::size_t i = 0; i < kBlock + 1; ++i)
            held.push_back(kind);
        const std::size_t twoBlocks = held.BytesHeld();
        // Popping the only value of the second block must free that block, which halves the bytes
        // held.
        held.pop_back();
        QCOMPARE(held.size(), kBlock);
        QCOMPARE(held.BytesHeld(), twoBlocks / 2);
        held.pop_back();
        QCOMPARE(held.size(), kBlock - 1);
        // 1.0 refills index kBlock - 1 at the end of the first block, and 2.0 opens a second block
        // again.
        held.push_back(1.0);
        held.push_back(2.0);
        held.push_back(3.0);
        QCOMPARE(held.size(), kBlock + 2);
        QCOMPARE(held[kBlock - 1], 1.0);
        QCOMPARE(held[kBlock], 2.0);
        QCOMPARE(held[kBlock + 1], 3.0);
        QCOMPARE(held[0], kind);
        // The store is back at two blocks and the same bytes as before, so for the wider kinds the
        // width did not narrow, even though 1, 2 and 3 fit in 16 bits.
        QCOMPARE(held.BytesHeld(), twoBlocks);
    }

    void moveLeavesTheSourceEmpty()
    {
        RecordValues held;
        for (const double value : {1.0, 70000.0, 3.0})
            held.push_back(value);
        RecordValues taken = std::move(held);
        QCOMPARE(taken.size(), std::size_t(3));
        QCOMPARE(taken.Held(), Width::U32);
        QCOMPARE(taken[1], 70000.0);
        // What is left behind is empty, and can be used again.
        QCOMPARE(held.size(), std::size_t(0));
        // What is left behind reports U16, just as a newly made store does.
        QCOMPARE(held.Held(), Width::U16);
        held.push_back(5.0);
        QCOMPARE(held[0], 5.0);
        // clear frees the blocks as well as the values, so the bytes held drop to 0.
        taken.clear();
        QVERIFY(taken.empty());
        QCOMPARE(taken.BytesHeld(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestRecordValues)
#include "tst_plotfilevalues.moc"
