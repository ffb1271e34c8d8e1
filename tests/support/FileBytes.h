#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace halvik::testing {

// The bytes of a file, or "<missing>" when it cannot be opened, so that a
// comparison that fails shows which it was.
[[nodiscard]] inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

} // namespace halvik::testing
