#pragma once

#include "settings/Settings.h"

#include <QString>

namespace halvik {

// The three ways the program takes the settings file. Each walks the same
// fourteen fields in the same steps (marker and title, marker and unit
// system, marker and alarm state, alarm unit, threshold, then marker and
// colour three times); they differ in what they do with a field and with a
// file that ends early.
enum class SettingsRead {
    // The main window's: each value read replaces the one in `current`, in
    // file order, up to the first step whose fields the file does not have;
    // the rest stay as they were. Unit system and alarm unit are trimmed; the
    // alarm is on exactly when its word, trimmed, is "On"; the threshold is
    // its leading number. A colour that is not a number keeps the colour of
    // `current`.
    Window,
    // The viewer's: the first eight fields passed over, then the three
    // colours up to the first one the file does not have. A colour not read,
    // or not a number, is ChartColor::Keep(); the other values are those of
    // `current`.
    ColoursOnly,
    // The settings dialog's: it never stops. A field the file does not have
    // repeats the last field it had, so the last line of a short file fills
    // every value after it. The words as the dialog shows them: "StandardUS"
    // when the unit system, trimmed, is exactly that, else "SI"; the alarm
    // off exactly when its word, trimmed, is "Off"; "CPS" when the alarm unit,
    // trimmed, is exactly that, else "mRh". A colour that is not a number is
    // ChartColor::Keep(). A file with no field at all (none there yet) gives
    // kDefaultSettings.
    Dialog,
};

// One reading of the settings file.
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
    // The threshold field trimmed, as the dialog shows it and saves it back;
    // empty when the reading did not take it.
    QString thresholdText;
    // The first step whose fields the file does not have (ChartTitle when
    // there is no file); Done when it has all fourteen.
    Step failedAt = Step::Done;

    [[nodiscard]] bool Complete() const { return failedAt == Step::Done; }
    // Whether the file had every field of `step`.
    [[nodiscard]] bool Reached(Step step) const { return int(step) < int(failedAt); }

    // Reads the file at `path` as `mode` says, over `current`.
    [[nodiscard]] static SettingsLoad Read(const QString& path, const Settings& current,
                                           SettingsRead mode = SettingsRead::Window);
};

} // namespace halvik
