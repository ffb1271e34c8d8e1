/*
 * Style helpers: text colour chosen from the backdrop, per-channel colour blending, an automatic
 * axis preset and a sans font.
 */
#include "ChartStyle.h"

#include <cmath>

namespace halvik {

QColor ChartStyle::TextColor() const
{
    // An unfilled backdrop always gets black text.
    const bool darkBackdrop = backdropFill && backdropColor.lightnessF() < 0.45;
    return darkBackdrop ? QColor(Qt::white) : QColor(Qt::black);
}

QColor ChartStyle::Blend(const QColor& from, const QColor& to, double amount)
{
    // Each channel rounds to nearest, e.g. 0 toward 255 at 0.35 gives 89; the result is opaque.
    const auto mix = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return {mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue())};
}

ChartStyle::AxisSettings ChartStyle::AutomaticAxis()
{
    AxisSettings axis;
    axis.automatic = true;
    return axis;
}

QFont ChartStyle::SansFont(int pointSize, int weight)
{
    QFont font(QStringLiteral("Arial"), pointSize, weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace halvik
