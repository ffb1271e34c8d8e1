#include "shell/Artwork.h"

#include <QImage>
#include <QTest>

using namespace halvik;

class tst_artwork : public QObject {
    Q_OBJECT

private slots:
    void logoIsSharpAtEachScale_data();
    void logoIsSharpAtEachScale();
};

void tst_artwork::logoIsSharpAtEachScale_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("150 %") << 1.5;
    QTest::newRow("200 %") << 2.0;
}

void tst_artwork::logoIsSharpAtEachScale()
{
    QFETCH(qreal, ratio);
    const QPixmap logo = Logo(128, ratio);
    QCOMPARE(logo.deviceIndependentSize(), QSizeF(128, 128));
    QCOMPARE(logo.width(), qRound(128 * ratio));
    const QImage image = logo.toImage();
    // Drawn at the device resolution, not enlarged: a round badge whose
    // corners are clear and whose rim is a crisp edge a pixel or two wide.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    const int y = image.height() / 2;
    int partial = 0;
    for (int x = 0; x < image.width() / 4; ++x) {
        const int alpha = qAlpha(image.pixel(x, y));
        partial += (alpha > 0 && alpha < 255) ? 1 : 0;
    }
    QVERIFY2(partial <= 2, qPrintable(QString::number(partial)));

    QVERIFY(AppIcon().availableSizes().contains(QSize(48, 48)));
}

QTEST_MAIN(tst_artwork)
#include "tst_artwork.moc"
