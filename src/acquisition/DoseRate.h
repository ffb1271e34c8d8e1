#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace halvik {

// Counts to dose rate. Up to a period total of 289 the rate is linear
// (0.052 mR/hr per count per second); from 290 on an integer formula with a
// quadratic term takes over. Roentgen units for "StandardUS", sievert units
// (a hundredth) for anything else. The Second mode shows milli-units, the
// other modes micro-units.

[[nodiscard]] bool IsStandardUS(const QString& unitSystem);

// 1000 when the period is longer than 2 seconds (micro-units), else 1.
[[nodiscard]] std::int16_t DoseMultiplierFor(std::int32_t periodLength);

// Decimals of the dose axis maximum. When the mode, the units or the data
// change, the Day mode keeps 5 (its doses are tiny) and the others 3; when the
// chart reports a new point or a repaint, 3 in the Second mode and 2 in the
// others. The two rules differ on purpose: the repaint rule wins on screen
// while acquisition runs.
enum class DoseScaleEvent { SettingsOrMode, ChartNotification };
[[nodiscard]] int DoseScaleDecimals(std::int32_t periodLength, DoseScaleEvent event);

// "mR/hr", "uR/hr", "mSv/hr" or "uSv/hr".
[[nodiscard]] QString DoseUnitCaption(bool secondMode, const QString& unitSystem);

// The integer formula for totals of 290 and more, every step in 64 bits so
// no total overflows it (32-bit steps overflow first at a total of 2178860).
// nullopt only if a step would overflow even 64 bits.
[[nodiscard]] std::optional<double> ShowHighCountDose(std::int64_t total, std::int32_t periodLength,
                                                      const QString& unitSystem);

// The dose of a completed period, before it is rounded for display.
[[nodiscard]] std::optional<double> DoseOfPoint(std::int64_t total, std::int32_t periodLength,
                                                const QString& unitSystem);

// A dose in one unit whatever the mode, for those who keep or compare it
// across modes: micro-units per hour ("uSv/h" or "uR/h"), an exact power of
// ten from the dose as the mode shows it. `dose` is the unrounded dose of
// DoseOfPoint, so that a background level is not rounded to 0 first; the
// result keeps 4 decimals.
[[nodiscard]] double FixedUnitDoseRate(double dose, std::int32_t periodLength);
[[nodiscard]] QString FixedDoseRateUnit(const QString& unitSystem);

// The displayed text of a dose: 3 decimals, halves to even ("15.028", "0.052", "104").
[[nodiscard]] QString DoseText(double dose);

// The dose axis maximum that matches a count axis maximum: the ratio of the
// shown dose to its count base when both are non-zero, otherwise the linear
// factor; rounded half to even to `decimals`.
struct DoseScaleInput {
    double base = 0;              // counts behind the shown dose (CPS or the period total)
    double dose = 0;              // the shown dose
    // The shown dose before it was rounded for the screen (0: not known, the
    // shown one serves). At background two counts and one can round to the
    // same dose, and the axis would flip between two scales from one second
    // to the next while the count axis stays.
    double unroundedDose = 0;
    double countAxisMaximum = 0;
    std::int32_t periodLength = 1;
    std::int16_t doseMultiplier = 1;
    bool standardUS = true;
    int decimals = 3;
};
[[nodiscard]] double DoseAxisMaximum(const DoseScaleInput& in);

} // namespace halvik
