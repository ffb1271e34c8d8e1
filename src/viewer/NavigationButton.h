#pragma once

#include "widgets/HoverButton.h"

#include <QColor>
#include <QImage>
#include <QSize>

namespace halvik {

// A hover button whose caption is a media-control glyph drawn in code (the
// symbol font such captions once came from is not to be had everywhere). It
// has no text; its accessible name says what it does.
class NavigationButton : public HoverButton {
    Q_OBJECT

public:
    enum class Glyph { SkipToStart, Rewind, FastForward, SkipToEnd };

    NavigationButton(Glyph glyph, const QString& accessibleName, QWidget* parent = nullptr);

    [[nodiscard]] Glyph GlyphShown() const { return m_glyph; }

    // The glyph alone on a transparent image, as the button draws it.
    [[nodiscard]] static QImage GlyphImage(Glyph glyph, QSize size, QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_glyph;
};

} // namespace halvik
