#pragma once

#include <QAccessible>
#include <QString>

class QComboBox;
class QLabel;
class QWidget;

namespace halvik {

// What screen readers are told of Halvik's windows.
//
// Qt describes a widget by its class: a panel is a nameless frame, a
// background picture a nameless graphic, and a label beside an option is
// read once more after the option that it names. A window says better with
// the helpers below; the interfaces that InstallAccessibility() puts in place
// honour what they say. Call it before the window makes its controls (the
// windows of the kit do so first thing): an interface, once asked for, is
// kept for the widget's life.

void InstallAccessibility();

// Leaves `widget` out of the tree: a background picture, a line, a logo, a
// heading that names its panel, a label whose control carries its text.
void HideFromAccessibility(QWidget* widget);
[[nodiscard]] bool IsHiddenFromAccessibility(const QWidget* widget);

// The role of a window, a panel or a chart (window, dialog, grouping, alert,
// chart); its children are then the ones not hidden above. A window or a
// frame that carries a background picture gets a role without being told:
// a window's own (a dialog for a dialog window), a grouping for a frame.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

// `label` names `control`: the control takes the label's text as its name
// and the label as its buddy, and the label leaves the tree, so a screen
// reader reads the text once, as the control's name.
void NameByLabel(QLabel* label, QWidget* control);

// A drop-down list named `name`, whose value is the current item's
// accessible text (Qt::AccessibleTextRole) where it has one and its text
// otherwise: "COM1 (/dev/ttyUSB0)" where the list shows "COM1".
void NameListBox(QComboBox* box, const QString& name);

} // namespace halvik
