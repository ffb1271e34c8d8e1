#pragma once

#include "common/Outcome.h"
#include "settings/Settings.h"
#include "settings/SettingsLoad.h"
#include "settings/SettingsRecord.h"

#include <QObject>
#include <QString>

namespace halvik {

// The settings file of one program directory and the settings in force.
//
// Every reader of Halvik.INI goes through here, each in its own way
// (SettingsRead): the main window loads it into the settings in force, the
// viewer takes its three colours, the settings dialog shows it. The dialog's
// Save is the one writer.
//
// The file is opened, read or written and closed within each call; nothing is
// held open between calls.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    // `path` is SettingsFilePath() of the program directory. Until the first
    // Load(), the settings in force are kSettingsBeforeRead.
    explicit SettingsStore(QString path, QObject* parent = nullptr);

    [[nodiscard]] const QString& Path() const { return m_path; }
    // The settings in force: those before any reading, then what the last
    // Load() or Save() left.
    [[nodiscard]] const Settings& Current() const { return m_current; }

    // Reads the file as `mode` says over Current(), which it does not change.
    [[nodiscard]] SettingsLoad Read(SettingsRead mode) const;

    // The main window's load: the values read, up to the first step the file
    // does not have, replace those in force; the rest stay. The answer says
    // where the reading stopped (ChartTitle: no file). Changed follows when
    // the settings in force are now different.
    SettingsLoad Load();

    // Writes the file durably. Once it is written, the settings in force are
    // what it now holds, loaded as Load() does (Changed follows when they
    // differ). A write that fails leaves the previous file and the settings
    // in force as they were, and says why.
    [[nodiscard]] Outcome Save(const SettingsRecord& record);

signals:
    // The settings in force have changed, by a Load() or a Save().
    void Changed(const halvik::Settings& settings);

private:
    QString m_path;
    Settings m_current = kSettingsBeforeRead;
};

} // namespace halvik
