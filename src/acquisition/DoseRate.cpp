/*
 * Turns a period's count total into a dose rate for a unit system and period length, and picks the
 * decimals, captions and axis maximum used to show it. Periods longer than two seconds get a
 * multiplier of 1000 and show micro-units, while shorter ones show milli-units. A total above 289
 * goes through the stepwise integer formula in ShowHighCountDose instead of the linear 0.052
 * factor. Any unit system other than StandardUS divides the result by 100.
 */
#include "DoseRate.h"

#include "common/CheckedMath.h"
#include "common/NumberText.h"

namespace halvik {

bool IsStandardUS(const QString& unitSystem)
{
    return unitSystem == QLatin1String("StandardUS");
}

std::int16_t DoseMultiplierFor(std::int32_t periodLength)
{
    // Periods of one or two seconds are the Second mode, shown in milli-units; longer ones are
    // scaled by 1000 to micro-units.
    return periodLength > 2 ? 1000 : 1;
}

int DoseScaleDecimals(std::int32_t periodLength, DoseScaleEvent event)
{
    if (periodLength <= 2)
        return 3;
    if (event == DoseScaleEvent::ChartNotification)
        return 2;
    return periodLength == 86400 ? 5 : 3;
}

QString DoseUnitCaption(bool secondMode, const QString& unitSystem)
{
    if (IsStandardUS(unitSystem))
        return secondMode ? QStringLiteral("mR/hr") : QStringLiteral("uR/hr");
    return secondMode ? QStringLiteral("mSv/hr") : QStringLiteral("uSv/hr");
}

std::optional<double> ShowHighCountDose(std::int64_t total, std::int32_t periodLength,
                                        const QString& unitSystem)
{
    if (periodLength == 0)
        return std::nullopt;
    // Each step rounds down (whole-number division of non-negative values).
    const std::int64_t a = total / 10;
    const auto a45 = CheckedMul<std::int64_t>(a, 45);
    if (!a45)
        return std::nullopt;
    const std::int64_t b = *a45 / 100;
    const auto b520 = CheckedAdd<std::int64_t>(b, 520);
    if (!b520)
        return std::nullopt;
    const std::int64_t c = *b520 / 10;
    const auto ac = CheckedMul<std::int64_t>(a, c);
    if (!ac)
        return std::nullopt;
    // The last step rounds to the nearest integer, a half going to the even one.
    std::int64_t bigC = *ac / 100;
    const std::int64_t rest = *ac % 100;
    // For a·c=250, bigC=2 with rest 50 and stays 2 (even); for 350, bigC=3 with rest 50 and
    // becomes 4.
    if (rest > 50 || (rest == 50 && bigC % 2 != 0))
        ++bigC;
    double x = double(bigC) / double(periodLength) * DoseMultiplierFor(periodLength);
    if (!IsStandardUS(unitSystem))
        x /= 100;
    return x;
}

std::optional<double> DoseOfPoint(std::int64_t total, std::int32_t periodLength, const QString& unitSystem)
{
    // Totals up to 289 use the linear factor instead: total 100 over period 1 gives 100 · 0.052 =
    // 5.2.
    if (total > 289)
        return ShowHighCountDose(total, periodLength, unitSystem);
    if (periodLength == 0)
        return std::nullopt;
    double x = double(total) / periodLength * 0.052 * DoseMultiplierFor(periodLength);
    if (!IsStandardUS(unitSystem))
        x /= 100;
    return x;
}

QString DoseText(double dose)
{
    return NumberText(dose, 3);
}

double DoseAxisMaximum(const DoseScaleInput& in)
{
    double maximum = 0;
    // When either base or dose is zero, the maximum comes from the linear factor instead.
    if (in.base != 0 && in.dose != 0) {
        maximum = (in.unroundedDose != 0 ? in.unroundedDose : in.dose) / in.base * in.countAxisMaximum;
    } else {
        maximum = 0.052 / in.periodLength * in.countAxisMaximum * in.doseMultiplier;
        if (!in.standardUS)
            maximum /= 100;
    }
    return RoundHalfEven(maximum, in.decimals);
}

double FixedUnitDoseRate(double dose, std::int32_t periodLength)
{
    // The Second mode shows milli-units, the others micro-units.
    const double micro = DoseMultiplierFor(periodLength) == 1 ? dose * 1000 : dose;
    return RoundHalfEven(micro, 4);
}

QString FixedDoseRateUnit(const QString& unitSystem)
{
    return IsStandardUS(unitSystem) ? QStringLiteral("uR/h") : QStringLiteral("uSv/h");
}

} // namespace halvik
