/*
 * Keeps the settings in force for one path and passes every reading to SettingsLoad::Read over
 * them. Load replaces them and emits Changed only on a difference; Save reloads only after a
 * successful write.
 */
#include "SettingsStore.h"

#include "settings/SettingsFile.h"

#include <utility>

namespace halvik {

SettingsStore::SettingsStore(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
{
}

SettingsLoad SettingsStore::Read(SettingsRead mode) const
{
    return SettingsLoad::Read(m_path, m_current, mode);
}

SettingsLoad SettingsStore::Load()
{
    SettingsLoad load = Read(SettingsRead::Window);
    // Settings' defaulted == compares every member, so a reload that reads the same values emits
    // nothing.
    if (load.settings != m_current) {
        m_current = load.settings;
        emit Changed(m_current);
    }
    return load;
}

Outcome SettingsStore::Save(const SettingsRecord& record)
{
    Outcome written = WriteSettingsFile(m_path, record);
    if (written.Succeeded())
        (void)Load();
    return written;
}

} // namespace halvik
