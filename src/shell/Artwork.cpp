#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <numbers>

namespace halvik {

namespace {

QPointF OnCircle(QPointF centre, qreal radius, qreal degrees)
{
    const qreal a = degrees * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

// One blade of the trefoil: the ring sector between two radii, `width`
// degrees wide, centred on `direction`.
QPainterPath Blade(QPointF centre, qreal inner, qreal outer, qreal direction, qreal width)
{
    QPainterPath path;
    const qreal start = direction - width / 2;
    path.moveTo(OnCircle(centre, inner, start));
    path.lineTo(OnCircle(centre, outer, start));
    path.arcTo(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), start, width);
    path.lineTo(OnCircle(centre, inner, start + width));
    path.arcTo(QRectF(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner), start + width, -width);
    path.closeSubpath();
    return path;
}

} // namespace

void PaintLogo(QPainter& painter, const QRectF& bounds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(bounds.topLeft());
    painter.scale(bounds.width() / 128.0, bounds.height() / 128.0);
    const QPointF centre(64, 64);

    // Bezel: a steel ring lit from the top left.
    QLinearGradient steel(QPointF(20, 6), QPointF(108, 122));
    steel.setColorAt(0.0, QColor(242, 244, 246));
    steel.setColorAt(0.5, QColor(166, 174, 184));
    steel.setColorAt(1.0, QColor(84, 92, 104));
    painter.setPen(QPen(QColor(44, 50, 58), 1.5));
    painter.setBrush(steel);
    painter.drawEllipse(centre, 61, 61);

    // Dial face, deep slate, a shade lighter where the light falls.
    QRadialGradient face(centre, 52, QPointF(54, 46));
    face.setColorAt(0.0, QColor(52, 78, 112));
    face.setColorAt(1.0, QColor(16, 28, 46));
    painter.setPen(QPen(QColor(36, 42, 50), 1.5));
    painter.setBrush(face);
    painter.drawEllipse(centre, 51, 51);

    // Scale: 240 degrees from lower left over the top to lower right, the
    // last sixth of it marked as the danger zone.
    constexpr qreal scaleStart = 210;
    constexpr qreal scaleSweep = 240;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(232, 96, 56), 4.5, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(QRectF(centre.x() - 41, centre.y() - 41, 82, 82), int((scaleStart - scaleSweep) * 16),
                    int(scaleSweep / 6 * 16));
    for (int tick = 0; tick <= 12; ++tick) {
        const bool major = tick % 3 == 0;
        const qreal angle = scaleStart - scaleSweep * tick / 12.0;
        painter.setPen(QPen(QColor(226, 232, 240), major ? 3.0 : 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(OnCircle(centre, major ? 35 : 38.5, angle), OnCircle(centre, 45, angle));
    }

    // The radiation trefoil in the open part of the dial.
    const QPointF trefoil(64, 92);
    const QColor amber(255, 188, 44);
    painter.setPen(Qt::NoPen);
    painter.setBrush(amber);
    for (const qreal direction : {90.0 - 60.0, 90.0 + 60.0, 270.0})
        painter.drawPath(Blade(trefoil, 5.0, 15.0, direction, 60.0));
    painter.drawEllipse(trefoil, 3.2, 3.2);

    // Needle and hub, the needle a little past a third of the scale.
    const qreal needleAngle = scaleStart - scaleSweep * 0.36;
    QPolygonF needle;
    needle << OnCircle(centre, 42, needleAngle) << OnCircle(centre, 3.2, needleAngle - 90)
           << OnCircle(centre, 9, needleAngle + 180) << OnCircle(centre, 3.2, needleAngle + 90);
    painter.setPen(QPen(QColor(120, 70, 10), 0.8));
    painter.setBrush(amber);
    painter.drawPolygon(needle);
    QRadialGradient hub(centre, 6.5, centre - QPointF(2, 2));
    hub.setColorAt(0.0, QColor(240, 242, 245));
    hub.setColorAt(1.0, QColor(110, 118, 128));
    painter.setPen(QPen(QColor(40, 44, 50), 1.0));
    painter.setBrush(hub);
    painter.drawEllipse(centre, 6.5, 6.5);

    // Glass: a faint reflection across the upper face.
    QLinearGradient glass(QPointF(64, 13), QPointF(64, 62));
    glass.setColorAt(0.0, QColor(255, 255, 255, 46));
    glass.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glass);
    painter.drawEllipse(QRectF(22, 13, 84, 50));

    painter.restore();
}

QPixmap Logo(int size, qreal devicePixelRatio)
{
    const int device = int(std::lround(size * devicePixelRatio));
    QPixmap pixmap(device, device);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PaintLogo(painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon AppIcon()
{
    QIcon icon;
    for (const int size : std::array{16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Logo(size));
    return icon;
}

} // namespace halvik
