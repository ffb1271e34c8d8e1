/*
 * Walks the settings file in eight steps of one or two fields each, reading every field of a step
 * before deciding whether to stop, and applies the step's last field to a copy of the settings
 * passed in. failedAt records the first step short of fields in every mode; Window and ColoursOnly
 * stop there, while Dialog carries on with the last field read, so for it failedAt only reports.
 * Take turns one field into one setting as the mode asks.
 */
#include "SettingsLoad.h"

#include "common/NumberText.h"
#include "settings/SettingsFileReader.h"
#include "settings/SettingsRecord.h"
#include "settings/SettingsValues.h"

#include <optional>

namespace halvik {

namespace {

using Step = SettingsLoad::Step;

// Each step's fields: its marker line where it has one, then its value.
struct StepFields {
    Step step;
    int fields;
};
// The counts add up to fourteen, the file's field count; a step's value is its last field, so its
// marker line is read and dropped.
constexpr StepFields kSteps[] = {
    {Step::ChartTitle, 2}, {Step::UnitSystem, 2}, {Step::AlarmState, 2}, {Step::AlarmUnit, 1},
    {Step::AlarmThreshold, 1}, {Step::ChartColor, 2}, {Step::PlotColor, 2}, {Step::GridColor, 2},
};

// The value of `step` read from `field` into `load`.
void Take(SettingsLoad& load, Step step, const QString& field, SettingsRead mode)
{
    Settings& s = load.settings;
    const bool dialog = mode == SettingsRead::Dialog;
    switch (step) {
    case Step::ChartTitle:
        s.chartTitle = field;
        break;
    case Step::UnitSystem:
        s.unitSystem = TrimBlanks(field);
        if (dialog && s.unitSystem != u"StandardUS")
            s.unitSystem = QStringLiteral("SI");
        break;
    case Step::AlarmState:
        // The two readers part on any word but "On" and "Off" ("ON" is off
        // for the window, on for the dialog).
        s.alarmOn = dialog ? TrimBlanks(field) != u"Off" : TrimBlanks(field) == u"On";
        break;
    case Step::AlarmUnit:
        s.alarmUnit = TrimBlanks(field);
        if (dialog && s.alarmUnit != u"CPS")
            s.alarmUnit = QStringLiteral("mRh");
        break;
    case Step::AlarmThreshold:
        // thresholdText keeps the trimmed field so the dialog shows and saves it as written, while
        // alarmThreshold holds only its number.
        s.alarmThreshold = NumericValue(field);
        load.thresholdText = TrimBlanks(field);
        break;
    case Step::ChartColor:
        s.chartColor = ColorField(field, s.chartColor);
        break;
    case Step::PlotColor:
        s.plotColor = ColorField(field, s.plotColor);
        break;
    case Step::GridColor:
        s.gridColor = ColorField(field, s.gridColor);
        break;
    case Step::Done:
        break;
    }
}

bool IsColor(Step step)
{
    return step == Step::ChartColor || step == Step::PlotColor || step == Step::GridColor;
}

} // namespace

SettingsLoad SettingsLoad::Read(const QString& path, const Settings& current, SettingsRead mode)
{
    SettingsLoad load;
    load.settings = current;
    // Outside the main window the colours start as Keep(), so a colour the file lacks reads as
    // kept rather than as the current colour.
    if (mode != SettingsRead::Window)
        load.settings.chartColor = load.settings.plotColor = load.settings.gridColor = ChartColor::Keep();

    SettingsFileReader file(path);
    // last outlives each step, which is what lets Dialog reuse the last field of a short file for
    // every step after it.
    std::optional<QString> last; // the last field the file had
    for (const auto& [step, count] : kSteps) {
        bool whole = true;
        for (int i = 0; i < count; ++i) {
            if (std::optional<QString> field = file.ReadField())
                last = std::move(field);
            else
                whole = false;
        }
        if (!whole && load.failedAt == Step::Done)
            load.failedAt = step;
        // Example, a file of three fields "[ChartTitle]", "T", "[UnitOptions]": the unit step
        // reads its marker and then fails, so failedAt is UnitSystem; Window stops there, while
        // Dialog takes "[UnitOptions]" as the unit system ("SI") and as the alarm word (on).
        if (mode == SettingsRead::Dialog ? !last.has_value() : !whole)
            break;
        // ColoursOnly still reads the first eight fields so the colours come from their own
        // places, but applies only the colour steps.
        if (mode != SettingsRead::ColoursOnly || IsColor(step))
            Take(load, step, *last, mode);
    }

    // Only a file with no field at all gives the defaults, and then thresholdText is the defaults'
    // threshold text rather than empty.
    if (mode == SettingsRead::Dialog && !last) {
        load.settings = kDefaultSettings;
        load.thresholdText = SettingsRecord::Defaults().alarmThreshold;
    }
    return load;
}

} // namespace halvik
