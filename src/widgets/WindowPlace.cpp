#include "WindowPlace.h"

#include <QCoreApplication>
#include <QSettings>
#include <QWidget>

#include <utility>

namespace halvik {

namespace {

QString GeometryKey(const QString& key)
{
    return key + QStringLiteral("/geometry");
}

} // namespace

WindowPlace::WindowPlace(QString path, QString key)
    : m_path(std::move(path))
    , m_key(m_path.isEmpty() ? QString() : std::move(key))
{
}

WindowPlace WindowPlace::OfApplication(QString key)
{
    WindowPlace place;
    place.m_organization = QCoreApplication::organizationName();
    place.m_application = QCoreApplication::applicationName();
    if (!place.m_organization.isEmpty() && !place.m_application.isEmpty())
        place.m_key = std::move(key);
    return place;
}

std::unique_ptr<QSettings> WindowPlace::Open() const
{
    if (!m_path.isEmpty())
        return std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    return std::make_unique<QSettings>(m_organization, m_application);
}

bool WindowPlace::Restore(QWidget* window) const
{
    if (!window || !Keeps())
        return false;
    const QByteArray saved = Open()->value(GeometryKey(m_key)).toByteArray();
    // Qt moves a place that lies off every screen onto one, shrinks a size
    // larger than the screen, and a widget's resize never goes below its
    // minimum size.
    return !saved.isEmpty() && window->restoreGeometry(saved);
}

void WindowPlace::Save(const QWidget* window) const
{
    if (!window || !Keeps())
        return;
    Open()->setValue(GeometryKey(m_key), window->saveGeometry());
}

} // namespace halvik
