#pragma once

#include "common/ColorValue.h"

#include <QString>

namespace halvik {

// Every user setting as one value, as the settings file holds it and the
// windows apply it. Texts stay as written ("StandardUS"/"SI", "CPS"/"mRh");
// the threshold is kept as a number because that is how the windows use it.
//
// The member values are the defaults (kDefaultSettings below): the one place
// where a default setting is written down.
struct Settings {
    QString chartTitle = QStringLiteral("Halvik - Radiation Monitor");
    QString unitSystem = QStringLiteral("StandardUS"); // anything but "StandardUS" means sievert units
    bool alarmOn = false;
    QString alarmUnit = QStringLiteral("CPS"); // "CPS" or "mRh"
    double alarmThreshold = 0;
    ChartColor chartColor{14737632}; // backdrop, light grey
    ChartColor plotColor{11954481};  // the series, a medium blue
    ChartColor gridColor{0};         // grid and axis lines, black

    friend bool operator==(const Settings&, const Settings&) = default;
};

// What the settings dialog's Defaults puts in place, and so what a Save right
// after it writes.
inline const Settings kDefaultSettings{};

// What a main window holds before it has read the file, and keeps when there
// is no file: no unit system (so the sievert units, as for any text other
// than "StandardUS"), the alarm off, no alarm unit, a threshold of 0. These
// differ from the defaults on purpose: a window that has read nothing runs
// with no choice made rather than with choices nobody saved. Title and
// colours are the defaults.
inline const Settings kSettingsBeforeRead{.unitSystem = {}, .alarmOn = false, .alarmUnit = {}, .alarmThreshold = 0};

} // namespace halvik
