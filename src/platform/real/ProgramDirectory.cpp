#include "ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace halvik {

QString FindProgramDirectory()
{
    return FindProgramDirectory(QCoreApplication::applicationDirPath(),
                                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString FindProgramDirectory(const QString& applicationDir, const QString& userDataDir)
{
    // An installed copy (bin/ beside share/halvik) must not write settings and
    // recordings into bin/, even where it could (root, or a ~/.local install).
    const QString installedData = QDir(applicationDir).filePath(QStringLiteral("../share/halvik"));
    const bool installed = QFileInfo(installedData).isDir();
    if (!installed && QFileInfo(applicationDir).isWritable())
        return applicationDir;

    QDir().mkpath(userDataDir);
    // The sound and the default settings come with the program; a first start
    // copies them, and a file already there (the user's own) stays.
    for (const QString name : {QStringLiteral("Alarm.Wav"), QStringLiteral("Halvik.INI")}) {
        const QString target = QDir(userDataDir).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        QString source = QDir(installedData).filePath(name);
        if (!QFileInfo::exists(source))
            source = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("halvik/") + name);
        if (source.isEmpty())
            source = QDir(applicationDir).filePath(name);
        if (QFile::copy(source, target))
            QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ReadOther);
    }
    return userDataDir;
}

} // namespace halvik
