#include "Printing.h"

#include <QPainter>
#include <QPrinter>

namespace halvik {

PrintResult PrintPicture(QPrinter& printer, const QImage& picture)
{
    const auto refused = [](const QString& why) { return PrintResult{Outcome::Failure(why), true}; };
    if (picture.isNull())
        return PrintResult{Outcome::Failure(QStringLiteral("there is no picture to print")), false};
    if (!printer.isValid())
        return refused(QStringLiteral("the printer is not available"));

    // Device pixels per picture pixel, so the picture keeps its size on paper
    // as it had on screen.
    QPainter painter;
    if (!painter.begin(&printer))
        return refused(QStringLiteral("the printer cannot start the document"));
    const double scale = double(printer.resolution()) / double(picture.logicalDpiX() > 0 ? picture.logicalDpiX() : 96);
    const QSizeF target(picture.width() * scale, picture.height() * scale);
    // The document's opening empty line leaves no ink; the picture goes to the
    // top-left of the printable area regardless.
    painter.drawImage(QRectF(QPointF(0, 0), target), picture);
    if (!painter.end())
        return refused(QStringLiteral("the printer did not finish the document"));
    return PrintResult{};
}

} // namespace halvik
