#include "platform/FileDialogFilter.h"
#include "widgets/HoverButton.h"
#include "widgets/LedPixmap.h"

#include <QSignalSpy>
#include <QTest>

using namespace halvik;

class tst_Widgets : public QObject {
    Q_OBJECT

private slots:
    void fileDialogFilter_data()
    {
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("filter");
        QTest::newRow("plots") << "Geiger Counter Plots (*.Rdx)|*.Rdx|All Files (*.*)|*.*"
                               << "Geiger Counter Plots (*.Rdx);;All Files (*.*)";
        QTest::newRow("patterns not shown") << "Plots|*.Rdx" << "Plots (*.Rdx)";
        QTest::newRow("several patterns") << "Pictures|*.bmp;*.png" << "Pictures (*.bmp *.png)";
        QTest::newRow("empty") << "" << "";
    }
    void fileDialogFilter()
    {
        QFETCH(QString, pairs);
        QFETCH(QString, filter);
        QCOMPARE(FileDialogFilter(pairs), filter);
    }

    void hoverButtonKeepsItsCaptionsAndPressesFromTheKeyboard()
    {
        HoverButton button(QStringLiteral("Start"));
        button.SetFaceColors(QColor(173, 173, 173), QColor(138, 145, 166));
        QCOMPARE(button.text(), QStringLiteral("Start"));
        button.SetCaption(QStringLiteral("Stop"));
        QCOMPARE(button.Caption(), QStringLiteral("Stop"));
        QCOMPARE(button.PressedCaption(), QStringLiteral("Stop"));
        QCOMPARE(button.HoverCaption(), QStringLiteral("Stop"));
        QSignalSpy pressed(&button, &HoverButton::Pressed);
        button.show();
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return);
        QTRY_COMPARE(pressed.count(), 2);
    }

    void hoverFaceUnderTheMouse()
    {
        HoverButton button(QStringLiteral("Clear"));
        button.SetFaceColors(QColor(173, 173, 173), QColor(138, 145, 166));
        button.resize(80, 28);
        const QImage plain = button.grab().toImage();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(button.IsHovered());
        const QImage hovered = button.grab().toImage();
        QCOMPARE(hovered.pixelColor(6, 14), QColor(138, 145, 166));
        QCOMPARE(plain.pixelColor(6, 14), QColor(173, 173, 173));
    }

    void ledsAreDistinct()
    {
        const QImage off = LedPixmap(LedColor::Off, 24).toImage();
        const QImage blue = LedPixmap(LedColor::Blue, 24).toImage();
        const QImage green = LedPixmap(LedColor::Green, 24).toImage();
        QVERIFY(off != blue && blue != green && off != green);
        const QColor centre = green.pixelColor(14, 14);
        QVERIFY(centre.green() > centre.red() && centre.green() > centre.blue());
    }
};

QTEST_MAIN(tst_Widgets)
#include "tst_widgets.moc"
