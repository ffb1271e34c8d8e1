#pragma once

#include <QLineEdit>

namespace halvik {

// A line edit whose frame is copied from a picture instead of being drawn.
//
// A window's live values change every second, and the style's rounded,
// antialiased frame costs several times what the digits do. The box draws
// the frame once for each look it takes (size, palette, focus, enabled,
// pixel ratio, application style), keeps the picture, and copies it; the
// text, the selection and everything else a line edit does stay the line
// edit's own. A picture is used only once it has shown, over every
// background value, the very pixels the style's drawing gives; a look for
// which it cannot, a printer or an SVG file (no raster), and a painter that
// is turned, scaled or fades get the style's drawing, as a line edit does.
class ValueBox : public QLineEdit {
    Q_OBJECT

public:
    explicit ValueBox(const QString& text, QWidget* parent = nullptr);
    explicit ValueBox(QWidget* parent = nullptr);

    // All boxes together: how many frame pictures they made (one per new
    // look), and how many paints copied one instead of drawing the frame.
    struct FrameCounts {
        int made = 0;
        int copied = 0;
    };
    [[nodiscard]] static FrameCounts Frames();
};

} // namespace halvik
