#include "ChartScale.h"

#include "common/NumberText.h"

#include <array>
#include <cmath>

namespace halvik {

namespace {

// m × 10^k computed so that the decimal fractions come out as close as a
// double allows: 2.5 / 10 is exactly 0.25, 2.5 * 0.1 is not.
double Scaled(double mantissa, int exponent)
{
    return exponent >= 0 ? mantissa * std::pow(10.0, exponent) : mantissa / std::pow(10.0, -exponent);
}

} // namespace

double ChartScale::NiceCeiling(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return value;
    int exponent = int(std::floor(std::log10(value)));
    // log10 may land one off near exact powers of ten; settle it on the
    // decade that holds the value.
    if (Scaled(1.0, exponent) > value)
        --exponent;
    else if (Scaled(10.0, exponent) <= value)
        ++exponent;
    // A value that is already round (within the last bits of a double) is
    // its own ceiling: 0.3 entered as text must give 0.5, but 2.5 gives 2.5.
    const double tolerance = value * 1e-12;
    static constexpr std::array<double, 5> kMantissas{1.0, 2.0, 2.5, 5.0, 10.0};
    for (const double mantissa : kMantissas) {
        const double candidate = Scaled(mantissa, exponent);
        if (candidate >= value - tolerance)
            return std::isfinite(candidate) ? candidate : value;
    }
    return value;
}

int ChartScale::LabelDecimals(double step)
{
    step = std::fabs(step);
    if (!std::isfinite(step) || step == 0.0)
        return 0;
    // Two digits below the step's leading digit cover steps like 0.25 or
    // 0.052 and absorb the rounding of min + i * step.
    const int decimals = 2 - int(std::floor(std::log10(step)));
    return decimals < 0 ? 0 : (decimals > 12 ? 12 : decimals);
}

QString ChartScale::LabelText(double value, int decimals)
{
    return NumberText(value, decimals);
}

} // namespace halvik
