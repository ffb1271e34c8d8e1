#pragma once

#include <QString>

#include <cstdint>

namespace halvik {

// Every user setting as one value, as the settings file holds it and the
// windows apply it. Texts stay as written ("StandardUS"/"SI", "CPS"/"mRh");
// the threshold is kept as a number because that is how the windows use it.
struct Settings {
    QString chartTitle = QStringLiteral("Halvik - Radiation Monitor");
    QString unitSystem; // "StandardUS", or anything else for sievert units
    bool alarmOn = false;
    QString alarmUnit = QStringLiteral("CPS"); // "CPS" or "mRh"
    double alarmThreshold = 0;
    std::int32_t chartColor = 14737632; // backdrop, a colour value (red in the low byte)
    std::int32_t plotColor = 11954481;  // the series
    std::int32_t gridColor = 0;         // grid and axis lines

    friend bool operator==(const Settings&, const Settings&) = default;
};

} // namespace halvik
