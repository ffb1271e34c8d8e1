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
    const QString sound = QDir(userDataDir).filePath(QStringLiteral("Alarm.Wav"));
    if (!QFileInfo::exists(sound)) {
        QString source = QDir(installedData).filePath(QStringLiteral("Alarm.Wav"));
        if (!QFileInfo::exists(source))
            source = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("halvik/Alarm.Wav"));
        if (source.isEmpty())
            source = QDir(applicationDir).filePath(QStringLiteral("Alarm.Wav"));
        QFile::copy(source, sound);
    }
    return userDataDir;
}

} // namespace halvik
