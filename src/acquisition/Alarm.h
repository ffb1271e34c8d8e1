#pragma once

#include <QString>

namespace halvik {

// When a live value reaches the alarm threshold. The unit comparison is
// exact and case-sensitive: an unknown unit never raises the alarm.
struct AlarmSettings {
    bool on = false;
    QString unit;         // "CPS" or "mRh"
    double threshold = 0;
};

[[nodiscard]] inline bool CpsAlarmReached(const AlarmSettings& alarm, double countsPerSecond)
{
    return alarm.on && alarm.unit == QLatin1String("CPS") && countsPerSecond >= alarm.threshold;
}

// The dose is compared in whatever unit it is shown: milli-units in the
// Second mode, micro-units in the others.
[[nodiscard]] inline bool DoseAlarmReached(const AlarmSettings& alarm, double dose)
{
    return alarm.on && alarm.unit == QLatin1String("mRh") && dose >= alarm.threshold;
}

} // namespace halvik
