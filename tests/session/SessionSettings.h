#pragma once

#include "session/MonitorSession.h"

namespace halvik::testing {

// Changes some of the settings in force, as a saved settings dialog would.
template <typename Change>
void ChangeSettings(MonitorSession& session, Change change)
{
    Settings settings = session.AppliedSettings();
    change(settings);
    session.ApplySettings(settings);
}

inline void SetUnits(MonitorSession& session, const QString& units)
{
    ChangeSettings(session, [&](Settings& s) { s.unitSystem = units; });
}

inline void SetAlarm(MonitorSession& session, const QString& unit, double threshold)
{
    ChangeSettings(session, [&](Settings& s) {
        s.alarmOn = true;
        s.alarmUnit = unit;
        s.alarmThreshold = threshold;
    });
}

} // namespace halvik::testing
