#pragma once

#include "widgets/ValueBox.h"
#include "widgets/chart/Chart.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <initializer_list>

class QAbstractButton;
class QFrame;
class QLineEdit;
class QWidget;

namespace halvik {

class HoverButton;
class Platform;

// The pieces every window of Halvik is built from, so the windows look and
// behave alike.

// A colour value (red in the low byte) as a QColor.
[[nodiscard]] QColor ColorOf(std::int32_t colorValue);

// The grid colour of a chart: the major gridlines and the line of each of
// its three axes, all from one colour.
void SetGridColor(Chart& chart, int red, int green, int blue);
void SetGridColor(Chart& chart, ChartColor color);

// A raised panel at a fixed place, able to carry a background picture; to a
// screen reader a group, named by its heading.
[[nodiscard]] QFrame* MakePanel(QWidget* parent, const char* name, QRect geometry);
// The same look and name for a panel of a kind of its own.
void SetUpPanel(QFrame* panel, const char* name, QRect geometry);

// A bold, centred caption across the top of a panel, which names the panel's
// group (a second heading adds its words to the name).
QLabel* MakeHeading(QWidget* panel, const char* name, const QString& text, int y);

struct ButtonColors {
    QColor face;
    QColor hover;
};
// The live window's buttons are grey and turn blue-grey under the mouse; the
// viewer's are the other way round.
[[nodiscard]] ButtonColors MonitorButtonColors();
[[nodiscard]] ButtonColors ViewerButtonColors();

[[nodiscard]] HoverButton* MakeButton(QWidget* panel, const char* name, const QString& caption, QRect geometry,
                                      ButtonColors colors = MonitorButtonColors());

// A read-only number box under its caption, right-aligned, showing "0"; the
// caption is its buddy and its accessible name. A ValueBox: a live value
// repaints every second, and its frame is then copied, not drawn.
[[nodiscard]] QLineEdit* MakeValueBox(QWidget* panel, const char* name, const char* labelName,
                                      const QString& caption, int y);

// Where a line edit draws its text: inside the frame, the text margins and
// the small margin every line edit keeps on each side.
[[nodiscard]] QRect LineEditTextRect(const QLineEdit* box);

// Keeps a box's whole text in view: whenever the text would not fit at the
// box's own font, the font shrinks until it does (a number cut at its first
// digit reads ten times too small); a text that fits gets the own font back.
void FitFontToText(QLineEdit* box);

// The shared way to print a chart: the picture goes to the clipboard without
// its backdrop colour (the window's chart keeps it), then the printer dialog;
// a cancelled dialog or a printer that cannot start stays quiet, any other
// failure shows `failureMessage` as an error.
void PrintChart(Platform& platform, Chart& chart, QWidget* parent, const QString& failureMessage);

// The Graph Type buttons of every window: the chart type, then the title font
// size of the category, count and dose axes, in that order. The titles are
// 12 points on a flat chart and 16 on a 3-D one; their face, the points, the
// titles and the scales stay as they are.
[[nodiscard]] int AxisTitleSize(Chart::Type type);
void ApplyChartType(Chart& chart, Chart::Type type);

// A click on `label` selects `option`, as a click on the option itself would:
// whatever runs when the option is clicked or becomes selected runs. The
// label names an option that has no caption of its own.
void SelectOnClick(QLabel* label, QAbstractButton* option);

// The keyboard order of a window's controls, first to last.
void SetTabOrder(std::initializer_list<QWidget*> order);

// Shows a window unminimised, raised and active.
void BringToFront(QWidget* window);

// The one window of a kind that its owner keeps in `open`: an open one is
// brought to the front as it is (nothing in it is read again); otherwise
// `make()` builds a new one, which is shown in front. A window that has
// closed but is not yet deleted (hidden, its deletion posted) no longer
// counts: bringing it back would show a window about to vanish.
template <typename Window, typename Make>
Window* ShowOrRaise(QPointer<Window>& open, Make&& make)
{
    if (!open || !open->isVisible())
        open = make();
    BringToFront(open);
    return open;
}

} // namespace halvik
