/*
 * Checks how modGUIFix turns pictures set with SetBackgroundPicture into stretched background
 * labels. Each test builds a widget tree from Panel frames and On controls, sets pictures on some
 * of the containers, calls ApplyBackgroundImages once, and then inspects the result: QLabel
 * children named imgBackgroundImage plus a number, counted from 0 in the order the containers are
 * visited. The checks cover which containers qualify, how HasChildControls decides, each label's
 * picture, size, stacking and mouse handling, the drawn pixels before and after a resize, and null
 * or pictureless input.
 */
#include "widgets/modGUIFix.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace halvik;

namespace {

// A one-colour 16×16 pixmap makes stretching visible: a pixel far past 16 in a container that
// shows this colour can only come from the scaled picture.
QPixmap Solid(QColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

// A raised StyledPanel frame draws a border, which the pixel tests check the picture leaves
// uncovered. With withPicture false the panel gets no picture and so should get no element.
QFrame* Panel(QWidget* parent, const char* name, QRect geometry, bool withPicture = true)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setGeometry(geometry);
    if (withPicture)
        modGUIFix::SetBackgroundPicture(panel, Solid(Qt::blue));
    return panel;
}

// Creates a widget of any type as a child of parent, with a name and a fixed geometry; the caller
// gets the pointer back to place or test it.
template <typename Control>
Control* On(QWidget* parent, const char* name, QRect geometry)
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// Shaped as the settings dialog: a window with a picture, four panels with
// their own pictures holding the controls, and three buttons on the window.
std::unique_ptr<QWidget> SettingsShapedWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("frmSettings"));
    // A fixed size keeps the window's element equal to a known outer size.
    window->setFixedSize(470, 330);
    modGUIFix::SetBackgroundPicture(window.get(), Solid(Qt::lightGray));

    QFrame* title = Panel(window.get(), "Picture1", {8, 8, 454, 64});
    On<QLabel>(title, "Label1", {10, 6, 200, 18});
    On<QLineEdit>(title, "txtChartTitle", {10, 28, 430, 24});

    QFrame* colours = Panel(window.get(), "pctSC", {8, 80, 146, 190});
    On<QLabel>(colours, "lblCS", {6, 6, 130, 18});
    // The three colour buttons share one geometry; only their presence on the panel matters here.
    for (const char* name : {"cmdChartColor", "cmdPlotColor", "cmdGridColor"})
        On<QPushButton>(colours, name, {10, 40, 24, 24});

    QFrame* units = Panel(window.get(), "pctTO", {162, 80, 146, 190});
    On<QLabel>(units, "lblUO", {6, 6, 130, 18});
    On<QRadioButton>(units, "optStandardUS", {10, 40, 20, 20});
    On<QLabel>(units, "lblStandardUS", {34, 40, 100, 20});
    On<QRadioButton>(units, "optSI", {10, 70, 20, 20});
    On<QLabel>(units, "lblSI", {34, 70, 100, 20});
    On<QLabel>(units, "lblSI2", {34, 90, 100, 20});

    QFrame* alarm = Panel(window.get(), "Picture2", {316, 80, 146, 190});
    On<QLabel>(alarm, "lblAlarm", {6, 6, 130, 18});
    On<QLineEdit>(alarm, "txtAlarm", {10, 50, 120, 22});
    On<QRadioButton>(alarm, "optCPS", {10, 80, 20, 20});
    On<QPushButton>(alarm, "cmdAlarmOnOff", {10, 150, 120, 26});

    // These buttons sit on the window itself, not on a panel, so they are controls of the window's
    // element.
    On<QPushButton>(window.get(), "cmdDefaults", {80, 286, 90, 28});
    On<QPushButton>(window.get(), "cmdSave", {190, 286, 90, 28});
    On<QPushButton>(window.get(), "cmdClose", {300, 286, 90, 28});
    return window;
}

// "name@container" for every background image element of the window, in the
// order of their numbers.
QStringList Elements(const QWidget* window)
{
    QStringList found;
    const auto labels = window->findChildren<QLabel*>();
    // Probes numbers from 0 to the label count. Every element is a QLabel, so numbers given in
    // sequence from 0 all fall in this range. ElementCount, used beside it, catches elements that
    // this probe misses.
    for (int n = 0; n <= labels.size(); ++n) {
        const QString name = QStringLiteral("imgBackgroundImage") + QString::number(n);
        // findChild searches the whole tree, so elements on nested panels are found too; the
        // parent's name records which container got each one.
        if (const auto* element = window->findChild<QLabel*>(name))
            found << name + QLatin1Char('@') + element->parentWidget()->objectName();
    }
    return found;
}

// Counts every label whose name starts with the element prefix, whatever its number, so stray or
// doubled elements are caught.
int ElementCount(const QWidget* window)
{
    int count = 0;
    for (const QLabel* label : window->findChildren<QLabel*>())
        count += label->objectName().startsWith(QLatin1String("imgBackgroundImage")) ? 1 : 0;
    return count;
}

QWidget* BottomWidget(const QWidget* container)
{
    // children() lists child widgets in stacking order from the bottom, so the first widget found
    // is the one drawn below all others.
    for (QObject* child : container->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            return widget;
    }
    return nullptr;
}

} // namespace

class tst_modguifix : public QObject {
    Q_OBJECT

private slots:
    void settingsDialogGetsFiveElements();
    void whichContainersGetElements_data();
    void whichContainersGetElements();
    void hasChildControls_data();
    void hasChildControls();
    void stretchedPictureFillsPanelBehindItsControls();
    void controlsOnPanelStayClickable();
    void picturesFollowTheirContainers();
    void missingWindowIsPassedOver();
};

void tst_modguifix::settingsDialogGetsFiveElements()
{
    auto window = SettingsShapedWindow();
    modGUIFix::ApplyBackgroundImages(window.get());

    // The window comes first as number 0, then the four panels in the order they were created.
    QCOMPARE(Elements(window.get()), (QStringList{"imgBackgroundImage0@frmSettings", "imgBackgroundImage1@Picture1",
                                                  "imgBackgroundImage2@pctSC", "imgBackgroundImage3@pctTO",
                                                  "imgBackgroundImage4@Picture2"}));
    QCOMPARE(ElementCount(window.get()), 5);

    for (int n = 0; n < 5; ++n) {
        const auto* element = window->findChild<QLabel*>(QStringLiteral("imgBackgroundImage%1").arg(n));
        QWidget* container = element->parentWidget();
        // The container's own picture, stretched over its whole outer size,
        // below everything else on it, and deaf to the mouse.
        QCOMPARE(element->pixmap().cacheKey(), modGUIFix::BackgroundPicture(container).cacheKey());
        QVERIFY(element->hasScaledContents());
        // frameGeometry covers the container's frame as well, so the label spans the full outer
        // size.
        QCOMPARE(element->geometry(), QRect(QPoint(0, 0), container->frameGeometry().size()));
        QCOMPARE(BottomWidget(container), element);
        QVERIFY(element->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!element->isHidden());
    }
}

void tst_modguifix::whichContainersGetElements_data()
{
    // tree selects one of the six widget trees built in the switch below; expected lists the
    // elements in number order.
    QTest::addColumn<int>("tree");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("window without picture numbers panels from 0")
        << 0 << QStringList{"imgBackgroundImage0@pctA", "imgBackgroundImage1@pctB"};
    QTest::newRow("indicator picture holding nothing gets none")
        << 1 << QStringList{"imgBackgroundImage0@window", "imgBackgroundImage1@pctA"};
    QTest::newRow("panel without picture gets none") << 2 << QStringList{"imgBackgroundImage0@pctB"};
    QTest::newRow("nested panels in the order of the controls")
        << 3 << QStringList{"imgBackgroundImage0@pctA", "imgBackgroundImage1@pctInner", "imgBackgroundImage2@pctB"};
    QTest::newRow("only picture boxes count") << 4 << QStringList{"imgBackgroundImage0@window"};
    QTest::newRow("nothing to stretch") << 5 << QStringList{};
}

void tst_modguifix::whichContainersGetElements()
{
    QFETCH(int, tree);
    QFETCH(QStringList, expected);

    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    window.resize(400, 300);
    switch (tree) {
    case 0:
        On<QLabel>(Panel(&window, "pctA", {0, 0, 100, 100}), "lblA", {5, 5, 50, 20});
        On<QLabel>(Panel(&window, "pctB", {100, 0, 100, 100}), "lblB", {5, 5, 50, 20});
        break;
    case 1: {
        modGUIFix::SetBackgroundPicture(&window, Solid(Qt::gray));
        // A QLabel named as a picture holds a picture but no controls, so it gets no element,
        // while the window, which holds a panel, does.
        auto* lamp = On<QLabel>(&window, "pctLED", {300, 10, 20, 20});
        modGUIFix::SetBackgroundPicture(lamp, Solid(Qt::green));
        On<QLabel>(Panel(&window, "pctA", {0, 0, 100, 100}), "lblA", {5, 5, 50, 20});
        break;
    }
    case 2:
        // The first panel has no picture, so only the second gets an element, and that element is
        // numbered 0.
        On<QLabel>(Panel(&window, "pctA", {0, 0, 100, 100}, false), "lblA", {5, 5, 50, 20});
        On<QLabel>(Panel(&window, "pctB", {100, 0, 100, 100}), "lblB", {5, 5, 50, 20});
        break;
    case 3: {
        QFrame* outer = Panel(&window, "pctA", {0, 0, 200, 200});
        // The inner panel is numbered between its outer panel and the later sibling, so containers
        // are visited depth first.
        On<QLabel>(Panel(outer, "pctInner", {10, 10, 100, 100}), "lblInner", {5, 5, 50, 20});
        On<QLabel>(Panel(&window, "pctB", {200, 0, 100, 100}), "lblB", {5, 5, 50, 20});
        break;
    }
    case 4: {
        modGUIFix::SetBackgroundPicture(&window, Solid(Qt::gray));
        // A plain QWidget with a picture and a label on it gets no element; only the window does.
        auto* plain = On<QWidget>(&window, "plain", {0, 0, 100, 100});
        modGUIFix::SetBackgroundPicture(plain, Solid(Qt::blue));
        On<QLabel>(plain, "lblOnPlain", {5, 5, 50, 20});
        break;
    }
    default:
        // Neither the window nor the panel has a picture, so nothing is added.
        On<QLabel>(Panel(&window, "pctA", {0, 0, 100, 100}, false), "lblA", {5, 5, 50, 20});
        break;
    }

    modGUIFix::ApplyBackgroundImages(&window);
    QCOMPARE(Elements(&window), expected);
    QCOMPARE(ElementCount(&window), expected.size());
}

void tst_modguifix::hasChildControls_data()
{
    // layout selects how the panel is filled; expected is what HasChildControls must return.
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("expected");

    QTest::newRow("panel holding a label") << 0 << true;
    QTest::newRow("empty panel") << 1 << false;
    QTest::newRow("panel holding only a panel") << 2 << true;
    QTest::newRow("dialog parented to the panel is not a control") << 3 << false;
    QTest::newRow("panel of another window") << 4 << false;
}

void tst_modguifix::hasChildControls()
{
    QFETCH(int, layout);
    QFETCH(bool, expected);

    QWidget window;
    QWidget other;
    // Layout 4 puts the panel in another window but still asks about window, so a panel outside
    // that window's tree counts as having no controls.
    QFrame* panel = Panel(layout == 4 ? &other : &window, "pct", {0, 0, 100, 100});
    switch (layout) {
    case 0:
    case 4:
        On<QLabel>(panel, "lbl", {5, 5, 50, 20});
        break;
    case 2:
        On<QLabel>(Panel(panel, "pctInner", {5, 5, 50, 50}), "lbl", {5, 5, 20, 20});
        break;
    case 3: {
        // A child with the Qt::Dialog flag is a window of its own, so it is not counted as a
        // control on the panel.
        auto* dialog = new QWidget(panel, Qt::Dialog);
        dialog->setObjectName(QStringLiteral("dialog"));
        break;
    }
    default:
        break;
    }
    QCOMPARE(modGUIFix::HasChildControls(&window, panel), expected);
}

void tst_modguifix::stretchedPictureFillsPanelBehindItsControls()
{
    QWidget window;
    window.setFixedSize(300, 200);
    modGUIFix::SetBackgroundPicture(&window, Solid(QColor(0, 0, 255)));
    QFrame* panel = Panel(&window, "pctA", {20, 20, 200, 120});
    modGUIFix::SetBackgroundPicture(panel, Solid(QColor(255, 0, 255)));
    auto* button = On<QPushButton>(panel, "cmdA", {20, 20, 100, 30});
    button->setText(QStringLiteral("Press"));
    auto* label = On<QLabel>(panel, "lblA", {20, 70, 100, 20});
    label->setText(QStringLiteral("Peak Value"));

    modGUIFix::ApplyBackgroundImages(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    // Logical points are scaled by the device pixel ratio, so the same points hit the right image
    // pixels on high-density screens.
    const auto at = [&](QPoint p) { return QColor(shot.pixel(p * shot.devicePixelRatio())); };

    // The 16-pixel pictures reach the far corners of their containers.
    QCOMPARE(at({295, 195}), QColor(0, 0, 255));
    // 190 of the panel's 200 width and 110 of its 120 height, well past 16, so the panel picture
    // was stretched.
    QCOMPARE(at({20 + 190, 20 + 110}), QColor(255, 0, 255));
    QCOMPARE(at({20 + 150, 20 + 100}), QColor(255, 0, 255));
    // The controls are drawn over the picture.
    QVERIFY(at(button->geometry().center() + panel->pos()) != QColor(255, 0, 255));
    // Scans the first 60×20 points of the label; any point that is not the panel colour shows that
    // the text was drawn above the picture.
    bool inked = false;
    for (int x = label->x(); x < label->x() + 60 && !inked; ++x) {
        for (int y = label->y(); y < label->y() + 20 && !inked; ++y)
            inked = at(QPoint(x, y) + panel->pos()) != QColor(255, 0, 255);
    }
    QVERIFY2(inked, "the label's text is hidden behind the picture");
    // The panel keeps its border: the picture stays inside it.
    QVERIFY(at(panel->pos()) != QColor(255, 0, 255));
}

void tst_modguifix::controlsOnPanelStayClickable()
{
    QWidget window;
    window.setFixedSize(300, 200);
    modGUIFix::SetBackgroundPicture(&window, Solid(Qt::gray));
    QFrame* panel = Panel(&window, "pctA", {20, 20, 200, 120});
    auto* button = On<QPushButton>(panel, "cmdA", {20, 20, 100, 30});
    auto* option = On<QRadioButton>(panel, "optA", {20, 70, 20, 20});
    modGUIFix::ApplyBackgroundImages(&window);
    // The window and the panel both have pictures, so there are two elements.
    QCOMPARE(ElementCount(&window), 2);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(button, &QPushButton::clicked);
    // Clicks go through the window, so they land where a user's would.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, panel->pos() + button->geometry().center());
    QCOMPARE(clicked.count(), 1);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, panel->pos() + option->geometry().center());
    // The click lands on the radio button through the panel and its element, and checks it.
    QVERIFY(option->isChecked());
    // An empty spot of the panel is the panel's, not the picture's.
    QCOMPARE(window.childAt(panel->pos() + QPoint(180, 100)), panel);
}

// A window that the user makes larger, and a panel that grows with it, are
// filled again to their far corners.
void tst_modguifix::picturesFollowTheirContainers()
{
    // resize is used rather than setFixedSize so the window can be made larger later.
    QWidget window;
    window.resize(300, 200);
    modGUIFix::SetBackgroundPicture(&window, Solid(QColor(0, 0, 255)));
    QFrame* panel = Panel(&window, "pctA", {20, 20, 200, 120});
    modGUIFix::SetBackgroundPicture(panel, Solid(QColor(255, 0, 255)));
    On<QPushButton>(panel, "cmdA", {20, 20, 100, 30});
    modGUIFix::ApplyBackgroundImages(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.resize(640, 420);
    // Window and panel grow after the elements exist, so the elements must follow later size
    // changes too.
    panel->resize(400, 300);
    const auto* windowPicture = window.findChild<QLabel*>(QStringLiteral("imgBackgroundImage0"));
    const auto* panelPicture = window.findChild<QLabel*>(QStringLiteral("imgBackgroundImage1"));
    QVERIFY(windowPicture && panelPicture);
    QCOMPARE(windowPicture->geometry(), QRect(QPoint(0, 0), window.frameGeometry().size()));
    // The panel element matches the panel's new 400×300 size.
    QCOMPARE(panelPicture->geometry(), QRect(0, 0, 400, 300));
    const QImage shot = window.grab().toImage();
    const auto at = [&](QPoint p) { return QColor(shot.pixel(p * shot.devicePixelRatio())); };
    // A point near the far corner of the enlarged 640×420 window still shows the window's picture.
    QCOMPARE(at({635, 415}), QColor(0, 0, 255));
    QCOMPARE(at({20 + 390, 20 + 290}), QColor(255, 0, 255));
    // The grown panel keeps its border.
    QVERIFY(at({20 + 399, 20 + 299}) != QColor(255, 0, 255));
}

void tst_modguifix::missingWindowIsPassedOver()
{
    // A null window, a null container and a container without a picture are each passed in; none
    // of them may add an element.
    modGUIFix::ApplyBackgroundImages(nullptr);
    QWidget window;
    modGUIFix::AddBackgroundImage(&window, nullptr, 0);
    modGUIFix::AddBackgroundImage(&window, &window, 0); // no picture: nothing to show
    QCOMPARE(ElementCount(&window), 0);
    // With a null window, HasChildControls returns false.
    QVERIFY(!modGUIFix::HasChildControls(nullptr, &window));
}

QTEST_MAIN(tst_modguifix)
#include "tst_modguifix.moc"
