#include "NavigationButton.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace halvik {

namespace {

// Draws the glyph centred in `box`: two triangles pointing the way the page
// moves, and a bar at the end for the buttons that go all the way.
void DrawGlyph(QPainter& painter, NavigationButton::Glyph glyph, const QRectF& box, QColor color)
{
    using Glyph = NavigationButton::Glyph;
    const bool backwards = glyph == Glyph::SkipToStart || glyph == Glyph::Rewind;
    const bool bar = glyph == Glyph::SkipToStart || glyph == Glyph::SkipToEnd;

    const double height = std::min(box.height() * 0.5, box.width() * 0.4);
    const double triangle = height * 0.8;          // width of one triangle
    const double barWidth = bar ? std::max(2.0, height * 0.18) : 0.0;
    const double width = 2 * triangle + barWidth;
    const double left = box.center().x() - width / 2;
    const double top = box.center().y() - height / 2;

    QPainterPath path;
    const auto addTriangle = [&](double x) {
        // Points right; mirrored below for the backward glyphs.
        path.moveTo(x, top);
        path.lineTo(x + triangle, top + height / 2);
        path.lineTo(x, top + height);
        path.closeSubpath();
    };
    addTriangle(left);
    addTriangle(left + triangle);
    if (bar)
        path.addRect(QRectF(left + 2 * triangle, top, barWidth, height));

    painter.save();
    if (backwards) {
        // Mirror about the glyph's vertical centre line.
        const double axis = box.center().x();
        painter.translate(axis, 0);
        painter.scale(-1, 1);
        painter.translate(-axis, 0);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

} // namespace

NavigationButton::NavigationButton(Glyph glyph, const QString& accessibleName, QWidget* parent)
    : HoverButton(QString(), parent)
    , m_glyph(glyph)
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
}

QImage NavigationButton::GlyphImage(Glyph glyph, QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawGlyph(painter, glyph, QRectF(QPointF(0, 0), QSizeF(size)), color);
    return image;
}

void NavigationButton::paintEvent(QPaintEvent* event)
{
    HoverButton::paintEvent(event);
    // The glyph takes the caption's colours: the button-text colour, black
    // under the mouse.
    QColor color = IsHovered() ? QColor(Qt::black) : palette().color(QPalette::ButtonText);
    if (!isEnabled())
        color = palette().color(QPalette::Disabled, QPalette::ButtonText);
    QPainter painter(this);
    const int shift = isDown() ? 1 : 0;
    DrawGlyph(painter, m_glyph, QRectF(rect().translated(shift, shift)), color);
}

} // namespace halvik
