#include "LedPixmap.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QRadialGradient>

#include <cmath>

namespace halvik {

QColor LedBaseColor(LedColor color)
{
    switch (color) {
    case LedColor::Blue:
        return {40, 110, 255};
    case LedColor::Green:
        return {30, 210, 60};
    case LedColor::Red:
        return {235, 30, 30};
    case LedColor::Off:
        break;
    }
    return {95, 100, 105};
}

namespace {

QPixmap DrawLed(LedColor color, int diameter, qreal ratio)
{
    const int device = int(std::lround(diameter * ratio));
    QPixmap pixmap(device, device);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor base = LedBaseColor(color);
    const QRectF body(1, 1, diameter - 2, diameter - 2);
    // Bezel.
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(70, 70, 70));
    painter.drawEllipse(body);
    // Glass: bright centre when lit, flat when off.
    const QRectF glass = body.adjusted(2, 2, -2, -2);
    QRadialGradient glow(glass.center(), glass.width() / 2, glass.center() - QPointF(glass.width() / 6, glass.height() / 6));
    if (color == LedColor::Off) {
        glow.setColorAt(0, base.lighter(130));
        glow.setColorAt(1, base.darker(150));
    } else {
        glow.setColorAt(0, base.lighter(170));
        glow.setColorAt(0.45, base);
        glow.setColorAt(1, base.darker(170));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(glass);
    // Highlight.
    const QRectF shine(glass.left() + glass.width() * 0.22, glass.top() + glass.height() * 0.12,
                       glass.width() * 0.4, glass.height() * 0.28);
    painter.setBrush(QColor(255, 255, 255, color == LedColor::Off ? 60 : 140));
    painter.drawEllipse(shine);
    return pixmap;
}

} // namespace

QPixmap LedPixmap(LedColor color, int diameter)
{
    // Drawn for the sharpest screen, so the lamp is not an enlarged blur at
    // 200 %; it still measures `diameter` device-independent pixels.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // A lamp that blinks every second is drawn once per colour and size.
    const QString key = QStringLiteral("halvik-led-%1-%2-%3").arg(int(color)).arg(diameter).arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = DrawLed(color, diameter, ratio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

} // namespace halvik
