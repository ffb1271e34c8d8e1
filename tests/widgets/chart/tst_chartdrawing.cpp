#include "widgets/chart/Chart.h"
#include "widgets/chart/ChartPainter.h"

#include "support/ChartRows.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>

using halvik::Chart;

namespace {

constexpr const auto& kTypes = halvik::testing::kChartTypes;
constexpr auto& TypeName = halvik::testing::ChartTypeName;

// The rows of the pictures the chart is held to.
enum class Rows {
    Counts,      // a full minute of a quiet background with one burst
    Gaps,        // empty rows, lone points, zeros on the bottom edge
    BeyondScale, // a fixed count axis that the values overrun at both ends
};

const char* RowsName(Rows rows)
{
    switch (rows) {
    case Rows::Counts:
        return "counts";
    case Rows::Gaps:
        return "gaps";
    case Rows::BeyondScale:
        return "beyond";
    }
    return "?";
}

QStringList Values(Rows rows)
{
    QStringList values;
    switch (rows) {
    case Rows::Counts:
        for (int i = 0; i < 60; ++i)
            values << QString::number(14 + (i * 7919) % 13 + (i % 17 == 5 ? 21 : 0));
        break;
    case Rows::Gaps:
        for (int i = 0; i < 60; ++i) {
            const bool empty = (i >= 10 && i < 14) || i == 20 || i == 22 || (i >= 40 && i < 45);
            values << (empty ? QString() : QString::number(i % 9 == 0 ? 0 : 3 + (i * 37) % 11));
        }
        break;
    case Rows::BeyondScale:
        for (int i = 0; i < 60; ++i)
            values << QString::number(i % 7 == 3 ? 45 : (i % 11 == 4 ? -6 : 5 + (i * 13) % 20));
        break;
    }
    return values;
}

// The main window's chart: its size, titles and scales, with the given rows.
std::unique_ptr<Chart> MakeChart(Chart::Type type, Rows rows)
{
    auto chart = std::make_unique<Chart>();
    chart->resize(497, 316);
    chart->SetChartType(type);
    chart->SetAxisTitle(Chart::Axis::Primary, QStringLiteral("Counts Per Second"), true);
    chart->SetAxisTitle(Chart::Axis::Secondary, QStringLiteral("mR/hr"), true);
    chart->SetAxisTitle(Chart::Axis::Category, QStringLiteral("TIME"), true);
    chart->SetTitleText(QStringLiteral("Halvik - Radiation Monitor"));
    chart->SetTitleFont(QStringLiteral("Arial Black"), 16);
    const QStringList values = Values(rows);
    for (int i = 0; i < values.size(); ++i) {
        chart->SetRow(i + 1);
        chart->SetData(values[i]);
    }
    if (rows == Rows::BeyondScale)
        chart->SetValueScale(Chart::Axis::Primary, false, 0, 30);
    chart->SetValueScale(Chart::Axis::Secondary, false, 0, 0.0057 * chart->ValueMaximum(Chart::Axis::Primary));
    return chart;
}

// The chart as the screen shows it: through its paint event, at `ratio`
// device pixels per pixel.
QImage Screen(Chart& chart, qreal ratio)
{
    QImage image(chart.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // White under an unfilled backdrop, as in Picture().
    image.fill(Qt::white);
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_RGB32);
}

struct Difference {
    int largest = 0; // the largest difference of one channel
    int visible = 0; // pixels whose largest channel differs by more than kFaint
    static constexpr int kFaint = 16;
};

Difference Compare(const QImage& actual, const QImage& expected)
{
    Difference difference;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int d = std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                                    std::abs(qBlue(a[x]) - qBlue(e[x]))});
            difference.largest = std::max(difference.largest, d);
            difference.visible += d > Difference::kFaint ? 1 : 0;
        }
    }
    return difference;
}

// What may happen to a chart between two paints, and whether its backdrop
// must be drawn again for it.
struct Change {
    const char* name;
    bool redraws;
    void (*apply)(Chart& chart);
};

void Set(Chart& chart, int row, const QString& text)
{
    chart.SetRow(row);
    chart.SetData(text);
}

// On the chart of MakeChart(Line2D, Counts): values 14 to 45 (row 6) on a
// count axis up to 50, the dose axis fixed.
const std::array kChanges{
    Change{"nothing", false, [](Chart&) {}},
    Change{"point within the scale", false, [](Chart& c) { Set(c, 30, QStringLiteral("44")); }},
    Change{"same text again", false, [](Chart& c) { Set(c, 6, QStringLiteral("45")); }},
    Change{"empty point", false, [](Chart& c) { Set(c, 30, QString()); }},
    Change{"scroll of all rows", false,
           [](Chart& c) {
               const QStringList values = Values(Rows::Counts);
               for (int row = 1; row <= 60; ++row)
                   Set(c, row, values[row % 60]);
           }},
    Change{"point beyond the scale", true, [](Chart& c) { Set(c, 30, QStringLiteral("51")); }},
    Change{"largest points overwritten", true,
           [](Chart& c) {
               // The axis comes down to 25 once nothing above it is left.
               for (int row = 1; row <= 60; ++row) {
                   c.SetRow(row);
                   if (c.Data().toInt() > 25)
                       c.SetData(QStringLiteral("20"));
               }
           }},
    Change{"point below zero", true, [](Chart& c) { Set(c, 30, QStringLiteral("-1")); }},
    Change{"all points emptied", true,
           [](Chart& c) {
               for (int row = 1; row <= 60; ++row)
                   Set(c, row, QString());
           }},
    Change{"series colour", false, [](Chart& c) { c.SetColor(Chart::ColorPart::Series, 200, 30, 30); }},
    Change{"backdrop colour", true, [](Chart& c) { c.SetColor(Chart::ColorPart::Backdrop, 250, 200, 40); }},
    Change{"grid colour", true,
           [](Chart& c) { c.SetColor(Chart::ColorPart::Gridlines, 0, 0, 200, Chart::Axis::Category); }},
    Change{"axis line colour", true,
           [](Chart& c) { c.SetColor(Chart::ColorPart::AxisLine, 0, 150, 0, Chart::Axis::Secondary); }},
    Change{"same colour again", false,
           [](Chart& c) {
               const QColor backdrop = c.Color(Chart::ColorPart::Backdrop);
               c.SetColor(Chart::ColorPart::Backdrop, backdrop.red(), backdrop.green(), backdrop.blue());
           }},
    Change{"backdrop fill off", true, [](Chart& c) { c.SetBackdropFill(false); }},
    Change{"chart type", true, [](Chart& c) { c.SetChartType(Chart::Type::Bar2D); }},
    Change{"title", true, [](Chart& c) { c.SetTitleText(QStringLiteral("Cellar")); }},
    Change{"title font", true, [](Chart& c) { c.SetTitleFont(QStringLiteral("Arial Black"), 12); }},
    Change{"axis title", true,
           [](Chart& c) { c.SetAxisTitle(Chart::Axis::Primary, QStringLiteral("Counts Per Minute"), true); }},
    Change{"axis title hidden", true,
           [](Chart& c) { c.SetAxisTitle(Chart::Axis::Category, QStringLiteral("TIME"), false); }},
    Change{"axis title font", true,
           [](Chart& c) { c.SetAxisTitleFont(Chart::Axis::Secondary, QStringLiteral("Arial"), 14); }},
    Change{"label font", true, [](Chart& c) { c.setFont(QFont(QStringLiteral("Arial"), 12)); }},
    Change{"dose scale", true, [](Chart& c) { c.SetValueScale(Chart::Axis::Secondary, false, 0, 0.5); }},
    Change{"same dose scale again", false,
           [](Chart& c) {
               c.SetValueScale(Chart::Axis::Secondary, false, 0, c.ValueMaximum(Chart::Axis::Secondary));
           }},
    Change{"fixed count scale", true, [](Chart& c) { c.SetValueScale(Chart::Axis::Primary, false, 0, 60); }},
    Change{"fixed count scale of the automatic range", false,
           [](Chart& c) { c.SetValueScale(Chart::Axis::Primary, false, 0, 50); }},
    Change{"count scale divisions", true, [](Chart& c) { c.SetValueScale(Chart::Axis::Primary, true, 0, 1, 5); }},
    Change{"row count", true, [](Chart& c) { c.SetRowCount(30); }},
    Change{"resize", true, [](Chart& c) { c.resize(600, 330); }},
};

QString FixturePath(const QString& name)
{
    return QDir(qEnvironmentVariable("HALVIK_FIXTURES")).filePath(QStringLiteral("chart/") + name);
}

} // namespace

// How the chart looks, held against pictures of it kept in fixtures/chart.
// HALVIK_WRITE_CHART_PICTURES=1 draws those pictures afresh instead (only
// ever on purpose, after looking at the new ones).
class tst_ChartDrawing : public QObject {
    Q_OBJECT

private slots:
    void looksAsKept_data();
    void looksAsKept();

    void backdropDrawnWhenItChanges_data();
    void backdropDrawnWhenItChanges();
    void valueLabelsDrawnOverThePlate_data();
    void valueLabelsDrawnOverThePlate();
    void backdropFollowsThePixelRatio();
    void scaledRenderIsDrawnSharp();
    void fractionalPlacesAsDrawn_data();
    void fractionalPlacesAsDrawn();

    void barsCopiedAsDrawn_data();
    void barsCopiedAsDrawn();
    void markersCopiedAsDrawn_data();
    void markersCopiedAsDrawn();
    void axisLinesFilledAsDrawn_data();
    void axisLinesFilledAsDrawn();
};

void tst_ChartDrawing::looksAsKept_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qreal>("ratio");
    for (const auto type : kTypes)
        for (const auto rows : {Rows::Counts, Rows::Gaps, Rows::BeyondScale})
            for (const qreal ratio : {1.0, 2.0})
                QTest::addRow("%s-%s-%gx", TypeName(type), RowsName(rows), ratio) << int(type) << int(rows) << ratio;
}

void tst_ChartDrawing::looksAsKept()
{
    QFETCH(int, type);
    QFETCH(int, rows);
    QFETCH(qreal, ratio);
    auto chart = MakeChart(Chart::Type(type), Rows(rows));
    const QImage actual = Screen(*chart, ratio);
    const QString name = QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png");
    const QString labelFont = QFontInfo(chart->font()).family();
    const QString titleFont = QFontInfo(chart->TitleFont()).family();

    if (qEnvironmentVariableIntValue("HALVIK_WRITE_CHART_PICTURES") == 1) {
        QImage kept = actual;
        kept.setText(QStringLiteral("LabelFont"), labelFont);
        kept.setText(QStringLiteral("TitleFont"), titleFont);
        QDir().mkpath(QFileInfo(FixturePath(name)).path());
        QVERIFY(kept.save(FixturePath(name)));
        return;
    }

    const QImage expected(FixturePath(name));
    QVERIFY2(!expected.isNull(), qPrintable(FixturePath(name)));
    // Another machine's faces move every label and with them the plot.
    if (expected.text(QStringLiteral("LabelFont")) != labelFont
        || expected.text(QStringLiteral("TitleFont")) != titleFont)
        QSKIP(qPrintable(QStringLiteral("the pictures were drawn with %1 and %2, this machine has %3 and %4")
                             .arg(expected.text(QStringLiteral("LabelFont")), expected.text(QStringLiteral("TitleFont")),
                                  labelFont, titleFont)));
    QCOMPARE(actual.size(), expected.size());

    // Antialiased edges may come out a shade apart where strokes meet; a
    // missing, moved or recoloured stroke, bar or label differs by far more
    // and on far more pixels.
    const Difference difference = Compare(actual, expected.convertToFormat(QImage::Format_RGB32));
    const int visibleAllowed = int(actual.width() * actual.height() / 500); // 0.2 %
    if (difference.largest > 64 || difference.visible > visibleAllowed) {
        const QString saved = QDir::temp().filePath(QStringLiteral("actual-") + name);
        actual.save(saved);
        QFAIL(qPrintable(QStringLiteral("largest difference %1, %2 pixels visibly apart (of %3 allowed); drawn: %4")
                             .arg(difference.largest)
                             .arg(difference.visible)
                             .arg(visibleAllowed)
                             .arg(saved)));
    }
}

// --- the backdrop picture ---------------------------------------------------

void tst_ChartDrawing::backdropDrawnWhenItChanges_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("redraws");
    for (std::size_t i = 0; i < kChanges.size(); ++i)
        QTest::newRow(kChanges[i].name) << int(i) << kChanges[i].redraws;
}

void tst_ChartDrawing::backdropDrawnWhenItChanges()
{
    QFETCH(int, change);
    QFETCH(bool, redraws);
    auto chart = MakeChart(Chart::Type::Line2D, Rows::Counts);
    QCOMPARE(chart->ValueMaximum(Chart::Axis::Primary), 50.0);
    QSignalSpy painted(chart.get(), &Chart::PaintFinished);
    Screen(*chart, 1.0);
    QCOMPARE(chart->BackdropDraws(), 1);

    kChanges[std::size_t(change)].apply(*chart);
    const QImage screen = Screen(*chart, 1.0);
    QCOMPARE(chart->BackdropDraws(), redraws ? 2 : 1);
    // Kept or drawn again, the screen shows the chart as it is now: the
    // same picture as one drawn whole. Unfilled, the backdrop is kept with
    // its transparency, and its edges may blend a step apart.
    const Difference difference = Compare(screen, chart->Picture());
    QVERIFY2(difference.largest <= (chart->BackdropFill() ? 0 : 1), qPrintable(QString::number(difference.largest)));
    // One picture is enough until the next change.
    Screen(*chart, 1.0);
    QCOMPARE(chart->BackdropDraws(), redraws ? 2 : 1);
    // Every paint is reported, whether it drew the backdrop or not.
    QCOMPARE(painted.count(), 3);
}

void tst_ChartDrawing::valueLabelsDrawnOverThePlate_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("axis");
    QTest::addColumn<double>("maximum");
    for (const auto type : kTypes)
        for (const qreal ratio : {1.0, 2.0}) {
            // Counts up to 60 rather than 50, doses up to 0.342 rather than
            // 0.285: labels as wide as before, at the same heights.
            QTest::addRow("%s-%gx count axis", TypeName(type), ratio)
                << int(type) << ratio << int(Chart::Axis::Primary) << 60.0;
            QTest::addRow("%s-%gx dose axis", TypeName(type), ratio)
                << int(type) << ratio << int(Chart::Axis::Secondary) << 0.342;
        }
}

void tst_ChartDrawing::valueLabelsDrawnOverThePlate()
{
    // A value axis that takes new numbers at the same heights has only its
    // labels drawn again, over the kept rest of the backdrop. The screen
    // must show what a chart given that scale from the start shows.
    QFETCH(int, type);
    QFETCH(qreal, ratio);
    QFETCH(int, axis);
    QFETCH(double, maximum);
    const QFontMetricsF labels(QApplication::font());
    for (const char digit : QByteArray("123456789"))
        if (labels.horizontalAdvance(QLatin1Char(digit)) != labels.horizontalAdvance(QLatin1Char('0')))
            QSKIP("the label font's digits differ in width, so the new labels move the plot");
    const auto rescale = [&](Chart& chart) { chart.SetValueScale(Chart::Axis(axis), false, 0, maximum); };
    auto chart = MakeChart(Chart::Type(type), Rows::Counts);
    const bool wasAutomatic = chart->ValueScaleAutomatic(Chart::Axis(axis));
    const double wasMaximum = chart->ValueMaximum(Chart::Axis(axis));
    Screen(*chart, ratio);
    rescale(*chart);
    const QImage screen = Screen(*chart, ratio);
    QCOMPARE(chart->BackdropDraws(), 2);
    QCOMPARE(chart->PlateDraws(), 1);

    auto fresh = MakeChart(Chart::Type(type), Rows::Counts);
    rescale(*fresh);
    QCOMPARE(Compare(screen, Screen(*fresh, ratio)).largest, 0);

    // Back to the first scale: the labels again, not the plate.
    chart->SetValueScale(Chart::Axis(axis), wasAutomatic, 0, wasAutomatic ? 1.0 : wasMaximum);
    const QImage back = Screen(*chart, ratio);
    QCOMPARE(chart->PlateDraws(), 1);
    QCOMPARE(Compare(back, Screen(*MakeChart(Chart::Type(type), Rows::Counts), ratio)).largest, 0);
}

void tst_ChartDrawing::backdropFollowsThePixelRatio()
{
    // A window moved to a screen of another pixel ratio: the backdrop is
    // drawn for it, not stretched.
    auto chart = MakeChart(Chart::Type::Bar3D, Rows::Counts);
    const QImage single = Screen(*chart, 1.0);
    QCOMPARE(chart->BackdropDraws(), 1);
    const QImage twice = Screen(*chart, 2.0);
    QCOMPARE(chart->BackdropDraws(), 2);
    Screen(*chart, 2.0);
    QCOMPARE(chart->BackdropDraws(), 2);
    QCOMPARE(twice.size(), single.size() * 2);

    // The same chart made at 2x from the start.
    auto fresh = MakeChart(Chart::Type::Bar3D, Rows::Counts);
    QCOMPARE(Compare(twice, Screen(*fresh, 2.0)).largest, 0);
    QCOMPARE(Compare(Screen(*chart, 1.0), single).largest, 0);
}

void tst_ChartDrawing::scaledRenderIsDrawnSharp()
{
    // Through a painter that scales, the chart is drawn at the scale, not
    // its picture magnified: the same as at a pixel ratio of 2.
    auto chart = MakeChart(Chart::Type::Line2D, Rows::Counts);
    const QImage ratioTwo = Screen(*chart, 2.0);
    QImage scaled(chart->size() * 2, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::white);
    {
        QPainter painter(&scaled);
        painter.scale(2.0, 2.0);
        chart->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QCOMPARE(Compare(scaled.convertToFormat(QImage::Format_RGB32), ratioTwo).largest, 0);
}

void tst_ChartDrawing::fractionalPlacesAsDrawn_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPointF>("offset"); // device pixels
    for (const auto type : {Chart::Type::Line2D, Chart::Type::Bar2D}) {
        QTest::addRow("%s at 125 %%", TypeName(type)) << int(type) << 1.25 << QPointF(0, 0);
        QTest::addRow("%s at 150 %%, between pixels", TypeName(type)) << int(type) << 1.5 << QPointF(0.5, 0.75);
        QTest::addRow("%s at 100 %%, between pixels", TypeName(type)) << int(type) << 1.0 << QPointF(0.25, 0.5);
    }
}

void tst_ChartDrawing::fractionalPlacesAsDrawn()
{
    // At 125 % or 150 % a chart may start between two device pixels. Its
    // kept backdrop must sit where a drawing of the whole chart would put
    // it, under the series drawn there: held against a painter that shears
    // by far less than a pixel, which gets the chart drawn whole.
    QFETCH(int, type);
    QFETCH(qreal, ratio);
    QFETCH(QPointF, offset);
    auto chart = MakeChart(Chart::Type(type), Rows::Counts);
    const auto render = [&](qreal shear) {
        QImage image(chart->size() * ratio + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(QTransform(1, shear, 0, 1, offset.x() / ratio, offset.y() / ratio));
        chart->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage kept = render(0.0);
    QCOMPARE(chart->BackdropDraws(), 1);
    const QImage drawn = render(1e-9);
    QCOMPARE(chart->BackdropDraws(), 1);
    // The outermost device pixels, which the chart covers only in part, aside.
    const QRect inside = kept.rect().adjusted(2, 2, -4, -4);
    const Difference difference = Compare(kept.copy(inside), drawn.copy(inside));
    QVERIFY2(difference.largest <= 1, qPrintable(QString::number(difference.largest)));
}

// --- the 3-D bars ---------------------------------------------------------

void tst_ChartDrawing::barsCopiedAsDrawn_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    for (const QSize size : {QSize(497, 316), QSize(260, 170), QSize(1200, 700)})
        for (const qreal ratio : {1.0, 2.0})
            QTest::addRow("%dx%d at %gx", size.width(), size.height(), ratio) << size << ratio;
}

void tst_ChartDrawing::barsCopiedAsDrawn()
{
    // The 3-D bars' lit faces are copied from a picture while every value is
    // on the axis, and drawn as polygons when one overruns it. The same bars
    // either way, shortest to tallest, whatever the box's depth: a chart
    // with one more bar beyond the axis in row 60 must show rows 1 to 56 as
    // the chart without it (the bottom rim aside, which the box's outline
    // clips a shade differently).
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    const auto make = [&size](bool overrun) {
        auto chart = std::make_unique<Chart>();
        chart->resize(size);
        chart->SetChartType(Chart::Type::Bar3D);
        chart->SetValueScale(Chart::Axis::Primary, false, 0, 50);
        const std::array heights{0, 1, 2, 3, 4, 5, 10, 25, 40, 49};
        for (int row = 1; row <= 59; ++row)
            Set(*chart, row, QString::number(heights[std::size_t(row % 10)] + (row > 30 ? 0.5 : 0.0)));
        if (overrun)
            Set(*chart, 60, QStringLiteral("80"));
        return chart;
    };
    auto copied = make(false);
    auto drawn = make(true);
    const QImage a = Screen(*copied, ratio);
    const QImage b = Screen(*drawn, ratio);
    const QRect plot = copied->PlotArea();
    const QRect compared(QPoint(0, 0), QPoint(int((plot.left() + plot.width() * 56 / 60) * ratio),
                                               int((plot.bottom() - 1) * ratio)));
    const Difference difference = Compare(a.copy(compared), b.copy(compared));
    // Copies blend a premultiplied picture: a step of rounding at the edges.
    QVERIFY2(difference.largest <= 2, qPrintable(QString::number(difference.largest)));
}

// --- the 2-D line's markers ----------------------------------------------

void tst_ChartDrawing::markersCopiedAsDrawn_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<qreal>("ratio");
    for (const auto rows : {Rows::Counts, Rows::Gaps, Rows::BeyondScale})
        for (const qreal ratio : {1.0, 2.0})
            QTest::addRow("%s at %gx", RowsName(rows), ratio) << int(rows) << ratio;
}

void tst_ChartDrawing::markersCopiedAsDrawn()
{
    // On whole device pixels the markers are copied from pictures of them;
    // a hair off whole pixels they are drawn. The same chart either way, on
    // every pixel, and again once the pictures are all made.
    QFETCH(int, rows);
    QFETCH(qreal, ratio);
    auto chart = MakeChart(Chart::Type::Line2D, Rows(rows));
    const auto render = [&](double offset) {
        QImage image(chart->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(offset, offset);
        chart->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage drawn = render(1e-12);
    QCOMPARE(Compare(render(0.0), drawn).largest, 0);
    QCOMPARE(Compare(render(0.0), drawn).largest, 0);
}

// --- the axis lines ---------------------------------------------------------

void tst_ChartDrawing::axisLinesFilledAsDrawn_data()
{
    QTest::addColumn<QList<QLineF>>("lines");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<qreal>("ratio");

    // The lines of a count axis, a dose axis and a category axis as the
    // chart places them: on whole and half pixels, ends anywhere, drawn
    // either way round, and a tick mark that crosses the axis line.
    const QList<QLineF> axes{{20.0, 10.0, 20.0, 90.0},    {15.0, 30.5, 20.0, 30.5},  {15.0, 89.5, 20.0, 89.5},
                             {70.0, 12.25, 70.0, 88.75},  {70.0, 40.5, 75.0, 40.5},  {20.25, 90.5, 69.75, 90.5},
                             {33.3, 90.5, 33.3, 95.5},    {47.0, 95.5, 47.0, 90.5},  {64.999, 90.5, 65.001, 90.5},
                             {18.0, 50.5, 23.0, 50.5},    {60.01, 5.99, 60.01, 9.01}, {5.7, 3.2, 9.3, 3.2}};
    // Where the pixels cannot be told from the ends alone, and lines that
    // are not along a row or a column.
    const QList<QLineF> others{{30.0, 20.5, 30.4, 20.5}, {40.5, 20.0, 40.5, 20.0}, {10.0, 10.0, 50.0, 30.0},
                               {50.5, 60.5, 50.5, 60.9}, {12.0, 70.5, 62.0, 70.5}};
    const QColor grey(128, 128, 128);
    const QColor seeThrough(0, 0, 200, 110);
    QTest::newRow("axes") << axes << grey << QPointF() << 1.0;
    QTest::newRow("axes, black") << axes << QColor(Qt::black) << QPointF() << 1.0;
    QTest::newRow("axes moved by whole pixels") << axes << grey << QPointF(3.0, -2.0) << 1.0;
    QTest::newRow("axes moved by half a pixel") << axes << grey << QPointF(0.5, 0.5) << 1.0;
    QTest::newRow("axes moved by a hair") << axes << grey << QPointF(1e-12, 1e-12) << 1.0;
    QTest::newRow("axes at twice the pixels") << axes << grey << QPointF() << 2.0;
    QTest::newRow("axes in a see-through colour") << axes << seeThrough << QPointF() << 1.0;
    QTest::newRow("others") << others << grey << QPointF() << 1.0;
    QTest::newRow("others, see-through") << others << seeThrough << QPointF() << 1.0;
}

void tst_ChartDrawing::axisLinesFilledAsDrawn()
{
    // The axis lines are filled as rectangles where the pixels are known:
    // the same pixels as the lines drawn, over a background of many colours
    // (a colour that blends would show a pixel laid on twice).
    QFETCH(QList<QLineF>, lines);
    QFETCH(QColor, color);
    QFETCH(QPointF, offset);
    QFETCH(qreal, ratio);
    const auto render = [&](bool asLines) {
        QImage image(QSize(100, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor::fromHsv((x * 7 + y * 13) % 360, 200, 120 + (x + y) % 120));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(offset);
        painter.setPen(QPen(color, 1.0));
        if (asLines)
            painter.drawLines(lines.constData(), int(lines.size()));
        else
            halvik::DrawAxisLines(painter, lines.constData(), int(lines.size()));
        painter.end();
        return image;
    };
    QCOMPARE(Compare(render(false), render(true)).largest, 0);
}

QTEST_MAIN(tst_ChartDrawing)
#include "tst_chartdrawing.moc"
