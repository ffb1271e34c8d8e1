#include "HoverButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace halvik {

HoverButton::HoverButton(const QString& caption, QWidget* parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    SetCaption(caption);
    connect(this, &QPushButton::clicked, this, &HoverButton::Pressed);
    connect(this, &QPushButton::pressed, this, &HoverButton::ShowCaption);
    connect(this, &QPushButton::released, this, &HoverButton::ShowCaption);
}

void HoverButton::SetCaption(const QString& caption)
{
    SetCaptions(caption, caption, caption);
}

void HoverButton::SetCaptions(const QString& normal, const QString& pressed, const QString& hover)
{
    m_caption = normal;
    m_pressedCaption = pressed;
    m_hoverCaption = hover;
    ShowCaption();
}

void HoverButton::SetFaceColors(QColor face, QColor hoverFace)
{
    m_face = face;
    m_hoverFace = hoverFace;
    update();
}

void HoverButton::ShowCaption()
{
    // text() is what accessibility tools read: always the caption in view.
    setText(isDown() ? m_pressedCaption : m_hovered ? m_hoverCaption : m_caption);
    update();
}

QSize HoverButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_caption) + 20, metrics.height() + 12};
}

void HoverButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    ShowCaption();
    QPushButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    ShowCaption();
    QPushButton::leaveEvent(event);
}

void HoverButton::keyPressEvent(QKeyEvent* event)
{
    // Outside dialogs a push button takes Space only; Enter presses it too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void HoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_hovered ? m_hoverFace : m_face;
    if (isDown())
        fill = fill.darker(115);
    if (!isEnabled())
        fill = fill.lighter(115);
    painter.setPen(QPen(fill.darker(160), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 3, 3);
    // A light top edge and a dark bottom edge give the face some relief.
    if (!isDown()) {
        painter.setPen(QPen(fill.lighter(130), 1));
        painter.drawLine(QPointF(box.left() + 3, box.top() + 1), QPointF(box.right() - 3, box.top() + 1));
    }

    QColor textColour = m_hovered ? QColor(Qt::black) : palette().color(QPalette::ButtonText);
    if (!isEnabled())
        textColour = palette().color(QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(textColour);
    const QRect textRect = rect().translated(isDown() ? 1 : 0, isDown() ? 1 : 0);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        option.backgroundColor = fill;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace halvik
