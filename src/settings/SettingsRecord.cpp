#include "SettingsRecord.h"

#include "common/NumberText.h"

namespace halvik {

SettingsRecord SettingsRecord::Defaults()
{
    return From(kDefaultSettings);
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
            settings.chartColor.Value(),
            settings.plotColor.Value(),
            settings.gridColor.Value()};
}

} // namespace halvik
