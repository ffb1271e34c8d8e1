#pragma once

#include <QPixmap>

namespace halvik {

// The backgrounds of Halvik's windows, drawn in code so they stay sharp at
// any scale and need no image files. Every window and panel shares one copy
// of each.

// Brushed metal in light grey, the background of every window.
[[nodiscard]] QPixmap WindowBackground();
// Brushed metal in blue-grey, the background of the panels on a window.
[[nodiscard]] QPixmap PanelBackground();

} // namespace halvik
