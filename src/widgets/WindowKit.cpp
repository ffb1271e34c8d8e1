/*
 * Helpers the chart windows share: panels, headings, buttons and read-only value boxes at fixed
 * positions, chart colours and axis title sizes, printing a chart through the clipboard image, and
 * small window chores. Value boxes shrink their font to fit their text through a cache of fitted
 * fonts kept alive by the box's textChanged connection.
 */
#include "WindowKit.h"

#include "common/ColorValue.h"
#include "platform/Platform.h"
#include "widgets/Accessibility.h"
#include "widgets/HoverButton.h"
#include "widgets/Printing.h"
#include "widgets/ValueBox.h"
#include "widgets/chart/Chart.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <memory>

namespace halvik {

namespace {

// Watches a label for the release of the left button over it.
class LabelClick : public QObject {
public:
    // Parented to the label, so the filter goes when the label does; a guarded pointer holds the
    // button, which may go first.
    LabelClick(QLabel* label, QAbstractButton* option)
        : QObject(label)
        , m_option(option)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease || m_option.isNull())
            return QObject::eventFilter(watched, event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* label = static_cast<QWidget*>(watched);
        if (mouse->button() != Qt::LeftButton || !label->rect().contains(mouse->position().toPoint()))
            return QObject::eventFilter(watched, event);
        // Only a left release inside the label counts, so a press dragged off the label selects
        // nothing; the release is consumed.
        m_option->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_option;
};

} // namespace

// The colour takes only red, green and blue from SplitColor, so it comes out opaque.
QColor ColorOf(std::int32_t colorValue)
{
    const Rgb c = SplitColor(colorValue);
    return {c.red, c.green, c.blue};
}

void SetGridColor(Chart& chart, int red, int green, int blue)
{
    // Gridlines and axis lines on all three axes take the one colour.
    for (Chart::Axis axis : {Chart::Axis::Category, Chart::Axis::Primary, Chart::Axis::Secondary}) {
        chart.SetColor(Chart::ColorPart::Gridlines, red, green, blue, axis);
        chart.SetColor(Chart::ColorPart::AxisLine, red, green, blue, axis);
    }
}

void SetGridColor(Chart& chart, ChartColor color)
{
    const Rgb c = color.Components();
    SetGridColor(chart, c.red, c.green, c.blue);
}

QFrame* MakePanel(QWidget* parent, const char* name, QRect geometry)
{
    auto* panel = new QFrame(parent);
    SetUpPanel(panel, name, geometry);
    return panel;
}

void SetUpPanel(QFrame* panel, const char* name, QRect geometry)
{
    InstallAccessibility();
    panel->setObjectName(QLatin1String(name));
    SetAccessibleRole(panel, QAccessible::Grouping);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->setGeometry(geometry);
}

QLabel* MakeHeading(QWidget* panel, const char* name, const QString& text, int y)
{
    auto* label = new QLabel(text, panel);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The heading spans the panel's width less 2 pixels on each side, so the panel must be sized
    // before its heading is made.
    label->setGeometry(2, y, panel->width() - 4, 18);
    // The heading names its panel's group; read as a text of its own, it
    // would be read twice.
    const QString groupName = panel->accessibleName();
    // E.g. a panel named "Counts" with the heading "Today" becomes "Counts Today"; with no name
    // yet, it becomes "Today".
    panel->setAccessibleName(groupName.isEmpty() ? text : groupName + QLatin1Char(' ') + text);
    HideFromAccessibility(label);
    return label;
}

ButtonColors MonitorButtonColors()
{
    return {ColorOf(11382189), ColorOf(10916490)};
}

ButtonColors ViewerButtonColors()
{
    // The two colours are swapped: the monitor's face colour is the viewer's hover colour.
    return {ColorOf(10916490), ColorOf(11382189)};
}

HoverButton* MakeButton(QWidget* panel, const char* name, const QString& caption, QRect geometry,
                        ButtonColors colors)
{
    auto* button = new HoverButton(caption, panel);
    button->setObjectName(QLatin1String(name));
    button->SetFaceColors(colors.face, colors.hover);
    button->setGeometry(geometry);
    return button;
}

QLineEdit* MakeValueBox(QWidget* panel, const char* name, const char* labelName, const QString& caption, int y)
{
    auto* label = new QLabel(caption, panel);
    label->setObjectName(QLatin1String(labelName));
    label->setGeometry(8, y, panel->width() - 16, 16);
    auto* box = new ValueBox(QStringLiteral("0"), panel);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setGeometry(8, y + 16, panel->width() - 16, 22);
    NameByLabel(label, box);
    // The font is fitted only after the geometry is set, since the fit measures the box's room for
    // text.
    FitFontToText(box);
    return box;
}

QRect LineEditTextRect(const QLineEdit* box)
{
    // Builds the option that a line edit paints with, so the style reports the same contents
    // rectangle the text is laid into.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    QRect rect = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    rect = rect.marginsRemoved(box->textMargins());
    constexpr int kLineEditMargin = 2; // what QLineEdit keeps free on each side
    return rect.adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
}

void FitFontToText(QLineEdit* box)
{
    const QFont own = box->font();
    // The font each text took at the room the box had: a live box shows the
    // same few texts again and again, and measuring a text costs far more
    // than looking it up.
    struct Fitted {
        int room = -1;
        QHash<QString, QFont> fonts;
    };
    // The cache is shared so that it outlives this call, inside the lambda connected to
    // textChanged.
    auto fitted = std::make_shared<Fitted>();
    const auto fit = [box, own, fitted](const QString& text) {
        const int room = LineEditTextRect(box).width();
        // A new width makes every fitted font stale; past 256 texts the cache starts over, so
        // ever-new values cannot grow it.
        if (room != fitted->room || fitted->fonts.size() > 256) {
            fitted->room = room;
            fitted->fonts.clear();
        }
        auto found = fitted->fonts.constFind(text);
        if (found == fitted->fonts.cend()) {
            QFont font = own;
            // Half-point steps down to a size that still reads; below that,
            // whole pixels until the text fits.
            for (qreal size = own.pointSizeF(); size > 6 && QFontMetrics(font).horizontalAdvance(text) > room;
                 size -= 0.5)
                font.setPointSizeF(size - 0.5);
            // E.g. for a 9-point font the first loop tries 8.5, 8 and so on down to 6 points; if
            // the text is still too wide, pixel sizes run from the font's height down to 4.
            for (int pixels = QFontMetrics(font).height();
                 pixels > 4 && QFontMetrics(font).horizontalAdvance(text) > room; --pixels)
                font.setPixelSize(pixels - 1);
            found = fitted->fonts.insert(text, font);
        }
        if (*found != box->font())
            box->setFont(*found);
    };
    QObject::connect(box, &QLineEdit::textChanged, box, fit);
    // The starting text is fitted at once, since textChanged fires only for later changes.
    fit(box->text());
}

void PrintChart(Platform& platform, Chart& chart, QWidget* parent, const QString& failureMessage)
{
    // The chart goes to the clipboard without its backdrop fill, and that clipboard image is what
    // gets printed.
    chart.SetBackdropFill(false);
    platform.SetClipboardImage(chart.Picture());
    chart.SetBackdropFill(true);

    std::unique_ptr<QPrinter> printer = platform.ChoosePrinter(parent);
    if (!printer)
        return;
    // A refusing printer is left for the printing system to report; other failures, such as an
    // empty clipboard image, show the caller's message.
    if (const PrintResult printed = PrintPicture(*printer, platform.ClipboardImage());
        printed.outcome.Failed() && !printed.printerRefused)
        platform.ShowMessage(parent, failureMessage, QStringLiteral("Error"), MessageButtons::Ok,
                             MessageIcon::Critical);
}

int AxisTitleSize(Chart::Type type)
{
    // 3D charts take axis titles of size 16 and 2D charts size 12; any other value also falls
    // through to 12.
    switch (type) {
    case Chart::Type::Line3D:
    case Chart::Type::Bar3D:
        return 16;
    case Chart::Type::Line2D:
    case Chart::Type::Bar2D:
        break;
    }
    return 12;
}

void ApplyChartType(Chart& chart, Chart::Type type)
{
    chart.SetChartType(type);
    // Each axis keeps its title font's family and takes only the new size.
    for (const Chart::Axis axis : {Chart::Axis::Category, Chart::Axis::Primary, Chart::Axis::Secondary})
        chart.SetAxisTitleFont(axis, chart.AxisTitleFont(axis).family(), AxisTitleSize(type));
}

void SelectOnClick(QLabel* label, QAbstractButton* option)
{
    if (label && option)
        label->installEventFilter(new LabelClick(label, option));
}

void SetTabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* previous = nullptr;
    // Chains each widget to the next; a list of fewer than two widgets changes nothing.
    for (QWidget* next : order) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void BringToFront(QWidget* window)
{
    if (!window)
        return;
    // Clears only the minimised flag, so a maximised or full-screen state stays.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace halvik
