// Writes Halvik's icon, drawn by the same code as the window icon, as the
// scalable SVG and the 48-pixel PNG that desktops look up by name.
#include "shell/Artwork.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: halvik-icons ICON.svg ICON-48.png\n");
        return 2;
    }

    QSvgGenerator svg;
    svg.setFileName(QString::fromLocal8Bit(argv[1]));
    svg.setSize(QSize(128, 128));
    svg.setViewBox(QRect(0, 0, 128, 128));
    svg.setTitle(QStringLiteral("Halvik"));
    svg.setDescription(QStringLiteral("Halvik, a Geiger counter monitor"));
    {
        QPainter painter;
        if (!painter.begin(&svg)) {
            std::fprintf(stderr, "halvik-icons: cannot write %s\n", argv[1]);
            return 1;
        }
        halvik::PaintLogo(painter, QRectF(0, 0, 128, 128));
    }

    QImage png(48, 48, QImage::Format_ARGB32_Premultiplied);
    png.fill(Qt::transparent);
    {
        QPainter painter(&png);
        halvik::PaintLogo(painter, QRectF(0, 0, 48, 48));
    }
    if (!png.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "halvik-icons: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
