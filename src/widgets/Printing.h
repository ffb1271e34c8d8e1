#pragma once

#include <QImage>
#include <QString>

class QPrinter;

namespace halvik {

enum class PrintOutcome { Printed, PrinterError, Failed };

// One page with the picture at its own size with its
// top-left corner at the top-left of the printable area. A printer that
// cannot start the document is a printer error; anything else that goes
// wrong is a failure. `reason` receives a short description.
[[nodiscard]] PrintOutcome PrintPicture(QPrinter& printer, const QImage& picture, QString* reason = nullptr);

} // namespace halvik
