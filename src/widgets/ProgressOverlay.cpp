/*
 * Builds a fixed-size panel holding a label, a bar and a Cancel button as a sibling of the watched
 * widget, and keeps it centred by filtering that widget's resize and move events. Begin resets the
 * text and the bar without showing the panel; Report opens it.
 */
#include "ProgressOverlay.h"

#include "widgets/HoverButton.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace halvik {

namespace {

// The bar counts in thousandths of the work, so a 64-bit total is scaled into the int range the
// bar takes.
constexpr int kSteps = 1000;

} // namespace

ProgressOverlay::ProgressOverlay(QWidget* over, const Names& names, ButtonColors colors)
    : QFrame(over->parentWidget())
    , m_over(over)
{
    SetUpPanel(this, names.panel, {0, 0, 340, 74});
    setAccessibleName(names.panelAccessible);
    // The window may show a busy cursor while the work runs; Cancel is
    // pointed at as ever.
    setCursor(Qt::ArrowCursor);
    m_label = new QLabel(this);
    m_label->setObjectName(QLatin1String(names.label));
    m_label->setGeometry(10, 6, 320, 20);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QLatin1String(names.bar));
    m_bar->setGeometry(10, 32, 238, 30);
    m_bar->setAccessibleName(names.barAccessible);
    m_bar->setRange(0, kSteps);
    m_cancel = MakeButton(this, names.cancel, QStringLiteral("Cancel"), {256, 32, 74, 30}, colors);
    connect(m_cancel, &HoverButton::Pressed, this, &ProgressOverlay::CancelPressed);
    hide();
    m_over->installEventFilter(this);
    Centre();
}

void ProgressOverlay::Begin(const QString& text)
{
    m_label->setText(text);
    m_bar->reset();
}

void ProgressOverlay::Open()
{
    if (!isHidden())
        return;
    Centre();
    show();
    raise();
}

void ProgressOverlay::Report(std::int64_t done, std::int64_t total)
{
    Open();
    if (total <= 0) {
        // A range of 0 to 0 turns the bar into a busy bar with no end.
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, kSteps);
    // Clamped first so the value stays within 0..1000; e.g. 3 of 8 gives 3000 / 8 = 375.
    m_bar->setValue(int(std::clamp<std::int64_t>(done, 0, total) * kSteps / total));
}

bool ProgressOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_over && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        Centre();
    return QFrame::eventFilter(watched, event);
}

void ProgressOverlay::Centre()
{
    // The panel shares the widget's parent, so the widget's geometry is already in the panel's own
    // coordinates.
    move(m_over->geometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace halvik
