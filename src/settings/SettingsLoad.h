#pragma once

#include "settings/Settings.h"

#include <QString>

namespace halvik {

// The settings file read in one call, for a window that applies a whole
// Settings value: each value read replaces the one in `current`, in file
// order, up to the first failure.
struct SettingsLoad {
    enum class Step {
        ChartTitle,
        UnitSystem,
        AlarmState,
        AlarmUnit,
        AlarmThreshold,
        ChartColor,
        PlotColor,
        GridColor,
        Done,
    };

    Settings settings;
    // The first value that could not be read (the file is missing, or it
    // ended there); Done when all eight were read.
    Step failedAt = Step::Done;

    [[nodiscard]] bool Complete() const { return failedAt == Step::Done; }

    // A colour field that is not a number keeps the colour of `current`, as
    // the chart does when handed -1, -1, -1.
    [[nodiscard]] static SettingsLoad Read(const QString& path, const Settings& current);
};

} // namespace halvik
