#include "ChartScale.h"

#include "common/NumberText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

namespace halvik::ChartScale {

namespace {

// m × 10^k computed so that the decimal fractions come out as close as a
// double allows: 2.5 / 10 is exactly 0.25, 2.5 * 0.1 is not.
double Scaled(double mantissa, int exponent)
{
    return exponent >= 0 ? mantissa * std::pow(10.0, exponent) : mantissa / std::pow(10.0, -exponent);
}

// Equal ends: one label where both ends sit.
QVector<Tick> SingleTick(double value)
{
    return {Tick{value, LabelText(value, 6)}};
}

QVector<Tick> RoundStepsFromZero(Range range, int divisions)
{
    const double span = range.maximum - range.minimum;
    const double step = NiceCeiling(span / divisions);
    const int decimals = LabelDecimals(step);
    // The tolerance keeps a minimum that is a multiple of the step (within
    // the last bits) marked, instead of starting one step above it.
    const double first = std::ceil(range.minimum / step - 1e-9);
    QVector<Tick> ticks;
    // A round step is never below span / divisions, so the marks fit well
    // within twice the divisions; the bound only guards the loop.
    for (int i = 0; i <= 2 * divisions; ++i) {
        const double value = (first + i) * step;
        if (value > range.maximum + step * 1e-9)
            break;
        ticks.append({value, LabelText(value, decimals)});
    }
    return ticks;
}

QVector<Tick> EqualSteps(Range range, int divisions)
{
    const double step = (range.maximum - range.minimum) / divisions;
    const int decimals = LabelDecimals(step);
    QVector<Tick> ticks;
    for (int i = 0; i <= divisions; ++i) {
        // The top mark is the maximum itself, not the sum that should reach it.
        const double value = i == divisions ? range.maximum : range.minimum + step * i;
        ticks.append({value, LabelText(value, decimals)});
    }
    return ticks;
}

} // namespace

double NiceCeiling(double value)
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

int LabelDecimals(double step)
{
    step = std::fabs(step);
    if (!std::isfinite(step) || step == 0.0)
        return 0;
    // Two digits below the step's leading digit cover steps like 0.25 or
    // 0.052 and absorb the rounding of min + i * step.
    const int decimals = 2 - int(std::floor(std::log10(step)));
    return decimals < 0 ? 0 : (decimals > 12 ? 12 : decimals);
}

QString LabelText(double value, int decimals)
{
    return NumberText(value, decimals);
}

QVector<Tick> Ticks(Range range, int divisions, bool automatic)
{
    const double span = range.maximum - range.minimum;
    if (!std::isfinite(span) || span == 0.0)
        return SingleTick(range.minimum);
    divisions = std::max(divisions, 1);
    if (automatic && range.minimum < 0.0)
        return RoundStepsFromZero(range, divisions);
    return EqualSteps(range, divisions);
}

int CategoryLabelEvery(int rows, double slot, double room)
{
    // 64-bit steps: the decade after a large row count would not fit an int.
    std::int64_t every = 1;
    for (std::int64_t decade = 1; decade <= rows; decade *= 10) {
        every = decade;
        if (double(every) * slot >= room)
            break;
        every = 2 * decade;
        if (double(every) * slot >= room)
            break;
        every = 5 * decade;
        if (double(every) * slot >= room)
            break;
    }
    return int(std::clamp<std::int64_t>(every, 1, INT_MAX));
}

bool CategoryRowLabelled(int row, int every)
{
    every = std::max(every, 1);
    return (row == 1 && every >= 5) || row % every == 0;
}

int GridEvery(int labelEvery, double slot, int rows, double minimumGap)
{
    std::int64_t every = std::max(labelEvery, 1);
    while (double(every) * slot < minimumGap && every < rows)
        every *= 2;
    return int(std::min<std::int64_t>(every, INT_MAX));
}

int ValueLabelEvery(double tickSpacing, double labelHeight)
{
    int every = 1;
    for (const int candidate : {1, 2, 5, 10}) {
        every = candidate;
        if (tickSpacing * every >= labelHeight)
            break;
    }
    return every;
}

} // namespace halvik::ChartScale
