/*
 * Builds the pieces the splash screen and About box share: a font with fallback families, dark-ink
 * labels, engraved separator lines, and centring of a window on the screen it belongs to.
 */
#include "ShellText.h"

#include "widgets/Accessibility.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace halvik {

QFont ShellFont(qreal points, bool bold)
{
    QFont font;
    // Liberation Sans has Arial's metrics, so the fixed layouts fit; DejaVu
    // Sans is wider and is what a bare system still has.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* MakeShellLabel(QWidget* parent, const char* name, const QFont& font, QRect geometry, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->setAlignment(alignment);
    label->setGeometry(geometry);
    // The ink goes into the label's own palette, so it replaces the inherited text colour for this
    // label alone.
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, QColor(24, 30, 40));
    label->setPalette(ink);
    return label;
}

QFrame* MakeShellLine(QWidget* parent, const char* name, QRect geometry)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    // Decoration: nothing for a screen reader to read.
    HideFromAccessibility(line);
    return line;
}

void CentreOnScreen(QWidget* window)
{
    // The anchor is the parent's top-level window, so a window opened from any child widget
    // centres on the screen showing that window.
    const QWidget* anchor = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    // With no screen to measure, the window stays where it is.
    if (!screen)
        return;
    // Centres the frame size, title bar included, not just the client area; for example, a 460x340
    // frame on a 1920x1040 available area at the origin lands at (730, 350).
    QRect placed(QPoint(0, 0), window->frameGeometry().size());
    placed.moveCenter(screen->availableGeometry().center());
    window->move(placed.topLeft());
}

} // namespace halvik
