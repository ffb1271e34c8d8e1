#include "HoverButton.h"

#include <QKeyEvent>
#include <QPainter>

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

void HoverButton::SetShortcutLetter(QChar letter)
{
    m_shortcut = QKeySequence(QStringLiteral("Alt+") + letter.toUpper());
    setShortcut(m_shortcut);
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
    // A new text takes the shortcut its "&" gives, none in a caption.
    if (shortcut() != m_shortcut)
        setShortcut(m_shortcut);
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
        // A dark ring with a light one inside: one of the two stands out on
        // any face, the colour swatches of the settings included (the
        // style's dotted focus frame is lost on a grey face).
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(FocusRingColor(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 2, 2);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 1, 1);
    }
}

QColor HoverButton::FocusRingColor()
{
    return {0, 40, 130};
}

} // namespace halvik
