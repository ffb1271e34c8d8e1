#pragma once

#include <QImage>

namespace halvik {

// The picture in at most `colours` colours (median cut, no dithering), as an
// indexed image: a window's brushed-metal texture keeps a true-colour PNG
// large, and 256 well-chosen colours look the same on a README page.
[[nodiscard]] QImage ToPalette(const QImage& picture, int colours = 256);

} // namespace halvik
