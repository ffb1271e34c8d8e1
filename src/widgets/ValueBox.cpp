#include "ValueBox.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QStyleOptionFrame>

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace halvik {

namespace {

ValueBox::FrameCounts g_frames;

// Why a plain copy of the frame is not enough: where the frame's edge only
// partly covers a pixel, the style's stroker may blend the same pixel twice
// (two pieces of a rounded corner meet there), and blending the two pieces
// onto the background one after the other rounds differently from blending
// their sum. So such a pixel is copied as its two pieces: `base` holds each
// pixel as one blend does it (or the first piece), `overlay` the second
// pieces, laid on only over `overlayRects`. A frame whose pixels cannot be
// split this way is drawn by the style each time (`exact` false).
struct FramePicture {
    QImage base;
    QImage overlay;
    QList<QRect> overlayRects; // in device pixels
    bool exact = false;
};

// Lays `picture` on at `origin` (in points).
void CopyFrame(QPainter& painter, QPoint origin, const FramePicture& picture)
{
    painter.drawImage(origin, picture.base);
    const qreal ratio = picture.base.devicePixelRatio();
    for (const QRect& rect : picture.overlayRects)
        painter.drawImage(QRectF(QPointF(origin) + QPointF(rect.topLeft()) / ratio, QSizeF(rect.size()) / ratio),
                          picture.overlay, rect);
}

// A colour byte times an alpha byte, rounded as Qt's blending rounds.
constexpr int Times(int value, int alpha)
{
    const int t = value * alpha;
    return (t + (t >> 8) + 0x80) >> 8;
}

// One channel of `piece` blended over the background's value.
constexpr int Over(int piece, int pieceAlpha, int background)
{
    return piece + Times(background, 255 - pieceAlpha);
}

int Channel(QRgb pixel, int channel)
{
    return int((pixel >> (8 * channel)) & 0xFF);
}

// The frame over every background value: `over[v]` is the frame drawn over
// a background of v in each channel. What one pixel's channel becomes.
using ChannelMap = std::array<int, 256>;

bool OnePiece(const ChannelMap& map, int piece, int alpha)
{
    for (int v = 0; v < 256; ++v)
        if (Over(piece, alpha, v) != map[size_t(v)])
            return false;
    return true;
}

bool TwoPieces(const ChannelMap& map, int first, int firstAlpha, int second, int secondAlpha)
{
    for (int v = 0; v < 256; ++v)
        if (Over(second, secondAlpha, Over(first, firstAlpha, v)) != map[size_t(v)])
            return false;
    return true;
}

// The two pieces (first, then second; alpha last) whose blends in turn give
// `maps`, if there are any.
std::optional<std::pair<QRgb, QRgb>> SplitInTwo(const std::array<ChannelMap, 4>& maps)
{
    const ChannelMap& alphaMap = maps[3];
    for (int secondAlpha = 1; secondAlpha < 255; ++secondAlpha) {
        for (int firstAlpha = 1; firstAlpha < 255; ++firstAlpha) {
            if (!TwoPieces(alphaMap, firstAlpha, firstAlpha, secondAlpha, secondAlpha))
                continue;
            std::array<int, 3> first{};
            std::array<int, 3> second{};
            bool found = true;
            for (int channel = 0; channel < 3 && found; ++channel) {
                found = false;
                for (int b = 0; b <= secondAlpha && !found; ++b)
                    for (int a = 0; a <= firstAlpha && !found; ++a)
                        if (TwoPieces(maps[size_t(channel)], a, firstAlpha, b, secondAlpha)) {
                            first[size_t(channel)] = a;
                            second[size_t(channel)] = b;
                            found = true;
                        }
            }
            if (found)
                return std::pair{qRgba(first[2], first[1], first[0], firstAlpha),
                                 qRgba(second[2], second[1], second[0], secondAlpha)};
        }
    }
    return std::nullopt;
}

// The frame's picture from `draw`, which paints it onto an image of `size`
// points at `ratio`; checked, before it is used, against the frame drawn
// over every value of every channel, on a background with and without
// alpha.
template <typename Draw>
FramePicture MakeFramePicture(QSize size, int ratio, const Draw& draw)
{
    const auto image = [&](QRgb fill) {
        QImage made(size * ratio, QImage::Format_ARGB32_Premultiplied);
        made.setDevicePixelRatio(ratio);
        made.fill(fill);
        return made;
    };
    // The frame over each background: grey of alpha v, then opaque grey v.
    std::vector<QImage> drawn;
    drawn.reserve(512);
    for (const bool opaque : {false, true})
        for (int v = 0; v < 256; ++v) {
            drawn.push_back(image(qRgba(v, v, v, opaque ? 255 : v)));
            draw(drawn.back());
        }

    FramePicture picture;
    picture.base = image(0);
    picture.overlay = image(0);
    QRegion overlaid;
    for (int y = 0; y < picture.base.height(); ++y) {
        for (int x = 0; x < picture.base.width(); ++x) {
            const QRgb alone = drawn[0].pixel(x, y);
            // The frame's inside covers the background, and most of the
            // rest leaves it alone; the check at the end holds them to it.
            if (qAlpha(alone) == 0 || qAlpha(alone) == 255) {
                picture.base.setPixel(x, y, alone);
                continue;
            }
            std::array<ChannelMap, 4> maps{};
            for (int v = 0; v < 256; ++v)
                for (int channel = 0; channel < 4; ++channel)
                    maps[size_t(channel)][size_t(v)] = Channel(drawn[size_t(v)].pixel(x, y), channel);
            bool single = true;
            for (int channel = 0; channel < 4 && single; ++channel)
                single = OnePiece(maps[size_t(channel)], Channel(alone, channel), qAlpha(alone));
            if (single) {
                picture.base.setPixel(x, y, alone);
                continue;
            }
            const auto pieces = SplitInTwo(maps);
            if (!pieces)
                return picture;
            picture.base.setPixel(x, y, pieces->first);
            picture.overlay.setPixel(x, y, pieces->second);
            overlaid += QRect(x, y, 1, 1);
        }
    }
    picture.overlayRects = QList<QRect>(overlaid.begin(), overlaid.end());

    // Qt itself must agree: the copy over every background is the drawing.
    for (size_t i = 0; i < drawn.size(); ++i) {
        const int v = int(i % 256);
        QImage copied = image(qRgba(v, v, v, i < 256 ? v : 255));
        {
            QPainter painter(&copied);
            CopyFrame(painter, {0, 0}, picture);
        }
        if (copied != drawn[i])
            return picture;
    }
    picture.exact = true;
    return picture;
}

// Everything the frame of a line edit is drawn from. The palette's key and
// its colour group together pick the colours (the group follows the enabled
// and active states, and a changed palette gets a new key).
struct FrameLook {
    const QStyle* style = nullptr;
    QSize size;
    int pixelRatio = 1;
    qint64 palette = 0;
    int colorGroup = 0;
    int state = 0;
    int direction = 0;
    int lineWidth = 0;
    int midLineWidth = 0;
    int features = 0;
    int frameShape = 0;
    int renderHints = 0;

    bool operator==(const FrameLook&) const = default;
};

size_t qHash(const FrameLook& look, size_t seed = 0)
{
    return qHashMulti(seed, look.style, look.size.width(), look.size.height(), look.pixelRatio, look.palette,
                      look.colorGroup, look.state, look.direction, look.lineWidth, look.features, look.renderHints);
}

// The application's style in every respect but one: the frame of a value box
// comes from a kept picture. It holds no style of its own and asks
// QApplication::style() each time, so the boxes look like every other line
// edit, whatever style the application runs.
class FrameCopyStyle : public QStyle {
public:
    static FrameCopyStyle* Instance()
    {
        // One for the application, gone with it.
        static QPointer<FrameCopyStyle> instance;
        if (!instance)
            instance = new FrameCopyStyle(qApp);
        return instance;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        const int ratio = element == PE_PanelLineEdit && frame ? CopyRatio(painter) : 0;
        if (ratio == 0) {
            Base()->drawPrimitive(element, option, painter, widget);
            return;
        }
        const FrameLook look{Base(),
                             option->rect.size(),
                             ratio,
                             option->palette.cacheKey(),
                             int(option->palette.currentColorGroup()),
                             int(option->state),
                             int(option->direction),
                             frame->lineWidth,
                             frame->midLineWidth,
                             int(frame->features),
                             int(frame->frameShape),
                             int(painter->renderHints())};
        auto found = m_frames.constFind(look);
        if (found == m_frames.cend()) {
            // A handful of looks per box; a palette or style that keeps
            // changing must not make the pictures pile up.
            if (m_frames.size() >= 64)
                m_frames.clear();
            found = m_frames.insert(look, DrawFrame(*frame, ratio, painter->renderHints(), widget));
        }
        if (found->exact) {
            CopyFrame(*painter, option->rect.topLeft(), *found);
            ++g_frames.copied;
        } else
            Base()->drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        Base()->drawControl(element, option, painter, widget);
    }
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        return Base()->subElementRect(element, option, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        Base()->drawComplexControl(control, option, painter, widget);
    }
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& pos,
                                     const QWidget* widget) const override
    {
        return Base()->hitTestComplexControl(control, option, pos, widget);
    }
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        return Base()->subControlRect(control, option, sub, widget);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return Base()->pixelMetric(metric, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        return Base()->sizeFromContents(type, option, size, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        return Base()->styleHint(hint, option, widget, returnData);
    }
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const override
    {
        return Base()->standardPixmap(pixmap, option, widget);
    }
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        return Base()->standardIcon(icon, option, widget);
    }
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override
    {
        return Base()->generatedIconPixmap(mode, pixmap, option);
    }
    int layoutSpacing(QSizePolicy::ControlType first, QSizePolicy::ControlType second, Qt::Orientation orientation,
                      const QStyleOption* option, const QWidget* widget) const override
    {
        return Base()->layoutSpacing(first, second, orientation, option, widget);
    }
    void polish(QWidget* widget) override { Base()->polish(widget); }
    void unpolish(QWidget* widget) override { Base()->unpolish(widget); }
    void polish(QPalette& palette) override { Base()->polish(palette); }
    QRect itemTextRect(const QFontMetrics& metrics, const QRect& rect, int flags, bool enabled,
                       const QString& text) const override
    {
        return Base()->itemTextRect(metrics, rect, flags, enabled, text);
    }
    QRect itemPixmapRect(const QRect& rect, int flags, const QPixmap& pixmap) const override
    {
        return Base()->itemPixmapRect(rect, flags, pixmap);
    }
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole) const override
    {
        Base()->drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    }
    void drawItemPixmap(QPainter* painter, const QRect& rect, int alignment, const QPixmap& pixmap) const override
    {
        Base()->drawItemPixmap(painter, rect, alignment, pixmap);
    }
    QPalette standardPalette() const override { return Base()->standardPalette(); }

private:
    explicit FrameCopyStyle(QObject* parent)
    {
        setParent(parent);
        setObjectName(QStringLiteral("ValueBoxFrames"));
    }

    static QStyle* Base() { return QApplication::style(); }

    // The device pixels per point at which a copy lands exactly where the
    // drawing would, or 0 where the style must draw: no raster, a painter
    // that fades, blends otherwise, turns or scales, or an offset off the
    // pixel grid. Ratios 1 and 2 are the ones whose copy the raster engine
    // makes pixel for pixel (a frame's corner is at whole points).
    static int CopyRatio(const QPainter* painter)
    {
        const QPaintEngine* engine = painter->paintEngine();
        if (!engine || engine->type() != QPaintEngine::Raster || painter->opacity() != 1.0 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver)
            return 0;
        const QTransform transform = painter->deviceTransform();
        if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22())
            return 0;
        const qreal scale = transform.m11();
        if (scale != 1.0 && scale != 2.0)
            return 0;
        const auto whole = [](qreal value) { return value == std::floor(value); };
        if (!whole(transform.dx()) || !whole(transform.dy()))
            return 0;
        return int(scale);
    }

    static FramePicture DrawFrame(const QStyleOptionFrame& frame, int ratio, QPainter::RenderHints hints,
                                  const QWidget* widget)
    {
        ++g_frames.made;
        QStyleOptionFrame atOrigin = frame;
        atOrigin.rect.moveTopLeft({0, 0});
        const auto draw = [&](QImage& picture) {
            QPainter painter(&picture);
            painter.setRenderHints(hints);
            Base()->drawPrimitive(PE_PanelLineEdit, &atOrigin, &painter, widget);
        };
        return MakeFramePicture(atOrigin.rect.size(), ratio, draw);
    }

    mutable QHash<FrameLook, FramePicture> m_frames;
};

} // namespace

ValueBox::ValueBox(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setStyle(FrameCopyStyle::Instance());
}

ValueBox::ValueBox(QWidget* parent)
    : ValueBox(QString(), parent)
{
}

ValueBox::FrameCounts ValueBox::Frames()
{
    return g_frames;
}

} // namespace halvik
