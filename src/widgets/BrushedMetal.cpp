#include "BrushedMetal.h"

#include <QColor>
#include <QImage>
#include <QPixmapCache>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

} // namespace halvik
