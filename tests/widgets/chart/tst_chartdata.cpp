/*
 * Qt Test cases that pin down the chart's axis arithmetic in ChartScale and the row store in
 * ChartData. Each slot named X_data builds a table of columns and named rows, and the matching
 * slot X fetches one row and compares. The ChartData cases write rows through SetRow then SetData,
 * or in bulk through SetNumbers, and check the Write result, the stored text and number, and the
 * extremes (LargestPositive, SmallestNegative). The last case feeds AutomaticRange into Ticks, so
 * it exercises the whole path from written rows to axis labels.
 */
#include "widgets/chart/ChartData.h"
#include "widgets/chart/ChartScale.h"

#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

using halvik::ChartData;
namespace ChartScale = halvik::ChartScale;

namespace {

// Writes each text to row firstRow + i. The Write result is discarded, so texts that fall outside
// the grid are dropped without notice. Callers check the resulting state instead; for example,
// SetRows(data, {"3"}, 3) touches row 3 only.
void SetRows(ChartData& data, const QStringList& values, int firstRow = 1)
{
    for (int i = 0; i < values.size(); ++i) {
        // SetData writes to the current row, so the row must be selected first.
        data.SetRow(firstRow + i);
        (void)data.SetData(values[i]);
    }
}

// Keeps the tick order. Comparing against a QStringList therefore checks the count and order of
// marks as well as their texts.
QStringList Labels(const QVector<ChartScale::Tick>& ticks)
{
    QStringList labels;
    for (const auto& tick : ticks)
        labels << tick.text;
    return labels;
}

// Prints each tick as text@value with 17 significant digits, which is enough to tell any two
// doubles apart. Failure messages then show float noise such as 0.7000000000000001 that the label
// hides.
QString Describe(const QVector<ChartScale::Tick>& ticks)
{
    QStringList parts;
    for (const auto& tick : ticks)
        parts << QStringLiteral("%1@%2").arg(tick.text).arg(tick.value, 0, 'g', 17);
    return parts.join(u' ');
}

} // namespace

// Test class: axis arithmetic first, then the rows of ChartData, each table-driven slot paired
// with its _data slot.
class tst_ChartData : public QObject {
    Q_OBJECT

private slots:
    // The axis arithmetic.
    void niceCeiling_data();
    void niceCeiling();
    void tickLabels_data();
    void tickLabels();
    void ticks_data();
    void ticks();
    void ticksOfASpanBeyondADouble();
    void categoryLabelEvery_data();
    void categoryLabelEvery();
    void categoryRowLabelled_data();
    void categoryRowLabelled();
    void gridEvery_data();
    void gridEvery();
    void valueLabelEvery_data();
    void valueLabelEvery();

    // The rows.
    void rowsAndTheCurrentRow();
    void numberOfAText_data();
    void numberOfAText();
    void textOfANumber_data();
    void textOfANumber();
    void numbersInOneWrite();
    void automaticRange_data();
    void automaticRange();
    void automaticRangeFollowsEveryWrite();
    void ticksOfTheAutomaticRange_data();
    void ticksOfTheAutomaticRange();
};

// --- the axis arithmetic --------------------------------------------------

void tst_ChartData::niceCeiling_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // The expected values are the smallest of 1, 2, 2.5 and 5 times a power of ten at or above the
    // value. For example, 240 gives 250, 2.6 gives 5 and 1234 gives 2000; a value already on that
    // ladder comes back unchanged.
    QTest::newRow("one") << 1.0 << 1.0;
    QTest::newRow("just above one") << 1.2 << 2.0;
    QTest::newRow("two") << 2.0 << 2.0;
    QTest::newRow("between two and 2.5") << 2.1 << 2.5;
    QTest::newRow("2.5 is round") << 2.5 << 2.5;
    QTest::newRow("above 2.5") << 2.6 << 5.0;
    QTest::newRow("seven") << 7.0 << 10.0;
    QTest::newRow("ten") << 10.0 << 10.0;
    QTest::newRow("eleven") << 11.0 << 20.0;
    QTest::newRow("hundred exact") << 100.0 << 100.0;
    QTest::newRow("hundred and one") << 101.0 << 200.0;
    QTest::newRow("240") << 240.0 << 250.0;
    QTest::newRow("thousand exact") << 1000.0 << 1000.0;
    QTest::newRow("1234") << 1234.0 << 2000.0;
    QTest::newRow("fraction 0.3") << 0.3 << 0.5;
    QTest::newRow("fraction 0.25") << 0.25 << 0.25;
    QTest::newRow("fraction 12.5") << 12.5 << 20.0;
    QTest::newRow("small 0.052") << 0.052 << 0.1;
    QTest::newRow("small 0.003") << 0.003 << 0.005;
    // A value past the int range, so the rounding must be done in doubles: 1000000001 gives 2e9.
    QTest::newRow("large count") << 1000000001.0 << 2000000000.0;
    // Zero and negative input come back as given, not rounded.
    QTest::newRow("zero stays") << 0.0 << 0.0;
    QTest::newRow("negative stays") << -3.0 << -3.0;
    QTest::newRow("near the top of a double") << 8e307 << 1e308;
    // The next round number, 2e308, would overflow a double, so the value itself is expected.
    QTest::newRow("no round number above it") << 1.5e308 << 1.5e308;
}

void tst_ChartData::niceCeiling()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(ChartScale::NiceCeiling(value), expected);
}

void tst_ChartData::tickLabels_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("tick");
    QTest::addColumn<QString>("expected");
    // The labels of a 0..maximum axis in 10 divisions.
    QTest::newRow("tenths without float noise") << 1.0 << 3 << "0.3";
    QTest::newRow("quarters") << 2.5 << 3 << "0.75";
    QTest::newRow("whole counts") << 200.0 << 7 << "140";
    QTest::newRow("dose 5.2") << 5.2 << 3 << "1.56";
    QTest::newRow("small dose") << 0.052 << 7 << "0.0364";
    QTest::newRow("top end") << 0.01 << 10 << "0.01";
}

void tst_ChartData::tickLabels()
{
    QFETCH(double, maximum);
    QFETCH(int, tick);
    QFETCH(QString, expected);
    // The decimals come from the step, not from the tick's product. For maximum 1, tick 3 is
    // 0.30000000000000004 but prints as "0.3"; for 0.052 the step is 0.0052 and tick 7 prints
    // "0.0364".
    const double step = maximum / 10;
    QCOMPARE(ChartScale::LabelText(step * tick, ChartScale::LabelDecimals(step)), expected);
}

void tst_ChartData::ticks_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("divisions");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");

    // Fixed axes: the span in equal steps, both ends marked.
    QTest::newRow("count axis of the empty chart")
        << 0.0 << 1.0 << 10 << false
        << QStringList{"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"} << 0.0 << 1.0;
    // 0.07 * 10 is 0.7000000000000001: the top mark must sit on the end.
    QTest::newRow("top mark is the maximum itself")
        << 0.0 << 0.7 << 10 << false
        << QStringList{"0", "0.07", "0.14", "0.21", "0.28", "0.35", "0.42", "0.49", "0.56", "0.63", "0.7"} << 0.0
        << 0.7;
    QTest::newRow("dose axis 0..5.2")
        << 0.0 << 5.2 << 10 << false
        << QStringList{"0", "0.52", "1.04", "1.56", "2.08", "2.6", "3.12", "3.64", "4.16", "4.68", "5.2"} << 0.0
        << 5.2;
    // Span 10.5 in 4 steps is 2.625. The marks are -3, -0.375, 2.25, 4.875 and 7.5, and the step's
    // decimals round them to "-0.38" and "4.88".
    QTest::newRow("fixed across zero") << -3.0 << 7.5 << 4 << false
                                       << QStringList{"-3", "-0.38", "2.25", "4.88", "7.5"} << -3.0 << 7.5;
    QTest::newRow("fixed below zero") << -50.0 << -10.0 << 4 << false
                                      << QStringList{"-50", "-40", "-30", "-20", "-10"} << -50.0 << -10.0;
    QTest::newRow("fixed tiny dose") << 0.0 << 0.00001 << 10 << false
                                     << QStringList{"0",        "0.000001", "0.000002", "0.000003",
                                                    "0.000004", "0.000005", "0.000006", "0.000007",
                                                    "0.000008", "0.000009", "0.00001"}
                                     << 0.0 << 0.00001;
    // Large whole counts must print as all their digits, never in exponent form.
    QTest::newRow("huge counts, no exponent")
        << 0.0 << 2e9 << 4 << false << QStringList{"0", "500000000", "1000000000", "1500000000", "2000000000"}
        << 0.0 << 2e9;
    QTest::newRow("beyond 2^53, no exponent")
        << 0.0 << 1e20 << 2 << false << QStringList{"0", "50000000000000000000", "100000000000000000000"} << 0.0
        << 1e20;
    // Zero divisions is treated as one: only the two ends are marked.
    QTest::newRow("no divisions are one") << 0.0 << 4.0 << 0 << false << QStringList{"0", "4"} << 0.0 << 4.0;

    // Equal ends: one mark where both sit, whatever the axis.
    QTest::newRow("zero range at zero") << 0.0 << 0.0 << 10 << false << QStringList{"0"} << 0.0 << 0.0;
    QTest::newRow("zero range at five") << 5.0 << 5.0 << 10 << false << QStringList{"5"} << 5.0 << 5.0;
    // Even an automatic axis gives a single mark when its ends are equal.
    QTest::newRow("zero range below zero") << -2.5 << -2.5 << 10 << true << QStringList{"-2.5"} << -2.5 << -2.5;

    // Automatic axes that reach below zero: round steps counted from zero.
    QTest::newRow("automatic across zero")
        << -2.0 << 1.0 << 10 << true << QStringList{"-2", "-1.5", "-1", "-0.5", "0", "0.5", "1"} << -2.0 << 1.0;
    // -0.5..1 split in ten is 0.15: marks at the round 0.2 from zero, and
    // the bottom end, between two of them, carries none.
    QTest::newRow("automatic, ends between steps")
        << -0.5 << 1.0 << 10 << true << QStringList{"-0.4", "-0.2", "0", "0.2", "0.4", "0.6", "0.8", "1"} << -0.4
        << 1.0;
    // -0.3 / 0.1 is -2.9999999999999996: the bottom end is still a step.
    QTest::newRow("automatic, bottom on a step despite float noise")
        << -0.3 << 0.6 << 10 << true
        << QStringList{"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6"} << -0.3 << 0.6;
    // -20000..1 split in ten is 2000.1, rounded up to the round 2500. Marks run from -20000 to 0,
    // and the top end 1, which is not a step, carries none, so the last mark is 0.
    QTest::newRow("automatic, far below zero")
        << -20000.0 << 1.0 << 10 << true
        << QStringList{"-20000", "-17500", "-15000", "-12500", "-10000", "-7500", "-5000", "-2500", "0"} << -20000.0
        << 0.0;
    // Span 15 in 3 is 5, already round, so both ends fall on steps.
    QTest::newRow("automatic, few divisions")
        << -10.0 << 5.0 << 3 << true << QStringList{"-10", "-5", "0", "5"} << -10.0 << 5.0;
    // Without values below zero an automatic axis splits like a fixed one.
    QTest::newRow("automatic from zero") << 0.0 << 250.0 << 10 << true
                                         << QStringList{"0", "25", "50", "75", "100", "125", "150", "175", "200",
                                                        "225", "250"}
                                         << 0.0 << 250.0;
}

void tst_ChartData::ticks()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(int, divisions);
    QFETCH(bool, automatic);
    QFETCH(QStringList, labels);
    QFETCH(double, first);
    QFETCH(double, last);
    // The range is passed as a {minimum, maximum} aggregate, and both may be equal.
    const auto ticks = ChartScale::Ticks({minimum, maximum}, divisions, automatic);
    QVERIFY2(!ticks.isEmpty(), "an axis always has a mark");
    QCOMPARE(Labels(ticks), labels);
    // qFuzzyCompare is relative and fails when one side is zero. Adding 1.0 to both sides makes
    // ends at 0 comparable.
    QVERIFY2(qFuzzyCompare(ticks.front().value + 1.0, first + 1.0), qPrintable(Describe(ticks)));
    QVERIFY2(qFuzzyCompare(ticks.back().value + 1.0, last + 1.0), qPrintable(Describe(ticks)));
    if (!automatic) // exactly, not the sum of the steps that should reach it
        QVERIFY2(ticks.back().value == maximum, qPrintable(Describe(ticks)));
    // Every mark lies on the axis, bottom to top.
    const double low = std::min(minimum, maximum);
    const double high = std::max(minimum, maximum);
    // The tolerance is relative to the span. A zero span gives zero tolerance, so equal-end marks
    // must sit exactly on the value.
    const double tolerance = (high - low) * 1e-9;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        QVERIFY2(ticks[i].value >= low - tolerance && ticks[i].value <= high + tolerance, qPrintable(Describe(ticks)));
        // Strictly rising values rule out duplicate marks as well as reversed ones.
        if (i > 0)
            QVERIFY2(ticks[i].value > ticks[i - 1].value, qPrintable(Describe(ticks)));
    }
}

void tst_ChartData::ticksOfASpanBeyondADouble()
{
    // The span overflows; like equal ends it has no steps to mark.
    const auto ticks = ChartScale::Ticks({-1e308, 1e308}, 10, true);
    QCOMPARE(ticks.size(), 1);
    QCOMPARE(ticks.front().value, -1e308);
    // The single label is written in full digits, as the fixed axes are, not in exponent form.
    QVERIFY(ticks.front().text.startsWith(QStringLiteral("-1000000000")));
}

void tst_ChartData::categoryLabelEvery_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("slot");
    QTest::addColumn<double>("room");
    QTest::addColumn<int>("expected");
    // The expected steps follow 1, 2, 5, 10, 20, 50 and so on, the first where step times slot
    // reaches the room. Here 2 × 7.5 = 15 falls short of 20 and 5 × 7.5 = 37.5 reaches it; for
    // "exactly fits", 5 × 4 = 20 counts as reaching it.
    QTest::newRow("main window, 60 rows") << 60 << 7.5 << 20.0 << 5;
    QTest::newRow("30 rows") << 30 << 14.0 << 20.0 << 2;
    QTest::newRow("24 wide rows") << 24 << 20.0 << 20.0 << 1;
    QTest::newRow("exactly fits") << 60 << 4.0 << 20.0 << 5;
    // 200 × 0.1 = 20 falls short of 28 and 500 × 0.1 = 50 reaches it.
    QTest::newRow("hours of seconds") << 3600 << 0.1 << 28.0 << 500;
    QTest::newRow("nothing fits: the largest step tried") << 3 << 1.0 << 100.0 << 5;
    // With no rows, every row is labelled rather than getting a step of zero.
    QTest::newRow("no rows") << 0 << 0.0 << 20.0 << 1;
    // The decade after the count is 10^10: no int overflow on the way.
    QTest::newRow("row count near the int limit") << INT_MAX << 1e-10 << 1.0 << INT_MAX;
}

void tst_ChartData::categoryLabelEvery()
{
    QFETCH(int, rows);
    QFETCH(double, slot);
    QFETCH(double, room);
    QFETCH(int, expected);
    QCOMPARE(ChartScale::CategoryLabelEvery(rows, slot, room), expected);
}

void tst_ChartData::categoryRowLabelled_data()
{
    QTest::addColumn<int>("every");
    QTest::addColumn<QList<int>>("labelled"); // of rows 1..20
    // Row 1 is labelled for steps 1, 5 and 10, but not for 2, where only the multiples are
    // labelled.
    QTest::newRow("every row") << 1
                               << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    QTest::newRow("every other row: row 1 would crowd row 2") << 2 << QList<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
    QTest::newRow("every fifth row: 1 5 10") << 5 << QList<int>{1, 5, 10, 15, 20};
    QTest::newRow("every tenth row") << 10 << QList<int>{1, 10, 20};
}

void tst_ChartData::categoryRowLabelled()
{
    QFETCH(int, every);
    QFETCH(QList<int>, labelled);
    QList<int> actual;
    for (int row = 1; row <= 20; ++row)
        if (ChartScale::CategoryRowLabelled(row, every))
            actual << row;
    QCOMPARE(actual, labelled);
}

void tst_ChartData::gridEvery_data()
{
    QTest::addColumn<int>("labelEvery");
    QTest::addColumn<double>("slot");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("expected");
    QTest::newRow("labels already far apart") << 1 << 50.0 << 10 << 1;
    // Grid lines start at the label step and double until step times slot reaches the 45 passed in
    // the test. Here 5 × 7.5 = 37.5 falls short and 10 × 7.5 = 75 reaches it.
    QTest::newRow("main window: doubled once") << 5 << 7.5 << 60 << 10;
    // 2, 4 and 8 give 6, 12 and 24 pixels; 16 gives 48, the first at or above 45.
    QTest::newRow("doubled until apart") << 2 << 3.0 << 30 << 16;
    // Doubling stops at the row count 4, although 4 pixels is far short of 45.
    QTest::newRow("never beyond the rows") << 1 << 1.0 << 4 << 4;
}

void tst_ChartData::gridEvery()
{
    QFETCH(int, labelEvery);
    QFETCH(double, slot);
    QFETCH(int, rows);
    QFETCH(int, expected);
    const int every = ChartScale::GridEvery(labelEvery, slot, rows, 45.0);
    QCOMPARE(every, expected);
    // Doubling keeps every grid step a multiple of the label step.
    QCOMPARE(every % labelEvery, 0); // a grid line on a labelled row
}

void tst_ChartData::valueLabelEvery_data()
{
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("expected");
    // Labels 15 pixels high.
    QTest::newRow("room for every label") << 24.0 << 1;
    QTest::newRow("just room") << 15.0 << 1;
    QTest::newRow("every other") << 10.0 << 2;
    QTest::newRow("every fifth") << 4.0 << 5;
    QTest::newRow("every tenth at the least") << 1.0 << 10;
    QTest::newRow("flat plot") << 0.0 << 10;
}

void tst_ChartData::valueLabelEvery()
{
    QFETCH(double, spacing);
    QFETCH(int, expected);
    QCOMPARE(ChartScale::ValueLabelEvery(spacing, 15.0), expected);
}

// --- the rows -------------------------------------------------------------

void tst_ChartData::rowsAndTheCurrentRow()
{
    ChartData data;
    // A new ChartData has 60 rows and row 1 current.
    QCOMPARE(data.RowCount(), 60);
    QCOMPARE(data.Row(), 1);

    data.SetRow(60);
    QCOMPARE(data.SetData(QStringLiteral("9")), ChartData::Write::Changed);
    // Writing the same text again reports Unchanged, so a caller can tell that nothing needs
    // redrawing.
    QCOMPARE(data.SetData(QStringLiteral("9")), ChartData::Write::Unchanged);
    QCOMPARE(data.Data(), QStringLiteral("9"));

    // A row outside the grid reads "" and takes no writes.
    for (const int row : {0, -1, 61}) {
        data.SetRow(row);
        // The current row keeps an out-of-grid value as given rather than clamping it.
        QCOMPARE(data.Row(), row);
        QCOMPARE(data.SetData(QStringLiteral("500")), ChartData::Write::OutsideGrid);
        QCOMPARE(data.Data(), QString());
        QVERIFY(!data.Number(row));
    }
    // The rejected writes of 500 leave the extremes alone; 9 comes from row 60.
    QCOMPARE(data.LargestPositive().value_or(0.0), 9.0);

    // Shrinking keeps the rows that remain and drops the rest from the
    // extremes; growing adds empty rows.
    SetRows(data, {"12.5", "", "3"});
    QVERIFY(data.SetRowCount(24));
    // Setting the count it already has reports no change.
    QVERIFY(!data.SetRowCount(24));
    // Shrinking to 24 dropped row 60's 9, and growing to 30 adds rows 25 to 30 empty.
    QVERIFY(data.SetRowCount(30));
    const QStringList expected{"12.5", "", "3"};
    for (int row = 1; row <= 30; ++row) {
        QCOMPARE(data.Text(row), row <= 3 ? expected[row - 1] : QString());
        QCOMPARE(data.Number(row).has_value(), row == 1 || row == 3);
    }
    QCOMPARE(data.LargestPositive().value_or(0.0), 12.5);

    // A negative count leaves zero rows and reports a change from 30.
    QVERIFY(data.SetRowCount(-4));
    QCOMPARE(data.RowCount(), 0);
    QVERIFY(!data.LargestPositive());
}

void tst_ChartData::textOfANumber_data()
{
    // A row written as a number reads as the text a window would have
    // written for it, and that text reads back as the same number.
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("count") << 37.0 << "37";
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero reads as "0", not "-0".
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative count") << -12.0 << "-12";
    QTest::newRow("large count") << 123456789012.0 << "123456789012";
    QTest::newRow("fraction") << 0.052 << "0.052";
    // The text carries enough digits to read back as the same double, here 16.
    QTest::newRow("a third") << 1.0 / 3 << "0.3333333333333333";
    QTest::newRow("tiny") << 1.5e-20 << "1.5e-20";
    QTest::newRow("beyond whole-number text") << 1e300 << "1e+300";
    // Infinity is stored as the largest finite double, and this text is what reads back.
    QTest::newRow("infinity is the largest double") << std::numeric_limits<double>::infinity()
                                                    << "1.7976931348623157e+308";
}

void tst_ChartData::textOfANumber()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    ChartData data;
    // SetNumbers takes a list of values and the row that the first one goes to.
    const double values[] = {number};
    QCOMPARE(data.SetNumbers(values, 7), ChartData::Write::Changed);
    QCOMPARE(data.Text(7), text);
    ChartData byText;
    byText.SetRow(7);
    (void)byText.SetData(text);
    // Comparing the optionals checks that both rows are empty or that both hold the same value.
    QVERIFY(data.Number(7) == byText.Number(7));
    // Writing that text over the number changes nothing.
    data.SetRow(7);
    // The number's own text written over it counts as no change.
    QCOMPARE(data.SetData(text), ChartData::Write::Unchanged);
}

void tst_ChartData::numbersInOneWrite()
{
    ChartData data;
    // NaN is the value that empties a row in SetNumbers.
    const double nan = std::nan("");
    SetRows(data, {"5", "abc", "7"}, 1);
    // NaN empties a row; the rows not named keep theirs.
    const double first[] = {nan, 2.5, 90};
    // The values land on rows 2, 3 and 4. Row 1 keeps "5", and row 2's "abc" is replaced by an
    // empty row.
    QCOMPARE(data.SetNumbers(first, 2), ChartData::Write::Changed);
    const QStringList expected{"5", "", "2.5", "90"};
    for (int row = 1; row <= 4; ++row)
        QCOMPARE(data.Text(row), expected[row - 1]);
    QVERIFY(!data.Number(2));
    QCOMPARE(data.LargestPositive().value_or(0.0), 90.0);
    // The same numbers again change nothing; a row that held a text does.
    QCOMPARE(data.SetNumbers(first, 2), ChartData::Write::Unchanged);
    const double five[] = {5};
    // Row 1 already reads "5" as text, yet writing the number 5 reports Changed; only the repeat
    // of that write is Unchanged.
    QCOMPARE(data.SetNumbers(five, 1), ChartData::Write::Changed);
    QCOMPARE(data.SetNumbers(five, 1), ChartData::Write::Unchanged);
    // The largest value overwritten: the extremes follow the whole write.
    const double lower[] = {-4, 3};
    // Rows 4 and 5 take -4 and 3. This removes the 90, so the largest falls back to row 1's 5 and
    // the smallest becomes -4.
    QCOMPARE(data.SetNumbers(lower, 4), ChartData::Write::Changed);
    QCOMPARE(data.LargestPositive().value_or(0.0), 5.0);
    QCOMPARE(data.SmallestNegative().value_or(0.0), -4.0);
    // Values off the grid are left out; a write with none on it is no write.
    const double two[] = {1, 2};
    // Only 1 lands, on row 60; 2 would go to row 61 and is dropped, yet the write still counts as
    // Changed.
    QCOMPARE(data.SetNumbers(two, 60), ChartData::Write::Changed);
    QCOMPARE(data.Text(60), QStringLiteral("1"));
    QCOMPARE(data.SetNumbers(two, 61), ChartData::Write::OutsideGrid);
    QCOMPARE(data.SetNumbers(two, -1), ChartData::Write::OutsideGrid);
    // An empty list writes nothing and reports OutsideGrid like a write that lands wholly off the
    // grid.
    QCOMPARE(data.SetNumbers({}, 1), ChartData::Write::OutsideGrid);
    // Starting at row 0 drops the 1; the 2 lands on row 1.
    QCOMPARE(data.SetNumbers(two, 0), ChartData::Write::Changed);
    QCOMPARE(data.Text(1), QStringLiteral("2"));
}

void tst_ChartData::numberOfAText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("point");
    QTest::addColumn<double>("number");
    QTest::newRow("count") << "17" << true << 17.0;
    QTest::newRow("fraction") << "12.5" << true << 12.5;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("zero is a point") << "0" << true << 0.0;
    QTest::newRow("empty point") << "" << false << 0.0;
    // Text of only blanks is kept as written but holds no number.
    QTest::newRow("blank is an empty point") << "  " << false << 0.0;
    // Only the leading number is read, so "1,9" reads as 1.
    QTest::newRow("comma is no decimal point") << "1,9" << true << 1.0;
    // Text with no number still counts as a point, at 0.
    QTest::newRow("no number is a point at 0") << "abc" << true << 0.0;
}

void tst_ChartData::numberOfAText()
{
    QFETCH(QString, text);
    QFETCH(bool, point);
    QFETCH(double, number);
    ChartData data;
    data.SetRow(7);
    // Empty text on a row that is already empty is the only case reported Unchanged.
    QCOMPARE(data.SetData(text), text.isEmpty() ? ChartData::Write::Unchanged : ChartData::Write::Changed);
    QCOMPARE(data.Text(7), text);
    QCOMPARE(data.Number(7).has_value(), point);
    if (point)
        QCOMPARE(*data.Number(7), number);
}

void tst_ChartData::automaticRange_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<double>("setMaximum");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    // The minimum is 0 unless a value is negative. The maximum is the set maximum only when no
    // value is positive, as with zeros alone.
    QTest::newRow("no values: the set maximum") << QStringList{} << 1.0 << 0.0 << 1.0;
    QTest::newRow("zeros only: the set maximum") << QStringList{"0", "0"} << 7.0 << 0.0 << 7.0;
    // The largest value 120 rounds up to 200, and the set maximum 1 plays no part.
    QTest::newRow("counts") << QStringList{"3", "120", "45"} << 1.0 << 0.0 << 200.0;
    // The set maximum is not a floor: a largest value of 2 gives a top of 2 even with 100 set.
    QTest::newRow("below the set maximum") << QStringList{"2"} << 100.0 << 0.0 << 2.0;
    QTest::newRow("round largest value") << QStringList{"250"} << 1.0 << 0.0 << 250.0;
    QTest::newRow("fractions") << QStringList{"0.3", "", "0.01"} << 1.0 << 0.0 << 0.5;
    QTest::newRow("tiny dose rates") << QStringList{"0.00003", "0.000012"} << 1.0 << 0.0 << 0.00005;
    // 5662224000 rounds up to 1e10, past the int range.
    QTest::newRow("a day of full-scale counts") << QStringList{"5662224000"} << 1.0 << 0.0 << 1e10;
    // The most negative value -7 rounds away from zero to -10. With no positive value, the top is
    // the set maximum 1.
    QTest::newRow("negatives only: round bottom, set top") << QStringList{"-7", "-0.5"} << 1.0 << -10.0 << 1.0;
    QTest::newRow("both signs") << QStringList{"-7", "3"} << 1.0 << -10.0 << 5.0;
    // -0.3 rounds to -0.5 and 0.8 to 1.
    QTest::newRow("small both signs") << QStringList{"-0.3", "0.8"} << 1.0 << -0.5 << 1.0;
    QTest::newRow("round negative") << QStringList{"-250", "4"} << 1.0 << -250.0 << 5.0;
}

void tst_ChartData::automaticRange()
{
    QFETCH(QStringList, values);
    QFETCH(double, setMaximum);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    ChartData data;
    SetRows(data, values);
    const auto range = data.AutomaticRange(setMaximum);
    QCOMPARE(range.minimum, minimum);
    QCOMPARE(range.maximum, maximum);
}

void tst_ChartData::automaticRangeFollowsEveryWrite()
{
    ChartData data;
    // Recomputes the range on each call, so every check sees the rows as they are at that moment.
    const auto range = [&data] { return data.AutomaticRange(1.0); };
    SetRows(data, {"-40", "5", "1234"});
    QCOMPARE(range().minimum, -50.0);
    QCOMPARE(range().maximum, 2000.0);

    // Overwriting an extreme lets the range shrink at once.
    SetRows(data, {"3"}, 3);
    // Rows are now -40, 5 and 3. The old largest, 1234, is gone, and 5 is already round.
    QCOMPARE(range().maximum, 5.0);
    SetRows(data, {"-2"}, 1);
    // Overwriting -40 with -2 gives a bottom of -2, already round.
    QCOMPARE(range().minimum, -2.0);

    // Emptying the rows, as Clear does, walks back to the set maximum.
    SetRows(data, {"", "", ""});
    QCOMPARE(range().minimum, 0.0);
    QCOMPARE(range().maximum, 1.0);
    QVERIFY(!data.LargestPositive());
    QVERIFY(!data.SmallestNegative());
}

void tst_ChartData::ticksOfTheAutomaticRange_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("labels");
    // The count axis as the window sets it: automatic, maximum 1, 10 divisions.
    QTest::newRow("counts") << QStringList{"17", "23"}
                            << QStringList{"0", "2.5", "5", "7.5", "10", "12.5", "15", "17.5", "20", "22.5", "25"};
    // The range is -10..5, and 15 split in ten is 1.5, rounded to 2 from zero. Marks run from -10
    // to 4, and the top 5 is not a step, so it carries none.
    QTest::newRow("values from a plot file below zero")
        << QStringList{"-7", "3"} << QStringList{"-10", "-8", "-6", "-4", "-2", "0", "2", "4"};
    // -7 gives -10..1, and 11 split in ten is 1.1, rounded to 2. The last mark is 0, and the top 1
    // carries none.
    QTest::newRow("below zero only") << QStringList{"-7"} << QStringList{"-10", "-8", "-6", "-4", "-2", "0"};
    QTest::newRow("fractions below zero")
        << QStringList{"-0.3", "0.8"} << QStringList{"-0.4", "-0.2", "0", "0.2", "0.4", "0.6", "0.8", "1"};
    // "-0" holds no negative value, so the axis is the plain 0..1 of the set maximum.
    QTest::newRow("a negative zero") << QStringList{"-0"} << QStringList{"0", "0.1", "0.2", "0.3", "0.4", "0.5",
                                                                        "0.6", "0.7", "0.8", "0.9", "1"};
}

void tst_ChartData::ticksOfTheAutomaticRange()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, labels);
    ChartData data;
    SetRows(data, values);
    // The whole path: written rows, their automatic range, and that range's automatic ticks.
    QCOMPARE(Labels(ChartScale::Ticks(data.AutomaticRange(1.0), 10, true)), labels);
}

// No widgets are drawn here, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(tst_ChartData)
#include "tst_chartdata.moc"
