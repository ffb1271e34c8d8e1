#include "Printing.h"

#include <QPainter>
#include <QPrinter>

namespace halvik {

PrintOutcome PrintPicture(QPrinter& printer, const QImage& picture, QString* reason)
{
    auto fail = [reason](PrintOutcome outcome, const QString& why) {
        if (reason)
            *reason = why;
        return outcome;
    };
    if (picture.isNull())
        return fail(PrintOutcome::Failed, QStringLiteral("there is no picture to print"));
    if (!printer.isValid())
        return fail(PrintOutcome::PrinterError, QStringLiteral("the printer is not available"));

    // Device pixels per picture pixel, so the picture keeps its size on paper
    // as it had on screen.
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(PrintOutcome::PrinterError, QStringLiteral("the printer cannot start the document"));
    const double scale = double(printer.resolution()) / double(picture.logicalDpiX() > 0 ? picture.logicalDpiX() : 96);
    const QSizeF target(picture.width() * scale, picture.height() * scale);
    // The document's opening empty line leaves no ink; the picture goes to the
    // top-left of the printable area regardless.
    painter.drawImage(QRectF(QPointF(0, 0), target), picture);
    if (!painter.end())
        return fail(PrintOutcome::PrinterError, QStringLiteral("the printer did not finish the document"));
    return PrintOutcome::Printed;
}

} // namespace halvik
