#pragma once

#include <QPixmap>

#include <cstdint>

class QWidget;

namespace halvik::modGUIFix {

// Background pictures of windows and panels, stretched to fill them.
//
// A window declares its picture, and that of each panel (a QFrame) on it, when
// it builds its controls:
//
//     modGUIFix::SetBackgroundPicture(this, WindowBackground());
//     modGUIFix::SetBackgroundPicture(pctTO, PanelBackground());
//
// and calls ApplyBackgroundImages(this) as the very first step of its load,
// once its controls exist. That places, behind everything else, one image
// element named "imgBackgroundImage0", "imgBackgroundImage1", ... on the
// window (if it has a picture) and on every panel with a picture that holds
// controls, in the order of the window's controls. A picture on a panel that
// holds nothing (an indicator lamp) is left as it is. Each element follows
// its container's size (a window that grows is filled again), and screen
// readers do not meet it.

// The declared picture lives in this dynamic property of the container.
inline constexpr const char* kBackgroundPictureProperty = "halvikBackgroundPicture";

void SetBackgroundPicture(QWidget* container, const QPixmap& picture);
// A null pixmap when the container has no picture.
[[nodiscard]] QPixmap BackgroundPicture(const QWidget* container);

// Never fails: a window whose elements cannot be made shows no stretched
// pictures, and nothing else changes.
void ApplyBackgroundImages(QWidget* window);

// One element for `container` (the window itself or a panel on it), named
// "imgBackgroundImage" followed by `counter`.
void AddBackgroundImage(QWidget* window, QWidget* container, std::int16_t counter);

// True when a control of `window` sits directly on `panel`.
[[nodiscard]] bool HasChildControls(const QWidget* window, const QWidget* panel);

} // namespace halvik::modGUIFix
