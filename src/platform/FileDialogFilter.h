#pragma once

#include <QString>

namespace halvik {

// Turns a filter of "description|patterns" pairs, all joined by "|"
// ("Geiger Counter Plots (*.Rdx)|*.Rdx|All Files (*.*)|*.*"), into the form
// Qt's file dialogs take ("Geiger Counter Plots (*.Rdx);;All Files (*.*)").
// A description that does not show its patterns gets them appended, since Qt
// reads the patterns from the parentheses.
[[nodiscard]] QString FileDialogFilter(const QString& pairs);

} // namespace halvik
