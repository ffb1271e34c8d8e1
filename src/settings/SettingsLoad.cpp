#include "SettingsLoad.h"

#include "settings/SettingsFileReader.h"

namespace halvik {

namespace {

// The colour value of a split colour; the value as it was for -1, -1, -1.
std::int32_t ColorOrKeep(const Rgb& rgb, std::int32_t kept)
{
    if (rgb.red < 0 || rgb.green < 0 || rgb.blue < 0)
        return kept;
    return ColorValue(rgb.red, rgb.green, rgb.blue);
}

} // namespace

SettingsLoad SettingsLoad::Read(const QString& path, const Settings& current)
{
    SettingsLoad load{current, Step::ChartTitle};
    Settings& s = load.settings;
    SettingsFileReader file(path);

    const std::optional<QString> title = file.ReadChartTitle();
    if (!title)
        return load;
    s.chartTitle = *title;

    load.failedAt = Step::UnitSystem;
    const std::optional<QString> unitSystem = file.ReadUnitSystem();
    if (!unitSystem)
        return load;
    s.unitSystem = *unitSystem;

    load.failedAt = Step::AlarmState;
    const std::optional<bool> alarmOn = file.ReadAlarmOn();
    if (!alarmOn)
        return load;
    s.alarmOn = *alarmOn;

    load.failedAt = Step::AlarmUnit;
    const std::optional<QString> alarmUnit = file.ReadAlarmUnit();
    if (!alarmUnit)
        return load;
    s.alarmUnit = *alarmUnit;

    load.failedAt = Step::AlarmThreshold;
    const std::optional<double> threshold = file.ReadAlarmThreshold();
    if (!threshold)
        return load;
    s.alarmThreshold = *threshold;

    for (auto [step, color] : {std::pair{Step::ChartColor, &s.chartColor}, std::pair{Step::PlotColor, &s.plotColor},
                               std::pair{Step::GridColor, &s.gridColor}}) {
        load.failedAt = step;
        const std::optional<Rgb> rgb = file.ReadColor();
        if (!rgb)
            return load;
        *color = ColorOrKeep(*rgb, *color);
    }
    load.failedAt = Step::Done;
    return load;
}

} // namespace halvik
