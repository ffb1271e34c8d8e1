#pragma once

#include <string>

namespace halvik {

// The text of a number in a plot file: "." as the decimal separator whatever
// the locale, no thousands separators and no exponent; at most 15 significant
// digits, trailing zeros dropped; a whole number without a point ("37"); a
// magnitude below 1 without the zero before the point (".052", "-.5"); zero as
// "0". A value that is not finite is written as "0", which is also how any
// reader of the file would take it.
[[nodiscard]] std::string PlotNumberText(double value);

} // namespace halvik
