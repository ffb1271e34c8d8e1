// Writes the default Halvik.INI, as the settings dialog's Defaults and Save
// would, where it does not exist yet: beside the built program, and for the
// installed data directory. A file already there is the user's and is kept.
//
//   default-settings FILE STAMP

#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE STAMP\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (!QFile::exists(path)) {
        if (const halvik::Outcome written = halvik::WriteSettingsFile(path, halvik::SettingsRecord::Defaults());
            written.Failed()) {
            std::fprintf(stderr, "%s\n", qPrintable(written.Reason()));
            return 1;
        }
    }
    QFile stamp(QString::fromLocal8Bit(argv[2]));
    return stamp.open(QIODevice::WriteOnly) ? 0 : 1;
}
