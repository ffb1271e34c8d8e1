#pragma once

#include <QColor>
#include <QPixmap>

namespace halvik {

enum class LedColor { Off, Blue, Green, Red };

// A round indicator lamp drawn in code: a lit lamp glows, an unlit one is a
// dull grey glass.
[[nodiscard]] QPixmap LedPixmap(LedColor color, int diameter);

// The lamp's main colour, for tests and for anything drawn to match it.
[[nodiscard]] QColor LedBaseColor(LedColor color);

} // namespace halvik
