#include "SettingsRecord.h"

#include "common/NumberText.h"

namespace halvik {

SettingsRecord SettingsRecord::Defaults()
{
    return {QStringLiteral("Halvik - Radiation Monitor"),
            QStringLiteral("StandardUS"),
            QStringLiteral("Off"),
            QStringLiteral("CPS"),
            QStringLiteral("0"),
            14737632,
            11954481,
            0};
}

SettingsRecord SettingsRecord::From(const Settings& settings)
{
    // Ten decimals keep any threshold a person types; NumberText drops the
    // trailing zeros.
    return {settings.chartTitle,
            settings.unitSystem,
            settings.alarmOn ? QStringLiteral("On") : QStringLiteral("Off"),
            settings.alarmUnit,
            NumberText(settings.alarmThreshold, 10),
            settings.chartColor,
            settings.plotColor,
            settings.gridColor};
}

} // namespace halvik
