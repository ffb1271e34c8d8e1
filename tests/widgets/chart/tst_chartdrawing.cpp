#include "widgets/chart/Chart.h"

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>

using halvik::Chart;

namespace {

constexpr std::array kTypes{Chart::Type::Line2D, Chart::Type::Bar2D, Chart::Type::Line3D, Chart::Type::Bar3D};

const char* TypeName(Chart::Type type)
{
    switch (type) {
    case Chart::Type::Line2D:
        return "line";
    case Chart::Type::Bar2D:
        return "bar";
    case Chart::Type::Line3D:
        return "3dline";
    case Chart::Type::Bar3D:
        return "3dbar";
    }
    return "?";
}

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
    image.fill(Qt::white);
    chart.render(&image);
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

QTEST_MAIN(tst_ChartDrawing)
#include "tst_chartdrawing.moc"
