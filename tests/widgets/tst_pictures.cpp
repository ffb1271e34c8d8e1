#include "widgets/BrushedMetal.h"
#include "widgets/LedPixmap.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace halvik;

namespace {

double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QRgb rgb)
{
    return 0.2126 * Linear(qRed(rgb)) + 0.7152 * Linear(qGreen(rgb)) + 0.0722 * Linear(qBlue(rgb));
}

double Contrast(double lighter, double darker)
{
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace

// The pictures the window kit draws: the metal behind every window and panel,
// and the indicator lamps.
class tst_pictures : public QObject {
    Q_OBJECT

private slots:
    void metalKeepsTextReadable_data();
    void metalKeepsTextReadable();
    void lampsAreDrawnForTheScreen();
};

void tst_pictures::metalKeepsTextReadable_data()
{
    QTest::addColumn<QPixmap>("metal");
    QTest::addColumn<bool>("blueish");
    QTest::newRow("window") << WindowBackground() << false;
    QTest::newRow("panel") << PanelBackground() << true;
}

// Text is drawn in black or near-black anywhere on the metal, so even its
// darker streaks (all but the darkest half per cent of it) must keep a
// contrast of 7:1, and the brushing must stay a texture, not a pattern that
// competes with the text.
void tst_pictures::metalKeepsTextReadable()
{
    QFETCH(QPixmap, metal);
    QFETCH(bool, blueish);
    const QImage image = metal.toImage();
    QVERIFY(image.width() >= 800 && image.height() >= 500);

    std::vector<double> luminance;
    luminance.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    double red = 0;
    double blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            luminance.push_back(Luminance(rgb));
            red += qRed(rgb);
            blue += qBlue(rgb);
        }
    }
    std::sort(luminance.begin(), luminance.end());
    const double darkest = luminance[luminance.size() / 200];
    const double lightest = luminance[luminance.size() - 1 - luminance.size() / 200];
    const QRgb ink = qRgb(24, 30, 40);
    QVERIFY2(Contrast(darkest, Luminance(ink)) >= 7.0, qPrintable(QString::number(Contrast(darkest, Luminance(ink)))));
    QVERIFY2(Contrast(lightest, darkest) < 1.6, "the brushing is too strong");

    const double pixels = double(luminance.size());
    if (blueish)
        QVERIFY(blue / pixels > red / pixels + 15);
    else
        QVERIFY(std::abs(blue / pixels - red / pixels) < 12);
}

// The application runs at 200 % (see main): a lamp is drawn with twice the
// pixels, not enlarged from a 100 % picture.
void tst_pictures::lampsAreDrawnForTheScreen()
{
    QCOMPARE(qGuiApp->devicePixelRatio(), 2.0);
    for (const LedColor color : {LedColor::Off, LedColor::Blue, LedColor::Green, LedColor::Red}) {
        const QPixmap lamp = LedPixmap(color, 24);
        QCOMPARE(lamp.deviceIndependentSize(), QSizeF(24, 24));
        QCOMPARE(lamp.width(), 48);
        // The centre carries the lamp's colour, the corners nothing.
        const QImage image = lamp.toImage();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        const QColor centre = image.pixelColor(24, 24);
        const QColor base = LedBaseColor(color);
        QVERIFY(std::abs(centre.hueF() - base.hueF()) < 0.05 || color == LedColor::Off);
    }
}

int main(int argc, char* argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    tst_pictures test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pictures.moc"
