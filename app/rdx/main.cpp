// halvik-rdx: a recording's facts and its CSV, for scripts and for machines
// that run the logger without a screen.

#include "LoadRecording.h"
#include "RdxOptions.h"
#include "RecordingFacts.h"

#include "platform/real/ProgramDirectory.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "viewer/CsvExport.h"
#include "viewer/ViewerStatistics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

int Fail(const QString& reason, int status = 2)
{
    std::fprintf(stderr, "halvik-rdx: %s\n", qPrintable(reason));
    return status;
}

bool WriteOut(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The window's names, so that the default settings file is the one the
    // window and the logger use.
    QCoreApplication::setApplicationName(QStringLiteral("Halvik"));
    QCoreApplication::setOrganizationName(QStringLiteral("Halvik"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));

    halvik::RdxOptions options;
    if (const halvik::Outcome parsed = halvik::ParseRdxOptions(QCoreApplication::arguments(), options);
        parsed.Failed())
        return Fail(parsed.Reason());
    if (options.help) {
        std::fputs(qPrintable(halvik::RdxHelpText()), stdout);
        return 0;
    }

    // The unit system as the viewer takes it; without a file, as a window
    // that has read none (the sievert units).
    QString settingsPath = options.settingsFile;
    if (settingsPath.isEmpty()) {
        settingsPath = halvik::SettingsFilePath(halvik::FindProgramDirectory());
    } else if (const QFileInfo settings(settingsPath); !settings.isFile()) {
        // A settings file named but not there would quietly change the unit.
        return Fail(QStringLiteral("--settings: %1 %2")
                        .arg(QDir::toNativeSeparators(settingsPath),
                             settings.exists() ? QStringLiteral("is not a regular file") : QStringLiteral("does not exist")));
    }
    const QString unitSystem = QFileInfo(settingsPath).isFile()
                                   ? halvik::SettingsStore(settingsPath).Read(halvik::SettingsRead::Window).settings.unitSystem
                                   : halvik::kSettingsBeforeRead.unitSystem;

    halvik::ViewerData data;
    halvik::TimeMode mode = halvik::kTimeModes[0];
    if (const halvik::Outcome loaded = halvik::LoadRecording(options.file, data, mode); loaded.Failed())
        return Fail(loaded.Reason());

    switch (options.command) {
    case halvik::RdxOptions::Command::Info: {
        const halvik::RecordingFacts facts = halvik::FactsOf(options.file, data, mode, unitSystem);
        const QByteArray text = options.json ? halvik::FactsJson(facts) : halvik::FactsText(facts).toUtf8();
        if (!WriteOut(text))
            return Fail(QStringLiteral("standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))), 1);
        return 0;
    }
    case halvik::RdxOptions::Command::Csv: {
        (void)data.SetUpScale(options.scale);
        QFile out;
        if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
            return Fail(QStringLiteral("standard output: %1").arg(out.errorString()), 1);
        const halvik::CsvExportResult written =
            halvik::WriteCsv(data, halvik::ViewerDose::Of(data, unitSystem), out);
        if (written.outcome.Failed())
            return Fail(QStringLiteral("standard output: %1").arg(written.outcome.Reason()), 1);
        return 0;
    }
    }
    return 0;
}
