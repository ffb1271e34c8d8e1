#include "widgets/chart/Chart.h"
#include "widgets/chart/ChartLayout.h"
#include "widgets/chart/ChartStyle.h"

#include "support/ChartRows.h"

#include <QApplication>
#include <QFontInfo>
#include <QHelpEvent>
#include <QToolTip>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <cmath>
#include <memory>

using halvik::Chart;
using halvik::ChartLayout;
using halvik::ChartStyle;

namespace {

const QColor kSeries(200, 30, 30);
const QColor kBackdrop(250, 200, 40);

constexpr const auto& kTypes = halvik::testing::kChartTypes;
constexpr auto& TypeName = halvik::testing::ChartTypeName;

// The size the main window gives its chart, with colours no other part of
// the drawing uses, so a pixel of them can only come from the series or
// the backdrop.
std::unique_ptr<Chart> MakeChart(Chart::Type type = Chart::Type::Line2D)
{
    auto chart = std::make_unique<Chart>();
    chart->resize(520, 330);
    chart->SetChartType(type);
    chart->SetColor(Chart::ColorPart::Series, kSeries.red(), kSeries.green(), kSeries.blue());
    chart->SetColor(Chart::ColorPart::Backdrop, kBackdrop.red(), kBackdrop.green(), kBackdrop.blue());
    return chart;
}

void SetRows(Chart& chart, const QStringList& values, int firstRow = 1)
{
    for (int i = 0; i < values.size(); ++i) {
        chart.SetRow(firstRow + i);
        chart.SetData(values[i]);
    }
}

int CountPixels(const QImage& image, const QColor& color, QRect area = {})
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect box = area.isNull() ? rgb.rect() : area.intersected(rgb.rect());
    const QRgb wanted = color.rgb() & 0xffffff;
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += (rgb.pixel(x, y) & 0xffffff) == wanted ? 1 : 0;
    return count;
}

// Sixty minutes of a quiet background: counts around 20 with the odd burst.
QStringList RealisticCounts()
{
    QStringList values;
    for (int i = 0; i < 60; ++i)
        values << QString::number(14 + (i * 7919) % 13 + (i % 17 == 5 ? 21 : 0));
    return values;
}

} // namespace

class tst_Chart : public QObject {
    Q_OBJECT

private slots:
    void automaticMaximum_data();
    void automaticMaximum();
    void automaticMaximumFollowsValuesBothWays();
    void automaticMinimumReachesBelowZero();
    void rowsOutsideTheGrid();
    void fixedScale();

    void valueDrawsPoint_data();
    void valueDrawsPoint();
    void negativeValuesHangFromZero_data();
    void negativeValuesHangFromZero();
    void typeSwitchKeepsValues();
    void equalEndsDraw_data();
    void equalEndsDraw();
    void backdropFill_data();
    void backdropFill();
    void axisColoursReachTheirAxes_data();
    void axisColoursReachTheirAxes();
    void unreadableColourIsIgnored();
    void titleFontFallsBackToBoldFace();

    void layoutFitsTheSize_data();
    void layoutFitsTheSize();
    void layoutTicksFollowTheirAxis();
    void layoutPlacesRowsAndValues();

    void gapMarksAreDrawn_data();
    void gapMarksAreDrawn();
    void gapMarksOutsideTheGridAreNotDrawn();
    void shadedSpansAreDrawn_data();
    void shadedSpansAreDrawn();
    void shadedSpansOffTheGrid();
    void restingMouseTellsThePoint_data();
    void restingMouseTellsThePoint();
    void keyboardWalksThePoints();

    void dataChangedAfterRescale();
    void seriesInOneWrite_data();
    void seriesInOneWrite();
    void paintFinishedAfterPaint();
    void setterRepaintsOnlyOnChange_data();
    void setterRepaintsOnlyOnChange();
    void rescaleOnPaintFinishedSettles();
};

// --- the automatic axis ---------------------------------------------------

void tst_Chart::automaticMaximum_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<double>("setMaximum");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty chart keeps the set maximum") << QStringList{} << 1.0 << 1.0;
    QTest::newRow("one count") << QStringList{"7"} << 1.0 << 10.0;
    QTest::newRow("largest value wins") << QStringList{"3", "120", "45"} << 1.0 << 200.0;
    QTest::newRow("round value is its own maximum") << QStringList{"250"} << 1.0 << 250.0;
    QTest::newRow("fraction") << QStringList{"0.3"} << 1.0 << 0.5;
    QTest::newRow("fraction with point") << QStringList{"12.5", "3"} << 1.0 << 20.0;
    QTest::newRow("values below the set maximum") << QStringList{"2"} << 100.0 << 2.0;
    QTest::newRow("empty points are no values") << QStringList{"", "", "4", ""} << 1.0 << 5.0;
    QTest::newRow("zeros only keep the set maximum") << QStringList{"0", "0"} << 1.0 << 1.0;
    QTest::newRow("empty texts keep the set maximum") << QStringList{"", ""} << 5.0 << 5.0;
    QTest::newRow("negatives keep the set maximum") << QStringList{"-5"} << 5.0 << 5.0;
    QTest::newRow("comma is no decimal point") << QStringList{"1,9"} << 1.0 << 1.0;
}

void tst_Chart::automaticMaximum()
{
    QFETCH(QStringList, values);
    QFETCH(double, setMaximum);
    QFETCH(double, expected);
    Chart chart;
    chart.SetValueScale(Chart::Axis::Primary, true, 0, setMaximum);
    SetRows(chart, values);
    // Read at once: no paint, no event processing in between.
    QCOMPARE(chart.ValueMaximum(Chart::Axis::Primary), expected);
    QVERIFY(chart.ValueScaleAutomatic(Chart::Axis::Primary));
}

void tst_Chart::automaticMaximumFollowsValuesBothWays()
{
    Chart chart;
    chart.SetValueScale(Chart::Axis::Primary, true, 0, 1);
    const auto maximum = [&chart] { return chart.ValueMaximum(Chart::Axis::Primary); };

    SetRows(chart, {"5"});
    QCOMPARE(maximum(), 5.0);
    SetRows(chart, {"40"}, 2);
    QCOMPARE(maximum(), 50.0);
    SetRows(chart, {"1234"}, 3);
    QCOMPARE(maximum(), 2000.0);

    // Overwriting the largest value with a small one lets the axis shrink.
    SetRows(chart, {"3"}, 3);
    QCOMPARE(maximum(), 50.0);

    // Emptying the rows, as Clear does, walks back down to the set maximum.
    SetRows(chart, {""}, 2);
    QCOMPARE(maximum(), 5.0);
    SetRows(chart, {""}, 3);
    QCOMPARE(maximum(), 5.0);
    SetRows(chart, {""}, 1);
    QCOMPARE(maximum(), 1.0);

    // Fewer rows drop their values from the scale at once.
    SetRows(chart, {"7"}, 1);
    SetRows(chart, {"700"}, 40);
    QCOMPARE(maximum(), 1000.0);
    chart.SetRowCount(30);
    QCOMPARE(maximum(), 10.0);
}

void tst_Chart::automaticMinimumReachesBelowZero()
{
    // A plot file may hold values below zero: the count axis takes a round
    // bottom for them and goes back to 0 when they are gone.
    Chart chart;
    chart.SetValueScale(Chart::Axis::Primary, true, 0, 1);
    SetRows(chart, {"-7", "3"});
    QCOMPARE(chart.ValueMinimum(Chart::Axis::Primary), -10.0);
    QCOMPARE(chart.ValueMaximum(Chart::Axis::Primary), 5.0);
    SetRows(chart, {"-0.3"});
    QCOMPARE(chart.ValueMinimum(Chart::Axis::Primary), -0.5);
    SetRows(chart, {""});
    QCOMPARE(chart.ValueMinimum(Chart::Axis::Primary), 0.0);
    QCOMPARE(chart.ValueMaximum(Chart::Axis::Primary), 5.0);
}

void tst_Chart::rowsOutsideTheGrid()
{
    Chart chart;
    QCOMPARE(chart.RowCount(), 60);
    SetRows(chart, {"9"}, 60);

    QSignalSpy changed(&chart, &Chart::DataChanged);
    chart.SetRow(61);
    chart.SetData(QStringLiteral("500"));
    QCOMPARE(chart.Data(), QString());
    chart.SetRow(0);
    chart.SetData(QStringLiteral("500"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(chart.ValueMaximum(Chart::Axis::Primary), 10.0);

    // Shrinking keeps the rows that remain; growing adds empty rows.
    SetRows(chart, {"12.5", "", "3"});
    chart.SetRowCount(24);
    chart.SetRowCount(30);
    const QStringList expected{"12.5", "", "3"};
    for (int row = 1; row <= 30; ++row) {
        chart.SetRow(row);
        QCOMPARE(chart.Data(), row <= 3 ? expected[row - 1] : QString());
    }
}

void tst_Chart::fixedScale()
{
    Chart chart;
    // The defaults: automatic count axis for the empty chart, fixed dose axis.
    QVERIFY(chart.ValueScaleAutomatic(Chart::Axis::Primary));
    QCOMPARE(chart.ValueMaximum(Chart::Axis::Primary), 1.0);
    QVERIFY(!chart.ValueScaleAutomatic(Chart::Axis::Secondary));
    QCOMPARE(chart.ValueMinimum(Chart::Axis::Secondary), 0.0);
    QCOMPARE(chart.ValueMaximum(Chart::Axis::Secondary), 1.0);
    QCOMPARE(chart.MajorDivisions(Chart::Axis::Secondary), 10);

    // A fixed axis spans exactly what was set, whatever the values.
    SetRows(chart, {"730"});
    chart.SetValueScale(Chart::Axis::Primary, false, 0, 0.052);
    QCOMPARE(chart.ValueMaximum(Chart::Axis::Primary), 0.052);
    chart.SetValueScale(Chart::Axis::Secondary, false, 2, 7.5);
    QCOMPARE(chart.ValueMinimum(Chart::Axis::Secondary), 2.0);
    QCOMPARE(chart.ValueMaximum(Chart::Axis::Secondary), 7.5);
}

// --- what a user sees -----------------------------------------------------

void tst_Chart::valueDrawsPoint_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("drawn");
    for (const auto type : kTypes) {
        QTest::addRow("%s: counts", TypeName(type)) << int(type) << QStringList{"3", "5", "2", "4"} << true;
        QTest::addRow("%s: one value among empties", TypeName(type))
            << int(type) << QStringList{"", "", "", "3", "", "", "", "", "", "6"} << true;
        QTest::addRow("%s: fractions", TypeName(type)) << int(type) << QStringList{"0.25", "0.125"} << true;
        QTest::addRow("%s: below zero", TypeName(type)) << int(type) << QStringList{"-3", "-5", "-2.5"} << true;
        QTest::addRow("%s: both signs", TypeName(type)) << int(type) << QStringList{"-3", "4", "-1", "6"} << true;
        QTest::addRow("%s: empty points", TypeName(type)) << int(type) << QStringList{"", "", ""} << false;
    }
}

void tst_Chart::valueDrawsPoint()
{
    QFETCH(int, type);
    QFETCH(QStringList, values);
    QFETCH(bool, drawn);
    auto chart = MakeChart(Chart::Type(type));
    SetRows(*chart, values, 20);
    const QImage picture = chart->Picture();
    QCOMPARE(picture.size(), QSize(520, 330));
    const int inPlot = CountPixels(picture, kSeries, chart->PlotArea());
    if (drawn)
        QVERIFY2(inPlot > 8, qPrintable(QStringLiteral("%1 series pixels").arg(inPlot)));
    else
        QCOMPARE(CountPixels(picture, kSeries), 0);
}

void tst_Chart::negativeValuesHangFromZero_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("bars");
    for (const auto type : kTypes)
        QTest::newRow(TypeName(type)) << int(type) << (type == Chart::Type::Bar2D || type == Chart::Type::Bar3D);
}

void tst_Chart::negativeValuesHangFromZero()
{
    QFETCH(int, type);
    QFETCH(bool, bars);
    auto chart = MakeChart(Chart::Type(type));
    SetRows(*chart, {"-7", "-3", "-5", "", "-8"}, 20);
    // -10..1: zero sits a tenth of the way down the plot, every value below it.
    QCOMPARE(chart->ValueMinimum(Chart::Axis::Primary), -10.0);
    const QRect plot = chart->PlotArea();
    const int zeroY = plot.top() + int(plot.height() / 11.0);
    const QImage picture = chart->Picture();
    const QRect aboveZero(plot.left(), plot.top(), plot.width(), zeroY - plot.top() - 1);
    const QRect belowZero(plot.left(), zeroY + 1, plot.width(), plot.bottom() - zeroY);
    QCOMPARE(CountPixels(picture, kSeries, aboveZero), 0);
    QVERIFY(CountPixels(picture, kSeries, belowZero) > 8);
    // Bars reach up to the zero line; a line stays at its values, -3 and below.
    const QRect justBelowZero(plot.left(), zeroY + 2, plot.width(), 4);
    QCOMPARE(CountPixels(picture, kSeries, justBelowZero) > 0, bars);
}

void tst_Chart::typeSwitchKeepsValues()
{
    auto chart = MakeChart(Chart::Type::Line2D);
    const QStringList values = RealisticCounts();
    SetRows(*chart, values);
    chart->SetTitleText(QStringLiteral("Halvik - Radiation Monitor"));
    chart->SetAxisTitle(Chart::Axis::Primary, QStringLiteral("Counts Per Second"), true);
    chart->SetValueScale(Chart::Axis::Secondary, false, 0, 0.052);
    const double maximum = chart->ValueMaximum(Chart::Axis::Primary);

    for (const auto type : {Chart::Type::Bar3D, Chart::Type::Line3D, Chart::Type::Bar2D, Chart::Type::Line2D}) {
        chart->SetChartType(type);
        QCOMPARE(chart->ChartType(), type);
        QVERIFY2(CountPixels(chart->Picture(), kSeries, chart->PlotArea()) > 100, TypeName(type));
        for (int row = 1; row <= 60; ++row) {
            chart->SetRow(row);
            QCOMPARE(chart->Data(), values[row - 1]);
        }
        QCOMPARE(chart->ValueMaximum(Chart::Axis::Primary), maximum);
        QCOMPARE(chart->ValueMaximum(Chart::Axis::Secondary), 0.052);
        QCOMPARE(chart->TitleText(), QStringLiteral("Halvik - Radiation Monitor"));
        QCOMPARE(chart->AxisTitle(Chart::Axis::Primary), QStringLiteral("Counts Per Second"));
    }
}

void tst_Chart::equalEndsDraw_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("axis");
    QTest::addColumn<double>("end");
    for (const auto type : kTypes) {
        QTest::addRow("%s: dose axis 0..0", TypeName(type)) << int(type) << int(Chart::Axis::Secondary) << 0.0;
        QTest::addRow("%s: count axis 0..0", TypeName(type)) << int(type) << int(Chart::Axis::Primary) << 0.0;
        QTest::addRow("%s: count axis 5..5", TypeName(type)) << int(type) << int(Chart::Axis::Primary) << 5.0;
    }
}

void tst_Chart::equalEndsDraw()
{
    QFETCH(int, type);
    QFETCH(int, axis);
    QFETCH(double, end);
    auto chart = MakeChart(Chart::Type(type));
    SetRows(*chart, {"3", "5", "0", "", "7"});
    chart->SetValueScale(Chart::Axis(axis), false, end, end);
    QCOMPARE(chart->ValueMinimum(Chart::Axis(axis)), end);
    QCOMPARE(chart->ValueMaximum(Chart::Axis(axis)), end);

    const QImage picture = chart->Picture();
    QVERIFY(!picture.isNull());
    // Still a chart: backdrop around it, the plot laid out inside.
    QVERIFY(CountPixels(picture, kBackdrop) > 1000);
    QVERIFY(chart->PlotArea().width() > 200 && chart->PlotArea().height() > 150);
    if (Chart::Axis(axis) == Chart::Axis::Secondary)
        QVERIFY(CountPixels(picture, kSeries, chart->PlotArea()) > 8);
}

void tst_Chart::backdropFill_data()
{
    QTest::addColumn<int>("type");
    for (const auto type : kTypes)
        QTest::newRow(TypeName(type)) << int(type);
}

void tst_Chart::backdropFill()
{
    QFETCH(int, type);
    auto chart = MakeChart(Chart::Type(type));
    SetRows(*chart, RealisticCounts());
    chart->SetTitleText(QStringLiteral("Halvik - Radiation Monitor"));

    const QImage filled = chart->Picture();
    QVERIFY(CountPixels(filled, kBackdrop) > 10000);

    // As for printing: off, picture, on again.
    chart->SetBackdropFill(false);
    const QImage unfilled = chart->Picture();
    chart->SetBackdropFill(true);
    QCOMPARE(CountPixels(unfilled, kBackdrop), 0);
    QCOMPARE(unfilled.pixelColor(1, 1), QColor(Qt::white));
    QCOMPARE(unfilled.pixelColor(518, 328), QColor(Qt::white));
    // The chart itself is still drawn.
    QVERIFY(CountPixels(unfilled, kSeries, chart->PlotArea()) > 100);
    QVERIFY(chart->BackdropFill());
}

void tst_Chart::axisColoursReachTheirAxes_data()
{
    QTest::addColumn<int>("type");
    for (const auto type : kTypes)
        QTest::newRow(TypeName(type)) << int(type);
}

void tst_Chart::axisColoursReachTheirAxes()
{
    QFETCH(int, type);
    auto chart = MakeChart(Chart::Type(type));
    const QColor primary(0, 200, 0);
    const QColor secondary(0, 0, 220);
    const QColor category(200, 0, 200);
    chart->SetColor(Chart::ColorPart::AxisLine, primary.red(), primary.green(), primary.blue(), Chart::Axis::Primary);
    chart->SetColor(Chart::ColorPart::AxisLine, secondary.red(), secondary.green(), secondary.blue(),
                    Chart::Axis::Secondary);
    chart->SetColor(Chart::ColorPart::AxisLine, category.red(), category.green(), category.blue(),
                    Chart::Axis::Category);
    QCOMPARE(chart->Color(Chart::ColorPart::AxisLine, Chart::Axis::Secondary), secondary);

    const QImage picture = chart->Picture();
    const QRect plot = chart->PlotArea();
    const int minimumLine = plot.height() / 2;
    // Each colour is on its own edge of the plot and nowhere else.
    const QRect leftOfCentre(0, 0, plot.center().x(), picture.height());
    const QRect rightOfCentre(plot.center().x(), 0, picture.width(), picture.height());
    const QRect belowCentre(0, plot.center().y(), picture.width(), picture.height());
    QVERIFY(CountPixels(picture, primary, leftOfCentre) > minimumLine);
    QCOMPARE(CountPixels(picture, primary, rightOfCentre), 0);
    QVERIFY(CountPixels(picture, secondary, rightOfCentre) > minimumLine);
    QCOMPARE(CountPixels(picture, secondary, leftOfCentre), 0);
    QVERIFY(CountPixels(picture, category, belowCentre) > plot.width() / 2);
    QCOMPARE(CountPixels(picture, category), CountPixels(picture, category, belowCentre));
}

void tst_Chart::unreadableColourIsIgnored()
{
    Chart chart;
    chart.SetColor(Chart::ColorPart::Gridlines, 10, 20, 30, Chart::Axis::Category);
    chart.SetColor(Chart::ColorPart::Gridlines, -1, -1, -1, Chart::Axis::Category);
    chart.SetColor(Chart::ColorPart::Series, 256, 0, 0);
    QCOMPARE(chart.Color(Chart::ColorPart::Gridlines, Chart::Axis::Category), QColor(10, 20, 30));
    QCOMPARE(chart.Color(Chart::ColorPart::Series), QColor(49, 105, 182));
    // The per-axis colours are kept apart.
    QVERIFY(chart.Color(Chart::ColorPart::Gridlines, Chart::Axis::Primary) != QColor(10, 20, 30));
    // A settings colour that is not a number arrives as Keep.
    chart.SetColor(Chart::ColorPart::Backdrop, halvik::ChartColor(255));
    chart.SetColor(Chart::ColorPart::Backdrop, halvik::ChartColor::Keep());
    QCOMPARE(chart.Color(Chart::ColorPart::Backdrop), QColor(255, 0, 0));
}

void tst_Chart::titleFontFallsBackToBoldFace()
{
    Chart chart;
    chart.SetTitleFont(QStringLiteral("Arial Black"), 16, true);
    QCOMPARE(chart.TitleFont().pointSize(), 16);
    // Whatever face the machine substitutes, it is a heavy one.
    QVERIFY(QFontInfo(chart.TitleFont()).weight() >= QFont::Bold);

    chart.SetAxisTitleFont(Chart::Axis::Secondary, QStringLiteral("Arial"), 16);
    QCOMPARE(chart.AxisTitleFont(Chart::Axis::Secondary).pointSize(), 16);
    QCOMPARE(chart.AxisTitleFont(Chart::Axis::Primary).pointSize(), 10);
}

// --- layout -------------------------------------------------------------

void tst_Chart::layoutFitsTheSize_data()
{
    QTest::addColumn<bool>("threeD");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("drawable");
    QTest::newRow("2-D, main window") << false << QSize(497, 316) << true;
    QTest::newRow("3-D, main window") << true << QSize(497, 316) << true;
    QTest::newRow("2-D, large") << false << QSize(1200, 800) << true;
    QTest::newRow("3-D, smallest hint") << true << QSize(200, 140) << true;
    QTest::newRow("2-D, no room for a plot") << false << QSize(60, 40) << false;
    QTest::newRow("3-D, no room for a plot") << true << QSize(60, 40) << false;
}

void tst_Chart::layoutFitsTheSize()
{
    QFETCH(bool, threeD);
    QFETCH(QSize, size);
    QFETCH(bool, drawable);
    ChartStyle style;
    style.title = QStringLiteral("Halvik - Radiation Monitor");
    style.primary.title = QStringLiteral("Counts Per Second");
    style.secondary.title = QStringLiteral("mR/hr");
    style.category.title = QStringLiteral("TIME");
    const auto layout = ChartLayout::Compute(size, style, QFont(), threeD, 60, {0, 50}, {0, 2.6});
    QCOMPARE(layout.drawable, drawable);
    QVERIFY(!layout.titleRect.isEmpty());
    if (!drawable)
        return;
    // The whole box, back wall included, lies inside the chart, below the
    // title and clear of the labels on both sides.
    const QRectF box = layout.plot.united(layout.plot.translated(layout.depth));
    QVERIFY(QRectF(QPointF(0, 0), size).contains(box));
    QVERIFY(box.top() > layout.titleRect.bottom());
    QVERIFY(layout.primaryTitleX < box.left());
    QVERIFY(layout.secondaryTitleX > box.right());
    QVERIFY(layout.categoryLabelTop > layout.plot.bottom());
    QVERIFY(layout.categoryTitleTop > layout.categoryLabelTop);
    QCOMPARE(layout.ThreeD(), threeD);
    QCOMPARE(layout.slot, layout.plot.width() / 60);
    QCOMPARE(layout.primaryTicks.size(), 11);
    QCOMPARE(layout.secondaryTicks.back().text, QStringLiteral("2.6"));
}

void tst_Chart::layoutTicksFollowTheirAxis()
{
    // The same span below zero, marked by each axis's own scale: round steps
    // from zero on the automatic count axis, equal steps on the fixed one.
    ChartStyle style;
    style.secondary.divisions = 5;
    const auto layout = ChartLayout::Compute({520, 330}, style, QFont(), false, 60, {-2, 1}, {-2, 1});
    QStringList primary;
    for (const auto& tick : layout.primaryTicks)
        primary << tick.text;
    QStringList secondary;
    for (const auto& tick : layout.secondaryTicks)
        secondary << tick.text;
    QCOMPARE(primary, (QStringList{"-2", "-1.5", "-1", "-0.5", "0", "0.5", "1"}));
    QCOMPARE(secondary, (QStringList{"-2", "-1.4", "-0.8", "-0.2", "0.4", "1"}));
}

void tst_Chart::layoutPlacesRowsAndValues()
{
    ChartLayout layout;
    layout.plot = QRectF(100, 50, 300, 200);
    layout.slot = 5;
    QCOMPARE(layout.X(1), 102.5);
    QCOMPARE(layout.X(60), 397.5);

    const halvik::ChartScale::Range counts{0, 10};
    QCOMPARE(layout.Y(counts, 0), 250.0);
    QCOMPARE(layout.Y(counts, 10), 50.0);
    QCOMPARE(layout.Y(counts, 2.5), 200.0);
    // Far beyond the axis: pinned ten plot heights out, never at infinity.
    QCOMPARE(layout.Y(counts, 1e300), 50.0 - 10 * 200.0);
    QCOMPARE(layout.Y(counts, -1e300), 250.0 + 10 * 200.0);
    QCOMPARE(layout.Y(counts, qQNaN()), 250.0);
    // Equal ends: a value on them sits at the bottom, others pinned beyond.
    const halvik::ChartScale::Range flat{5, 5};
    QCOMPARE(layout.Y(flat, 5), 250.0);
    QCOMPARE(layout.Y(flat, 6), 50.0 - 10 * 200.0);
    QCOMPARE(layout.Y(flat, 4), 250.0 + 10 * 200.0);

    // Bars start at zero, or at the end of the axis nearest to it.
    QCOMPARE(layout.Baseline({-5, 5}), 150.0);
    QCOMPARE(layout.Baseline({2, 10}), 250.0);
    QCOMPARE(layout.Baseline({-10, -2}), 50.0);
}

// --- gaps and what the points stand for ----------------------------------

// Pixels of column `x` within `rows` that differ between two pictures.
int ChangedInColumn(const QImage& a, const QImage& b, int x, int top, int bottom)
{
    int changed = 0;
    for (int y = top; y <= bottom; ++y)
        changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

void tst_Chart::gapMarksAreDrawn_data()
{
    QTest::addColumn<int>("type");
    for (const auto type : kTypes)
        QTest::newRow(TypeName(type)) << int(type);
}

// A mark is a dashed line on the edge between two rows, over the series, in
// every type; the rest of the front face stays as it was.
void tst_Chart::gapMarksAreDrawn()
{
    QFETCH(int, type);
    auto chart = MakeChart(Chart::Type(type));
    SetRows(*chart, RealisticCounts());
    const QImage plain = chart->Picture();
    QCOMPARE(chart->GapMarkX(20), std::nullopt);

    chart->SetGapMarks({20, 45});
    QCOMPARE(chart->GapMarks(), (QVector<int>{20, 45}));
    const std::optional<double> x20 = chart->GapMarkX(20);
    const std::optional<double> x45 = chart->GapMarkX(45);
    QVERIFY(x20 && x45);
    // On the edge of the slots: half a slot from the centres of rows 20 and 21.
    const QRect plot = chart->PlotArea();
    const double slot = (*x45 - *x20) / 25;
    const double middle = (chart->PointPosition(20).x() + chart->PointPosition(21).x()) / 2.0;
    QVERIFY2(std::abs(*x20 - middle) <= 1, qPrintable(QStringLiteral("%1, not %2").arg(*x20).arg(middle)));

    const QImage marked = chart->Picture();
    const int top = plot.top() + 2;
    const int bottom = plot.bottom() - 2;
    for (const double x : {*x20, *x45}) {
        const int changed = ChangedInColumn(plain, marked, int(x), top, bottom);
        // Dashed: much of the height, not all of it.
        QVERIFY2(changed > (bottom - top) / 4 && changed < bottom - top,
                 qPrintable(QStringLiteral("%1 of %2 pixels at x %3").arg(changed).arg(bottom - top).arg(x)));
    }
    // Midway between the marks and in the middle of a row nothing moved.
    for (const double x : {*x20 + 12 * slot, *x20 + 5.5 * slot})
        QCOMPARE(ChangedInColumn(plain, marked, int(x), top, bottom), 0);
}

void tst_Chart::gapMarksOutsideTheGridAreNotDrawn()
{
    auto chart = MakeChart();
    SetRows(*chart, RealisticCounts());
    const QImage plain = chart->Picture();
    // Before row 1 and after the last row there is no second row to part.
    chart->SetGapMarks({0, 60, -3, 99});
    for (const int row : {0, 60, -3, 99})
        QCOMPARE(chart->GapMarkX(row), std::nullopt);
    QCOMPARE(chart->Picture(), plain);
    // A chart that loses rows loses the marks beyond them.
    chart->SetGapMarks({10, 40});
    chart->SetRowCount(30);
    QVERIFY(chart->GapMarkX(10));
    QCOMPARE(chart->GapMarkX(40), std::nullopt);
}

void tst_Chart::shadedSpansAreDrawn_data()
{
    QTest::addColumn<int>("type");
    for (const auto type : kTypes)
        QTest::newRow(TypeName(type)) << int(type);
}

// A shaded run is a light red band behind the series over its rows' slots
// (on the back wall in 3-D), in every type; the other rows stay as they were.
void tst_Chart::shadedSpansAreDrawn()
{
    QFETCH(int, type);
    auto chart = MakeChart(Chart::Type(type));
    SetRows(*chart, RealisticCounts());
    const QImage plain = chart->Picture();
    QVERIFY(chart->ShadedSpans().isEmpty());

    chart->SetShadedSpans({{20, 30}});
    QCOMPARE(chart->ShadedSpans(), (QVector<halvik::ChartData::RowSpan>{{20, 30}}));
    const std::optional<QRectF> area = chart->ShadedArea({20, 30});
    QVERIFY(area);
    // From the left edge of row 20's slot to the right edge of row 30's.
    const double slot = (chart->PointPosition(50).x() - chart->PointPosition(10).x()) / 40.0;
    QVERIFY(std::abs(area->width() - 11 * slot) <= 1.5);

    const QImage shaded = chart->Picture();
    const int x = int(area->center().x());
    const int top = int(area->top()) + 2;
    const int bottom = int(area->bottom()) - 2;
    int redder = 0;
    for (int y = top; y <= bottom; ++y) {
        const QColor before = plain.pixelColor(x, y);
        const QColor after = shaded.pixelColor(x, y);
        if (before != after && after.red() - after.green() > before.red() - before.green())
            ++redder;
    }
    // Behind the series: most of the band shows, not all of it.
    QVERIFY2(redder > (bottom - top) / 3, qPrintable(QStringLiteral("%1 of %2").arg(redder).arg(bottom - top)));
    // A row outside the run is untouched.
    QCOMPARE(ChangedInColumn(plain, shaded, int(area->right() + 10 * slot), top, bottom), 0);
}

void tst_Chart::shadedSpansOffTheGrid()
{
    auto chart = MakeChart();
    SetRows(*chart, RealisticCounts());
    const QImage plain = chart->Picture();
    chart->SetShadedSpans({{-5, 0}, {61, 70}, {12, 8}});
    for (const halvik::ChartData::RowSpan span : {halvik::ChartData::RowSpan{-5, 0}, halvik::ChartData::RowSpan{61, 70}, halvik::ChartData::RowSpan{12, 8}})
        QCOMPARE(chart->ShadedArea(span), std::nullopt);
    QCOMPARE(chart->Picture(), plain);
    // A run that starts on the grid is shaded to its last row.
    QCOMPARE(chart->ShadedArea({55, 70}), chart->ShadedArea({55, 60}));
    QCOMPARE(chart->ShadedArea({-3, 2}), chart->ShadedArea({1, 2}));
}

void tst_Chart::restingMouseTellsThePoint_data()
{
    QTest::addColumn<int>("type");
    for (const auto type : kTypes)
        QTest::newRow(TypeName(type)) << int(type);
}

void tst_Chart::restingMouseTellsThePoint()
{
    QFETCH(int, type);
    auto chart = MakeChart(Chart::Type(type));
    SetRows(*chart, {"3", "5", "", "4"});
    chart->SetRowCount(4);
    chart->SetPointDescriptions({"first: 3", "second: 5"});
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    const auto rest = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, chart->mapToGlobal(at));
        QApplication::sendEvent(chart.get(), &help);
    };
    const auto point = [&](int row) { return chart->PointPosition(row); };
    QCOMPARE(chart->RowAt(point(2)), 2);

    rest(point(2));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("second: 5"));
    // A row without a text, and a place off the plot, say nothing.
    rest(point(4));
    QTRY_VERIFY(!QToolTip::isVisible());
    rest(point(1));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("first: 3"));
    rest(QPoint(2, 2));
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(chart->RowAt(QPoint(2, 2)), 0);
}

// Left and Right walk the points with a value, telling each; the frame of
// the point in hand is the screen's, never in a picture.
void tst_Chart::keyboardWalksThePoints()
{
    auto chart = MakeChart();
    chart->SetRowCount(8);
    SetRows(*chart, {"3", "", "5", "", "", "7"});
    chart->SetPointDescriptions({"one", "", "three", "", "", "six"});
    chart->setAccessibleDescription(QStringLiteral("the chart's menu"));
    chart->setFocusPolicy(Qt::StrongFocus);
    const QImage unfocused = chart->Picture();
    QSignalSpy focused(chart.get(), &Chart::PointFocused);
    chart->show();
    chart->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chart.get()));
    chart->setFocus();
    QTRY_VERIFY(chart->hasFocus());

    QCOMPARE(chart->FocusedPoint(), 1);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("one"));
    QCOMPARE(chart->accessibleDescription(), QStringLiteral("one"));
    const struct {
        Qt::Key key;
        int row;
        const char* text;
    } steps[] = {{Qt::Key_Right, 3, "three"}, {Qt::Key_Right, 6, "six"}, {Qt::Key_Right, 6, "six"},
                 {Qt::Key_Left, 3, "three"},  {Qt::Key_Left, 1, "one"},  {Qt::Key_Left, 1, "one"}};
    for (const auto& step : steps) {
        QTest::keyClick(chart.get(), step.key);
        QCOMPARE(chart->FocusedPoint(), step.row);
        QTRY_COMPARE(QToolTip::text(), QString::fromLatin1(step.text));
        QCOMPARE(chart->accessibleDescription(), QString::fromLatin1(step.text));
    }
    QCOMPARE(focused.count(), 5); // 1, 3, 6, 3, 1: a stop at an end is no move
    // A click takes the point under it; one on an empty row changes nothing.
    QTest::mouseClick(chart.get(), Qt::LeftButton, {}, chart->PointPosition(6));
    QCOMPARE(chart->FocusedPoint(), 6);
    QTest::mouseClick(chart.get(), Qt::LeftButton, {}, chart->PointPosition(5));
    QCOMPARE(chart->FocusedPoint(), 6);
    QTest::keyClick(chart.get(), Qt::Key_Left);
    QTest::keyClick(chart.get(), Qt::Key_Left);
    QCOMPARE(chart->FocusedPoint(), 1);
    QCOMPARE(chart->Picture(), unfocused);
    const QImage framed = chart->grab().toImage();

    // Texts that change under the point (a page moved) are told at once.
    chart->SetPointDescriptions({"one again"});
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("one again"));
    chart->clearFocus();
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(chart->accessibleDescription(), QStringLiteral("the chart's menu"));
    QVERIFY(chart->grab().toImage() != framed);
}

// --- notifications --------------------------------------------------------

void tst_Chart::dataChangedAfterRescale()
{
    Chart chart;
    QVector<double> seen;
    connect(&chart, &Chart::DataChanged, &chart,
            [&] { seen.append(chart.ValueMaximum(Chart::Axis::Primary)); });
    SetRows(chart, {"730"});
    SetRows(chart, {"12.5"}, 2);
    SetRows(chart, {""}, 1);
    QCOMPARE(seen, (QVector<double>{1000.0, 1000.0, 20.0}));
}

void tst_Chart::seriesInOneWrite_data()
{
    // The rows already on the chart, then a series written from a row: in
    // one write, and row by row as texts.
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QVector<double>>("series");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QStringList>("texts");
    const double empty = std::nan("");
    QVector<double> window;
    QStringList windowTexts;
    for (const QString& text : RealisticCounts()) {
        window << text.toDouble();
        windowTexts << text;
    }
    for (const auto type : kTypes) {
        QTest::addRow("%s: a full window", TypeName(type))
            << int(type) << QStringList{} << window << 1 << windowTexts;
        // Rows 2-59 were written before; the new point lands in row 60.
        QTest::addRow("%s: one new point", TypeName(type))
            << int(type) << windowTexts.mid(0, 59) << QVector<double>{44} << 60 << QStringList{"44"};
        QTest::addRow("%s: empty points and fractions", TypeName(type))
            << int(type) << windowTexts << QVector<double>{empty, 0.5, -3, empty, 1e6} << 3
            << QStringList{"", "0.5", "-3", "", "1000000"};
        QTest::addRow("%s: past the last row", TypeName(type))
            << int(type) << windowTexts << QVector<double>{7, 8, 9} << 59 << QStringList{"7", "8"};
    }
}

void tst_Chart::seriesInOneWrite()
{
    // A window that holds numbers gives the chart a series in one call. The
    // chart must then hold the rows, show the picture and move its axis as
    // if each number had been written as its text, and tell it once.
    QFETCH(int, type);
    QFETCH(QStringList, before);
    QFETCH(QVector<double>, series);
    QFETCH(int, firstRow);
    QFETCH(QStringList, texts);
    auto byRows = MakeChart(Chart::Type(type));
    auto inOne = MakeChart(Chart::Type(type));
    for (Chart* chart : {byRows.get(), inOne.get()}) {
        SetRows(*chart, before);
        chart->SetRow(5);
    }
    SetRows(*byRows, texts, firstRow);

    QSignalSpy changed(inOne.get(), &Chart::DataChanged);
    QVector<double> seenMaximum;
    connect(inOne.get(), &Chart::DataChanged, inOne.get(),
            [&] { seenMaximum.append(inOne->ValueMaximum(Chart::Axis::Primary)); });
    inOne->SetSeries(series, firstRow);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(seenMaximum, QVector<double>{byRows->ValueMaximum(Chart::Axis::Primary)});
    // The current row is the caller's, untouched.
    QCOMPARE(inOne->Row(), 5);

    for (int row = 1; row <= 60; ++row) {
        byRows->SetRow(row);
        inOne->SetRow(row);
        QCOMPARE(inOne->Data(), byRows->Data());
    }
    QCOMPARE(inOne->ValueMinimum(Chart::Axis::Primary), byRows->ValueMinimum(Chart::Axis::Primary));
    QCOMPARE(inOne->Picture(), byRows->Picture());
}

void tst_Chart::paintFinishedAfterPaint()
{
    Chart chart;
    chart.resize(520, 330);
    QSignalSpy painted(&chart, &Chart::PaintFinished);
    QImage target(chart.size(), QImage::Format_RGB32);
    chart.render(&target);
    QCOMPARE(painted.count(), 1);

    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTRY_VERIFY(painted.count() >= 2);
}

void tst_Chart::setterRepaintsOnlyOnChange_data()
{
    QTest::addColumn<int>("setter");
    QTest::newRow("chart type") << 0;
    QTest::newRow("title text") << 1;
    QTest::newRow("title font") << 2;
    QTest::newRow("axis title") << 3;
    QTest::newRow("axis title font") << 4;
    QTest::newRow("value scale") << 5;
    QTest::newRow("colour") << 6;
    QTest::newRow("backdrop fill") << 7;
    QTest::newRow("value") << 8;
}

void tst_Chart::setterRepaintsOnlyOnChange()
{
    QFETCH(int, setter);
    Chart chart;
    chart.resize(520, 330);
    const auto apply = [&chart, setter](int variant) {
        switch (setter) {
        case 0:
            chart.SetChartType(variant == 0 ? Chart::Type::Line2D : Chart::Type::Bar3D);
            break;
        case 1:
            chart.SetTitleText(variant == 0 ? QStringLiteral("Halvik") : QStringLiteral("Other"));
            break;
        case 2:
            chart.SetTitleFont(QStringLiteral("Arial Black"), variant == 0 ? 16 : 12, true);
            break;
        case 3:
            chart.SetAxisTitle(Chart::Axis::Secondary, QStringLiteral("mR/hr"), variant == 0);
            break;
        case 4:
            chart.SetAxisTitleFont(Chart::Axis::Category, QStringLiteral("Arial"), variant == 0 ? 12 : 16);
            break;
        case 5:
            chart.SetValueScale(Chart::Axis::Secondary, false, 0, variant == 0 ? 5.2 : 0.052, 10);
            break;
        case 6:
            chart.SetColor(Chart::ColorPart::Gridlines, 0, 0, variant == 0 ? 0 : 90, Chart::Axis::Secondary);
            break;
        case 7:
            chart.SetBackdropFill(variant == 0);
            break;
        case 8:
            chart.SetRow(5);
            chart.SetData(variant == 0 ? QStringLiteral("17") : QStringLiteral("18"));
            break;
        }
    };
    apply(0);
    QSignalSpy painted(&chart, &Chart::PaintFinished);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTRY_VERIFY(painted.count() >= 1);
    QTest::qWait(50);
    painted.clear();

    apply(0);
    QTest::qWait(100);
    QCOMPARE(painted.count(), 0);

    apply(1);
    QTRY_VERIFY(painted.count() >= 1);
}

void tst_Chart::rescaleOnPaintFinishedSettles()
{
    // The main window's handler: both notifications set the dose axis from
    // the count axis, mostly to the numbers it already has.
    Chart chart;
    chart.resize(520, 330);
    int paints = 0;
    const auto rescale = [&chart] {
        const double dose = 0.052 * chart.ValueMaximum(Chart::Axis::Primary);
        chart.SetValueScale(Chart::Axis::Secondary, false, 0, dose, 10);
    };
    connect(&chart, &Chart::PaintFinished, &chart, [&] {
        ++paints;
        rescale();
    });
    connect(&chart, &Chart::DataChanged, &chart, rescale);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));

    SetRows(chart, RealisticCounts());
    QTest::qWait(200);
    const int settled = paints;
    QVERIFY(settled >= 1);
    QTest::qWait(300);
    QCOMPARE(paints, settled);
    QCOMPARE(chart.ValueMaximum(Chart::Axis::Secondary), 0.052 * 50);
}

QTEST_MAIN(tst_Chart)
#include "tst_chart.moc"
