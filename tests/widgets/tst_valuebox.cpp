// A value box looks exactly like the line edit it is: the frame it copies
// from a kept picture gives the pixels the style's drawing gives, over a
// background picture, in every state the box takes (focus, selection,
// disabled, another palette, a new size, twice the pixels per point), and
// on the screen as its value changes. A repaint with the same look draws no
// new frame.

#include "widgets/ValueBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <memory>

using namespace halvik;

namespace {

struct Look {
    QString text;
    QSize size{100, 22};
    bool focused = false;
    bool selected = false;
    bool enabled = true;
    bool large = false; // the dose box's bigger, bold digits
    QColor base;        // invalid: the palette's own
};

// A picture of many colours behind the box, stretched over its window as the
// windows' brushed metal is, so the frame's soft corners blend with
// something other than one plain colour.
QPixmap Backdrop()
{
    QImage picture(13, 7, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor::fromHsv((x * 47 + y * 91) % 360, 90 + (x * y) % 150, 120 + x * 9));
    return QPixmap::fromImage(picture);
}

struct Host {
    std::unique_ptr<QWidget> window;
    QLineEdit* box = nullptr;
};

// A window with `look`'s box on its backdrop: a value box, or the line edit
// it stands for.
Host MakeHost(bool valueBox, const Look& look)
{
    Host host;
    host.window = std::make_unique<QWidget>();
    host.window->resize(look.size + QSize(12, 10));
    auto* backdrop = new QLabel(host.window.get());
    backdrop->setScaledContents(true);
    backdrop->setPixmap(Backdrop());
    backdrop->setGeometry(host.window->rect());
    host.box = valueBox ? new ValueBox(look.text, host.window.get()) : new QLineEdit(look.text, host.window.get());
    host.box->setReadOnly(true);
    host.box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    host.box->setGeometry(QRect(QPoint(5, 4), look.size));
    if (look.large) {
        QFont font = host.box->font();
        font.setPointSize(font.pointSize() + 4);
        font.setBold(true);
        host.box->setFont(font);
    }
    if (look.base.isValid()) {
        QPalette palette = host.box->palette();
        palette.setColor(QPalette::Base, look.base);
        host.box->setPalette(palette);
    }
    host.box->setEnabled(look.enabled);
    if (look.selected)
        host.box->setSelection(0, 2);
    return host;
}

// Shows the window, active, with the box's focus as `focused` says.
bool Present(Host& host, bool focused)
{
    host.window->show();
    QApplication::setActiveWindow(host.window.get());
    if (!QTest::qWaitForWindowActive(host.window.get()))
        return false;
    if (focused)
        host.box->setFocus(Qt::OtherFocusReason);
    else
        host.window->setFocus(Qt::OtherFocusReason);
    return host.box->hasFocus() == focused;
}

// The window as painted, at `ratio` device pixels per point.
QImage Picture(QWidget& window, int ratio)
{
    QImage picture(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    window.render(&picture);
    return picture;
}

// Empty when the pictures are the same, pixel for pixel; else where and how
// they first differ.
QString Difference(const QImage& expected, const QImage& actual)
{
    if (expected.size() != actual.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Look)

class tst_ValueBox : public QObject {
    Q_OBJECT

private slots:
    void samePixelsAsALineEdit_data()
    {
        QTest::addColumn<Look>("look");
        QTest::addColumn<int>("ratio");

        const auto look = [](const QString& text, QSize size) {
            Look made;
            made.text = text;
            made.size = size;
            return made;
        };
        QTest::newRow("zero") << look(QStringLiteral("0"), {104, 22}) << 1;
        QTest::newRow("count") << look(QStringLiteral("1234567"), {104, 22}) << 1;
        QTest::newRow("wider than the box") << look(QStringLiteral("123456789012345678901234567890"), {104, 22})
                                            << 1;
        QTest::newRow("empty") << look(QString(), {104, 22}) << 1;
        QTest::newRow("small") << look(QStringLiteral("7"), {18, 12}) << 1;
        QTest::newRow("odd size") << look(QStringLiteral("0.0137"), {71, 33}) << 1;
        QTest::newRow("twice the pixels") << look(QStringLiteral("25"), {104, 22}) << 2;
        QTest::newRow("twice the pixels, odd size") << look(QStringLiteral("0.0137"), {71, 33}) << 2;

        Look dose = look(QStringLiteral("0.0137"), {71, 32});
        dose.large = true;
        QTest::newRow("dose") << dose << 1;

        Look focused = look(QStringLiteral("31"), {104, 22});
        focused.focused = true;
        QTest::newRow("focused") << focused << 1;
        QTest::newRow("focused, twice the pixels") << focused << 2;
        Look selected = focused;
        selected.text = QStringLiteral("4711");
        selected.selected = true;
        QTest::newRow("focused, text selected") << selected << 1;
        Look unfocusedSelection = selected;
        unfocusedSelection.focused = false;
        QTest::newRow("text selected, no focus") << unfocusedSelection << 1;

        Look disabled = look(QStringLiteral("12"), {104, 22});
        disabled.enabled = false;
        QTest::newRow("disabled") << disabled << 1;

        Look tinted = look(QStringLiteral("12"), {104, 22});
        tinted.base = QColor(255, 250, 205);
        QTest::newRow("other base colour") << tinted << 1;
        tinted.focused = true;
        QTest::newRow("other base colour, focused") << tinted << 1;
    }

    void samePixelsAsALineEdit()
    {
        QFETCH(Look, look);
        QFETCH(int, ratio);

        Host standard = MakeHost(false, look);
        QVERIFY(Present(standard, look.focused));
        const QImage expected = Picture(*standard.window, ratio);
        standard.window->hide();

        Host valueBox = MakeHost(true, look);
        QVERIFY(Present(valueBox, look.focused));
        // Twice: the first paint draws the frame's picture, the second copies
        // the kept one.
        const QImage first = Picture(*valueBox.window, ratio);
        const QImage again = Picture(*valueBox.window, ratio);
        QCOMPARE(Difference(expected, first), QString());
        QCOMPARE(Difference(expected, again), QString());
    }

    // One box through a run of changes, each made to a line edit alike: a
    // kept frame that missed a change of look would show the old one.
    void followsItsLook()
    {
        Look look;
        look.text = QStringLiteral("0");
        Host standard = MakeHost(false, look);
        Host valueBox = MakeHost(true, look);

        struct Step {
            const char* name;
            bool focused;
            void (*change)(QLineEdit&);
        };
        const Step steps[] = {
            {"as made", false, [](QLineEdit&) {}},
            {"focused", true, [](QLineEdit&) {}},
            {"focus gone", false, [](QLineEdit&) {}},
            {"other base colour", false,
             [](QLineEdit& box) {
                 QPalette palette = box.palette();
                 palette.setColor(QPalette::Base, QColor(230, 240, 255));
                 box.setPalette(palette);
             }},
            {"other window colour", false,
             [](QLineEdit& box) {
                 QPalette palette = box.palette();
                 palette.setColor(QPalette::Window, QColor(120, 60, 60));
                 box.setPalette(palette);
             }},
            {"wider and taller", false, [](QLineEdit& box) { box.resize(130, 30); }},
            {"disabled", false, [](QLineEdit& box) { box.setEnabled(false); }},
            {"enabled again", true, [](QLineEdit& box) { box.setEnabled(true); }},
            {"palette back", false, [](QLineEdit& box) { box.setPalette(QPalette()); }},
        };
        for (const Step& step : steps) {
            step.change(*standard.box);
            QVERIFY2(Present(standard, step.focused), step.name);
            const QImage expected = Picture(*standard.window, 1);
            standard.window->hide();
            step.change(*valueBox.box);
            QVERIFY2(Present(valueBox, step.focused), step.name);
            const QImage actual = Picture(*valueBox.window, 1);
            valueBox.window->hide();
            QVERIFY2(Difference(expected, actual).isEmpty(),
                     qPrintable(QLatin1String(step.name) + QStringLiteral(": ") + Difference(expected, actual)));
        }
    }

    // What the screen shows as the value changes second by second: the
    // repaints the window's backing store gets, not a picture made apart.
    void sameOnTheScreen()
    {
        const QStringList texts{QStringLiteral("24"), QStringLiteral("1024"), QStringLiteral("3"),
                                QStringLiteral("99999999999999999999"), QStringLiteral("0")};
        // What the window's backing store holds after each new text.
        const auto screenPictures = [&texts](bool valueBox) {
            Look look;
            look.text = QStringLiteral("0");
            Host host = MakeHost(valueBox, look);
            QList<QImage> pictures;
            if (!Present(host, false))
                return pictures;
            for (const QString& text : texts) {
                host.box->setText(text);
                QCoreApplication::sendPostedEvents();
                pictures.append(QGuiApplication::primaryScreen()->grabWindow(host.window->winId()).toImage());
            }
            return pictures;
        };
        const QList<QImage> expected = screenPictures(false);
        const QList<QImage> actual = screenPictures(true);
        QCOMPARE(expected.size(), texts.size());
        QCOMPARE(actual.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QVERIFY(!expected[i].isNull());
            QVERIFY2(Difference(expected[i], actual[i]).isEmpty(),
                     qPrintable(texts[i] + QStringLiteral(": ") + Difference(expected[i], actual[i])));
        }
    }

    // The point of the box: a new value repaints with the kept frame, which
    // is copied, not drawn; only a new look makes a new picture.
    void drawsEachFrameOnce_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("ratio");

        QTest::newRow("plain") << false << 1;
        QTest::newRow("focused") << true << 1;
        QTest::newRow("twice the pixels") << false << 2;
    }

    void drawsEachFrameOnce()
    {
        QFETCH(bool, focused);
        QFETCH(int, ratio);

        Look look;
        look.text = QStringLiteral("0");
        look.size = {97, 23}; // a size no other test uses, so its frame is new
        Host host = MakeHost(true, look);
        QVERIFY(Present(host, focused));

        const ValueBox::FrameCounts before = ValueBox::Frames();
        (void)Picture(*host.window, ratio);
        QCOMPARE(ValueBox::Frames().made, before.made + 1);
        for (const QString& text : {QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("333")}) {
            host.box->setText(text);
            (void)Picture(*host.window, ratio);
        }
        QCOMPARE(ValueBox::Frames().made, before.made + 1);
        QCOMPARE(ValueBox::Frames().copied, before.copied + 4);

        host.box->resize(98, 23);
        (void)Picture(*host.window, ratio);
        QCOMPARE(ValueBox::Frames().made, before.made + 2);
        QCOMPARE(ValueBox::Frames().copied, before.copied + 5);
    }

    // Still a line edit to everything that asks: found by type and name, its
    // text selectable and copied.
    void isALineEdit()
    {
        QWidget window;
        auto* box = new ValueBox(QStringLiteral("0.0137"), &window);
        box->setObjectName(QStringLiteral("txtValue"));
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("txtValue")), box);
        box->selectAll();
        QCOMPARE(box->selectedText(), QStringLiteral("0.0137"));
        QCOMPARE(box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth),
                 QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    }
};

QTEST_MAIN(tst_ValueBox)
#include "tst_valuebox.moc"
