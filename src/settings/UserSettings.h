#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace halvik {

// The user's own preferences, kept in the user's configuration (Halvik.conf
// beside the windows' places), never in Halvik.INI, whose format is fixed and
// which belongs to the program directory.
class UserSettings {
public:
    // The running program's settings as it named itself (QCoreApplication's
    // organisation and application). A program that gave no organisation
    // name (a tool) keeps nothing and reads the defaults.
    UserSettings() = default;
    // Kept in the INI file at `path` instead.
    explicit UserSettings(QString path);

    // A lit alarm stays lit until a person acknowledges it. Off by default.
    [[nodiscard]] bool AlarmLatch() const;
    void SetAlarmLatch(bool latch);

private:
    [[nodiscard]] std::unique_ptr<QSettings> Open() const;
    QString m_path;
};

} // namespace halvik
