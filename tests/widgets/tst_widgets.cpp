/*
 * Checks small widget pieces one at a time. FileDialogFilter should turn "|"-separated description
 * and pattern pairs into a ";;"-joined Qt filter, and LED pixmaps of different colours must
 * differ. HoverButton is checked for its captions, keyboard presses, hover face, focus ring and
 * Alt shortcut. The button tests drive it with synthetic enter and key events and read pixels back
 * from grab(), so they depend on where the button paints its face and ring.
 */
#include "platform/FileDialogFilter.h"
#include "widgets/HoverButton.h"
#include "widgets/LedPixmap.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace halvik;

namespace {

// Contrast ratio of two colours, as accessibility guidelines measure it:
// 1 for equal colours, 21 for black on white.
double Contrast(QColor a, QColor b)
{
    // Each channel in 0..1 is linearised and then weighted by its share of perceived brightness.
    // For example, a channel of 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214, so a mid grey
    // against black gives (0.214 + 0.05) / 0.05 ≈ 5.3.
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance always goes on top, so the order of the two arguments does not change
    // the result.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class tst_Widgets : public QObject {
    Q_OBJECT

private slots:
    void fileDialogFilter_data()
    {
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("filter");
        // The rows fix the mapping. A description that already shows its pattern is kept as it is,
        // and one that does not gets " (pattern)" appended. A ";" between patterns becomes a
        // space, pairs are joined by ";;", and empty input gives an empty filter.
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
        // One SetCaption call must set the plain, pressed and hover captions alike.
        button.SetCaption(QStringLiteral("Stop"));
        QCOMPARE(button.Caption(), QStringLiteral("Stop"));
        QCOMPARE(button.PressedCaption(), QStringLiteral("Stop"));
        QCOMPARE(button.HoverCaption(), QStringLiteral("Stop"));
        QSignalSpy pressed(&button, &HoverButton::Pressed);
        button.show();
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return);
        // Space and Return must each fire Pressed once; QTRY_COMPARE keeps processing events until
        // the count reaches 2 or times out.
        QTRY_COMPARE(pressed.count(), 2);
    }

    void hoverFaceUnderTheMouse()
    {
        HoverButton button(QStringLiteral("Clear"));
        button.SetFaceColors(QColor(173, 173, 173), QColor(138, 145, 166));
        button.resize(80, 28);
        const QImage plain = button.grab().toImage();
        // The same point is given as local, scene and global position; sending the event directly
        // marks the button hovered without moving the real mouse.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(button.IsHovered());
        const QImage hovered = button.grab().toImage();
        // (6, 14) lies just inside the left edge, halfway down the 28-pixel height and clear of
        // the caption. It shows the second face colour while hovered and the first otherwise.
        QCOMPARE(hovered.pixelColor(6, 14), QColor(138, 145, 166));
        QCOMPARE(plain.pixelColor(6, 14), QColor(173, 173, 173));
    }

    // The focus ring stands out on every face a button can have, the colour
    // swatches of the settings included; without the focus there is none.
    void focusRingShowsOnEveryFace_data()
    {
        QTest::addColumn<QColor>("face");
        QTest::newRow("grey") << QColor(173, 173, 173);
        QTest::newRow("blue-grey") << QColor(138, 145, 166);
        QTest::newRow("black") << QColor(Qt::black);
        QTest::newRow("white") << QColor(Qt::white);
        // The ring must still reach 3:1 on a face of its own colour, so it cannot be drawn in that
        // colour alone.
        QTest::newRow("the ring's own colour") << HoverButton::FocusRingColor();
        QTest::newRow("yellow") << QColor(255, 220, 0);
    }
    void focusRingShowsOnEveryFace()
    {
        QFETCH(QColor, face);
        QWidget window;
        auto* button = new HoverButton(QStringLiteral("Save"), &window);
        button->setGeometry(10, 10, 80, 28);
        button->SetFaceColors(face, face);
        auto* other = new HoverButton(QStringLiteral("Other"), &window);
        other->setGeometry(10, 50, 80, 28);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus goes to the other button first, so the plain grab is taken without a ring.
        other->setFocus();
        const QImage plain = button->grab().toImage();
        button->setFocus();
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        // Across the left edge, inside the border, halfway down.
        double strongest = 0;
        for (int x = 1; x <= 4; ++x) {
            strongest = std::max(strongest, Contrast(focused.pixelColor(x, 14), face));
            // The plain grab is read one pixel further right (x 2..5) and must stay within 1.1 of
            // the face. In the focused grab, at least one of x 1..4 must reach 3:1.
            QVERIFY2(Contrast(plain.pixelColor(x + 1, 14), face) < 1.1, qPrintable(QString::number(x)));
        }
        QVERIFY2(strongest >= 3.0, qPrintable(QString::number(strongest)));
    }

    // Alt and the letter press the button whatever its caption turns into;
    // the caption shows no mark.
    void shortcutLetterOutlivesCaptionChanges()
    {
        QWidget window;
        auto* button = new HoverButton(QStringLiteral("Start"), &window);
        // A lowercase letter still gives Alt+T. The shortcut is kept apart from the caption, so
        // SetCaption and a hover repaint must not drop it.
        button->SetShortcutLetter(u't');
        QCOMPARE(button->shortcut(), QKeySequence(QStringLiteral("Alt+T")));
        button->SetCaption(QStringLiteral("Stop"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(button->text(), QStringLiteral("Stop"));
        QCOMPARE(button->shortcut(), QKeySequence(QStringLiteral("Alt+T")));
        QSignalSpy pressed(button, &HoverButton::Pressed);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The key goes to the window rather than the button, so the button is reached only through
        // its shortcut.
        QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(pressed.count(), 1);
    }

    void ledsAreDistinct()
    {
        const QImage off = LedPixmap(LedColor::Off, 24).toImage();
        const QImage blue = LedPixmap(LedColor::Blue, 24).toImage();
        const QImage green = LedPixmap(LedColor::Green, 24).toImage();
        // QImage equality compares pixels, so each pair must differ in at least one pixel.
        QVERIFY(off != blue && blue != green && off != green);
        // A point near the centre of the lamp, where its colour is expected to show, must have
        // green as its largest channel.
        const QColor centre = green.pixelColor(14, 14);
        QVERIFY(centre.green() > centre.red() && centre.green() > centre.blue());
    }
};

QTEST_MAIN(tst_Widgets)
#include "tst_widgets.moc"
