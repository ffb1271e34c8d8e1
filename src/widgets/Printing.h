#pragma once

#include "common/Outcome.h"

#include <QImage>
#include <QString>

class QPrinter;

namespace halvik {

// What became of a print. A printer that would not take the document (not
// available, cannot start or finish it) is told apart from every other
// failure: the printing system speaks to the user about its own printers.
struct [[nodiscard]] PrintResult {
    Outcome outcome = Outcome::Done();
    bool printerRefused = false;
};

// One page with the picture at its own size with its top-left corner at the
// top-left of the printable area. A failure carries a short description.
[[nodiscard]] PrintResult PrintPicture(QPrinter& printer, const QImage& picture);

} // namespace halvik
