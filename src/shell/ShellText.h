#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace halvik {

// What the splash screen and the About box have in common.

// Bold Arial (or the closest face the system has) at `points`.
[[nodiscard]] QFont ShellFont(qreal points, bool bold = true);

// A label in dark ink on the light metal; the text is set later, at load.
QLabel* MakeShellLabel(QWidget* parent, const char* name, const QFont& font, QRect geometry,
                       Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A thin engraved line between groups of text, hidden from screen readers.
QFrame* MakeShellLine(QWidget* parent, const char* name, QRect geometry);

// Places a top-level window in the middle of the screen it is on (the
// primary screen for a window without a parent).
void CentreOnScreen(QWidget* window);

} // namespace halvik
