#pragma once

#include "settings/Settings.h"

#include <QString>

#include <cstdint>

namespace halvik {

// The eight values of the settings file as they are written: texts exactly as
// the dialog's controls give them ("StandardUS"/"SI", "On"/"Off",
// "CPS"/"mRh", the threshold as typed) and the three colours as colour values.
struct SettingsRecord {
    QString chartTitle;
    QString unitSystem;
    QString alarmState;
    QString alarmUnit;
    QString alarmThreshold;
    std::int32_t chartColor = 0;
    std::int32_t plotColor = 0;
    std::int32_t gridColor = 0;

    // What the dialog's Defaults puts in place.
    [[nodiscard]] static SettingsRecord Defaults();
    // The record a window reading it back would apply as `settings`: the
    // alarm as "On"/"Off", the threshold as plain decimal text. (A window's
    // settings never hold ChartColor::Keep.)
    [[nodiscard]] static SettingsRecord From(const Settings& settings);

    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

} // namespace halvik
