/*
 * Keeps the alarm-latch preference in QSettings, opening a fresh store on every read and write:
 * the INI file at the given path when one was set, otherwise the native store named by the
 * application's organisation and application names.
 */
#include "UserSettings.h"

#include <QCoreApplication>
#include <QSettings>

namespace halvik {

namespace {

const QString kAlarmLatch = QStringLiteral("alarm/keep_until_acknowledged");

} // namespace

UserSettings::UserSettings(QString path)
    : m_path(std::move(path))
{
}

std::unique_ptr<QSettings> UserSettings::Open() const
{
    if (!m_path.isEmpty())
        return std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    // Without an organisation name there is no store, so AlarmLatch reads false and SetAlarmLatch
    // drops the value.
    if (QCoreApplication::organizationName().isEmpty())
        return nullptr;
    return std::make_unique<QSettings>(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

bool UserSettings::AlarmLatch() const
{
    const std::unique_ptr<QSettings> settings = Open();
    return settings && settings->value(kAlarmLatch, false).toBool();
}

void UserSettings::SetAlarmLatch(bool latch)
{
    if (const std::unique_ptr<QSettings> settings = Open())
        settings->setValue(kAlarmLatch, latch);
}

} // namespace halvik
