/*
 * Plot-file numbers: up to 15 significant digits, exact rounding, no leading zero.
 */
#include "PlotNumberText.h"

#include "common/NumberText.h"

namespace halvik {

std::string PlotNumberText(double value)
{
    return SignificantText(value, 15, SignificantRounding::Exact, LeadingZero::Dropped);
}

} // namespace halvik
