#include "Artwork.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace halvik {

namespace {

// The metal is drawn at twice its nominal size so it stays fine-grained on a
// 200 % screen; it is stretched over each window or panel anyway.
constexpr int kMetalWidth = 1024;
constexpr int kMetalHeight = 640;
constexpr qreal kMetalPixelRatio = 2.0;

struct MetalLook {
    QColor base;
    float streaks = 0;  // grey levels of the brushing along a row
    float fibres = 0;   // grey levels from one row to the next
    float light = 0;    // how much lighter the top edge is than the bottom
    std::uint32_t seed = 0;
};

int Channel(int value, float delta)
{
    return std::clamp(int(std::lround(float(value) + delta)), 0, 255);
}

// Brushed metal: per-row noise smeared along the row (a wide box blur, wrapped
// so the texture has no seam), a little variation between rows, and soft light
// falling from the top. Kept low in contrast so that text stays easy to read
// anywhere on it.
QImage BrushedMetal(const MetalLook& look)
{
    QImage image(kMetalWidth, kMetalHeight, QImage::Format_RGB32);
    std::mt19937 random(look.seed);
    std::uniform_real_distribution<float> unit(-1.0F, 1.0F);

    constexpr int radius = 48;
    constexpr int window = 2 * radius + 1;
    // A mean of `window` uniform values has a standard deviation of
    // 1/sqrt(3 * window); this brings it back to about 1.
    const float normalise = std::sqrt(3.0F * float(window));

    std::vector<float> noise(kMetalWidth);
    std::vector<float> streak(kMetalWidth);
    float fibre = 0;
    for (int y = 0; y < kMetalHeight; ++y) {
        for (float& n : noise)
            n = unit(random);
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += noise[std::size_t((i + kMetalWidth) % kMetalWidth)];
        for (int x = 0; x < kMetalWidth; ++x) {
            streak[std::size_t(x)] = sum / float(window) * normalise;
            sum += noise[std::size_t((x + radius + 1) % kMetalWidth)];
            sum -= noise[std::size_t((x - radius + kMetalWidth) % kMetalWidth)];
        }
        fibre = 0.55F * fibre + 0.45F * unit(random);

        const float height = float(y) / float(kMetalHeight - 1);
        const float sheen = 0.35F * look.light * std::exp(-std::pow((height - 0.28F) / 0.22F, 2.0F));
        const float shade = look.light * (0.5F - height) + sheen + fibre * look.fibres;

        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kMetalWidth; ++x) {
            const float delta = shade + streak[std::size_t(x)] * look.streaks * 0.5F;
            line[x] = qRgb(Channel(look.base.red(), delta), Channel(look.base.green(), delta),
                           Channel(look.base.blue(), delta));
        }
    }
    image.setDevicePixelRatio(kMetalPixelRatio);
    return image;
}

// The textures are large; QPixmapCache lets every window and panel share one
// copy, and it is emptied with the application, before the pixmaps would
// outlive it.
QPixmap CachedMetal(const QString& key, const MetalLook& look)
{
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(BrushedMetal(look));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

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

QPixmap WindowBackground()
{
    return CachedMetal(QStringLiteral("halvik-metal-window"),
                       {QColor(212, 215, 219), 7.0F, 2.0F, 12.0F, 0x5eed0001U});
}

QPixmap PanelBackground()
{
    return CachedMetal(QStringLiteral("halvik-metal-panel"),
                       {QColor(174, 188, 205), 6.0F, 2.0F, 10.0F, 0x5eed0002U});
}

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
