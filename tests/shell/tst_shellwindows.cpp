/*
 * Checks the splash screen and the About box only through their named controls, found, clicked and
 * ticked with the testing helpers. The splash screen takes a factory for the main window; these
 * tests require that a tick of its timer runs that factory exactly once, while the splash is still
 * up, and that the splash then goes away. The About box is opened through ShowOrRaise, kept in a
 * QPointer that must not outlive the box. cleanup deletes every top-level window after each test,
 * so no test sees another's windows.
 */
#include "shell/frmAbout.h"
#include "shell/frmSplashScreen.h"
#include "support/Controls.h"
#include "widgets/HoverButton.h"
#include "widgets/WindowKit.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace halvik;
using halvik::testing::Click;
using halvik::testing::Control;
using halvik::testing::Tick;

namespace {

// Delivers the DeferredDelete events queued so far, so objects given deleteLater are destroyed now
// and any QPointer to them reads null at the next check.
void DeleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The About box as the application opens it: one at a time, the open one
// brought to the front.
frmAbout* ShowAbout(QPointer<frmAbout>& open, QWidget* owner)
{
    // The tests below expect a second call, while `open` still holds a box, to return that same
    // box rather than make another.
    return ShowOrRaise(open, [owner] { return new frmAbout(owner); });
}

// What the splash screen saw while the main window was being made.
struct LoadWitness {
    // Each default is the value its check rejects (timerActive starts true, the others false), so
    // a factory that never ran cannot pass those checks.
    int calls = 0;
    bool splashVisible = false;
    bool timerActive = true;
    bool splashRefusedToClose = false;
};

} // namespace

class tst_shellwindows : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after every test function.
    void cleanup();

    void splashShowsProductAndVersion();
    void splashTimerShowsMainWindowThenCloses();
    void splashMakesOneMainWindowEvenIfTickedDuringLoad();
    void splashWithoutMainWindowStillCloses();

    void aboutShowsItsTexts();
    void aboutOpensOnceAndRaises();
    void aboutClosesAndOpensAfresh_data();
    void aboutClosesAndOpensAfresh();

    void textFitsItsLabel_data();
    void textFitsItsLabel();
};

void tst_shellwindows::cleanup()
{
    // Stack-owned windows (`owner`, the unique_ptr main windows) are already gone by now, so only
    // heap windows such as the splash screens remain here.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->deleteLater();
    DeleteClosedWindows();
}

void tst_shellwindows::splashShowsProductAndVersion()
{
    // A factory returning nullptr stands for no main window; this splash is never shown or ticked.
    auto* splash = new frmSplashScreen([] { return nullptr; });
    const QLabel* lblDGC = Control<QLabel>(*splash, u"lblDGC");
    const QLabel* lblTitle = Control<QLabel>(*splash, u"lblTitle");
    const QLabel* Label1 = Control<QLabel>(*splash, u"Label1");
    const QLabel* lblCopyRight = Control<QLabel>(*splash, u"lblCopyRight");
    QCOMPARE(lblDGC->text(), QStringLiteral("Halvik"));
    QCOMPARE(lblTitle->text(), QStringLiteral(" Geiger Counter Software"));
    QCOMPARE(Label1->text(), QStringLiteral(" Version 1.2"));
    QCOMPARE(lblCopyRight->text().split(QLatin1Char('\n')).size(), 2);
    QVERIFY(lblTitle->font().bold());
    QCOMPARE(lblTitle->font().pointSizeF(), 12.0);
    QCOMPARE(Label1->font().pointSizeF(), 9.75);
    // The product name must be larger than every other label on the splash.
    for (const QLabel* other : {lblTitle, Label1, lblCopyRight})
        QVERIFY(lblDGC->font().pointSizeF() > other->font().pointSizeF());
    QCOMPARE(Control<QLabel>(*splash, u"adv")->pixmap().deviceIndependentSize(), QSizeF(128, 128));
    QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QTimer* timer = Control<QTimer>(*splash, u"Timer");
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(timer->isActive());
    QVERIFY(splash->findChild<QLabel*>(QStringLiteral("imgBackgroundImage0")));
}

void tst_shellwindows::splashTimerShowsMainWindowThenCloses()
{
    LoadWitness witness;
    QPointer<frmSplashScreen> splash;
    std::unique_ptr<QWidget> mainWindow;
    // The factory reads `splash`, which is assigned only after the constructor returns, so it must
    // not run before the first tick.
    splash = new frmSplashScreen([&]() -> QWidget* {
        ++witness.calls;
        witness.splashVisible = splash && splash->isVisible();
        witness.timerActive = Control<QTimer>(*splash, u"Timer")->isActive();
        // A user closing the splash screen now would pull it from under the
        // running handler.
        witness.splashRefusedToClose = !splash->close() && splash->isVisible();
        mainWindow = std::make_unique<QWidget>();
        return mainWindow.get();
    });
    // Records each MainWindowShown with its QWidget* argument, compared with the factory's result
    // below.
    QSignalSpy shown(splash.data(), &frmSplashScreen::MainWindowShown);
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash.data()));

    // The tick is sent synchronously, so the factory has already run when the next line checks.
    Tick(*splash, u"Timer");

    QCOMPARE(witness.calls, 1);
    QVERIFY2(witness.splashVisible, "the main window must load while the splash screen is up");
    QVERIFY2(!witness.timerActive, "the timer must stop before the main window loads");
    QVERIFY(witness.splashRefusedToClose);
    QVERIFY(mainWindow->isVisible());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).value<QWidget*>(), mainWindow.get());
    // The splash closes itself but its deletion is deferred; flushing it makes the QPointer null.
    DeleteClosedWindows();
    QVERIFY2(splash.isNull(), "the splash screen is gone once the main window is up");
    // The main window is owned by the unique_ptr, not the splash, so it outlives the splash.
    QVERIFY(mainWindow->isVisible());
}

void tst_shellwindows::splashMakesOneMainWindowEvenIfTickedDuringLoad()
{
    int calls = 0;
    QPointer<frmSplashScreen> splash;
    std::unique_ptr<QWidget> mainWindow;
    // A tick after the splash screen stopped its timer: as if something had
    // started it again.
    const auto lateTick = [&] {
        QTimer* timer = Control<QTimer>(*splash, u"Timer");
        timer->start();
        Tick(*timer);
    };
    splash = new frmSplashScreen([&]() -> QWidget* {
        ++calls;
        // A message box during the load runs the event loop: a late tick
        // may arrive then.
        lateTick();
        mainWindow = std::make_unique<QWidget>();
        return mainWindow.get();
    });
    splash->show();
    Tick(*splash, u"Timer");
    // The closed splash is not yet deleted (no deferred delete was delivered), so this tick still
    // reaches it; it must not load again.
    lateTick();
    QCOMPARE(calls, 1);
}

void tst_shellwindows::splashWithoutMainWindowStillCloses()
{
    QPointer<frmSplashScreen> splash = new frmSplashScreen([] { return nullptr; });
    QSignalSpy shown(splash.data(), &frmSplashScreen::MainWindowShown);
    splash->show();
    Tick(*splash, u"Timer");
    // With no main window nothing is announced, yet the splash still deletes itself.
    QCOMPARE(shown.count(), 0);
    DeleteClosedWindows();
    QVERIFY(splash.isNull());
}

void tst_shellwindows::aboutShowsItsTexts()
{
    QWidget owner;
    QPointer<frmAbout> open;
    frmAbout* about = ShowAbout(open, &owner);
    QCOMPARE(about->windowTitle(), QStringLiteral("About Halvik"));
    // Equal minimum and maximum size means the box cannot be resized.
    QCOMPARE(about->minimumSize(), about->maximumSize());
    QVERIFY(!about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!about->isModal());
    QCOMPARE(Control<QLabel>(*about, u"lblDGC")->text(), QStringLiteral("Halvik"));
    QCOMPARE(Control<QLabel>(*about, u"lblTagline")->text(), QStringLiteral("Geiger Counter Software\nVersion 1.0"));
    QCOMPARE(Control<QLabel>(*about, u"lblCopyRight")->text().split(QLatin1Char('\n')).size(), 2);
    const QStringList legal = Control<QLabel>(*about, u"lblLegal")->text().split(QLatin1Char('\n'));
    // The legal text is six lines, none of them blank.
    QCOMPARE(legal.size(), 6);
    for (const QString& line : legal)
        QVERIFY(!line.trimmed().isEmpty());
    QCOMPARE(Control<HoverButton>(*about, u"cmdOK")->Caption(), QStringLiteral("OK"));
    QCOMPARE(Control<QLabel>(*about, u"adv")->pixmap().deviceIndependentSize(), QSizeF(128, 128));
}

void tst_shellwindows::aboutOpensOnceAndRaises()
{
    QWidget owner;
    owner.show();
    QPointer<frmAbout> open;
    frmAbout* first = ShowAbout(open, &owner);
    owner.raise();
    frmAbout* second = ShowAbout(open, &owner);
    QCOMPARE(second, first);
    // The box is a child of `owner`, so counting children counts open boxes.
    QCOMPARE(owner.findChildren<frmAbout*>().size(), 1);
    QVERIFY(first->isVisible());
}

void tst_shellwindows::aboutClosesAndOpensAfresh_data()
{
    // `how` picks the close path: 0 the OK button, 1 Escape, 2 close() as the frame's button
    // would, 3 the Alt+O mnemonic.
    QTest::addColumn<int>("how");
    QTest::newRow("OK") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("frame") << 2;
    QTest::newRow("Alt+O") << 3;
}

void tst_shellwindows::aboutClosesAndOpensAfresh()
{
    QFETCH(int, how);
    QWidget owner;
    owner.show();
    QPointer<frmAbout> open;
    QPointer<frmAbout> about = ShowAbout(open, &owner);
    QVERIFY(QTest::qWaitForWindowExposed(about.data()));
    if (how == 0)
        Click(*about, u"cmdOK");
    else if (how == 1)
        QTest::keyClick(about.data(), Qt::Key_Escape);
    else if (how == 3)
        QTest::keyClick(about.data(), Qt::Key_O, Qt::AltModifier);
    else
        about->close();
    // Polls until the default timeout, since some close paths finish in the event loop; a hidden
    // box and a deleted one both pass.
    QTRY_VERIFY(about.isNull() || !about->isVisible());
    // Opening again right away, before the closed box is deleted, opens a new one.
    frmAbout* again = ShowAbout(open, &owner);
    // `open` must stop pointing at a closed box, or ShowOrRaise would hand the old one back.
    QVERIFY(again != about.data());
    DeleteClosedWindows();
    QVERIFY(about.isNull());
    QCOMPARE(owner.findChildren<frmAbout*>().size(), 1);
    // A new box gets its own background elements, numbered from 0.
    QVERIFY(again->findChild<QLabel*>(QStringLiteral("imgBackgroundImage0")));
    // Background numbering starts again per box rather than continuing from the closed one.
    QVERIFY(!again->findChild<QLabel*>(QStringLiteral("imgBackgroundImage1")));
}

void tst_shellwindows::textFitsItsLabel_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    // Builds one row per label, named like "splash lblDGC", for each window.
    for (const char* name : {"lblDGC", "lblTitle", "Label1", "lblCopyRight"})
        QTest::newRow(qPrintable(QStringLiteral("splash ") + QLatin1String(name)))
            << QStringLiteral("splash") << QString::fromLatin1(name);
    for (const char* name : {"lblDGC", "lblTagline", "lblCopyRight", "lblLegal"})
        QTest::newRow(qPrintable(QStringLiteral("about ") + QLatin1String(name)))
            << QStringLiteral("about") << QString::fromLatin1(name);
}

// The windows place their labels at fixed positions: a text that outgrows its
// label would be cut off without a sound.
void tst_shellwindows::textFitsItsLabel()
{
    QFETCH(QString, window);
    QFETCH(QString, label);
    std::unique_ptr<QWidget> shown;
    if (window == QLatin1String("splash"))
        shown.reset(new frmSplashScreen([] { return nullptr; }));
    else
        shown.reset(new frmAbout());
    const auto* text = Control<QLabel>(*shown, label);
    // sizeHint is what the label's text needs in its font; both width and height must fit the
    // label's fixed geometry.
    const QSize needed = text->sizeHint();
    QVERIFY2(needed.width() <= text->width() && needed.height() <= text->height(),
             qPrintable(QStringLiteral("needs %1x%2, has %3x%4")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(text->width())
                            .arg(text->height())));
    // The label must also lie wholly inside its window.
    QVERIFY(shown->rect().contains(text->geometry()));
}

QTEST_MAIN(tst_shellwindows)
#include "tst_shellwindows.moc"
