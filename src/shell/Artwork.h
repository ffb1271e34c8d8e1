#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

namespace halvik {

// Halvik's pictures, drawn in code so they stay sharp at any scale and need
// no image files.

// The logo: an instrument dial over the radiation trefoil. `size` is in
// device-independent pixels; the picture holds size x devicePixelRatio
// device pixels.
[[nodiscard]] QPixmap Logo(int size = 128, qreal devicePixelRatio = 1.0);
// Draws the logo into `bounds` (a square). The icon generator uses it to write
// the installed SVG and PNG icons, so the window icon and the desktop's agree.
void PaintLogo(QPainter& painter, const QRectF& bounds);

// The application's window icon, at the usual icon sizes.
[[nodiscard]] QIcon AppIcon();

} // namespace halvik
