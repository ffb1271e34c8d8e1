#include "application/DesktopApp.h"
#include "application/SingleInstance.h"
#include "publish/PublishConfig.h"
#include "platform/real/RealPlatform.h"
#include "shell/Artwork.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvik"));
    QApplication::setOrganizationName(QStringLiteral("Halvik"));
    QApplication::setApplicationVersion(QStringLiteral("1.2"));
    // Ties the windows to the installed launcher (its name and icon on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.halvik.Halvik"));
    QApplication::setWindowIcon(halvik::AppIcon());

    QCommandLineParser arguments;
    arguments.setApplicationDescription(QStringLiteral("Halvik, a Geiger counter monitor."));
    arguments.addHelpOption();
    arguments.addVersionOption();
    arguments.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A plot file (.Rdx) to open in the viewer."),
                                    QStringLiteral("[file]"));
    arguments.process(app);
    // Made absolute now, before anything else can move the current directory.
    const QString plotFile = arguments.positionalArguments().isEmpty()
                                 ? QString()
                                 : QFileInfo(arguments.positionalArguments().constFirst()).absoluteFilePath();

    halvik::RealPlatform platform;
    // One Halvik per program directory: a second one hands its file (or
    // nothing) to the first and ends, having touched no file.
    halvik::SingleInstance instance(platform.ProgramDirectory());
    if (!instance.Acquire()) {
        if (!instance.HandOver(plotFile))
            std::fprintf(stderr, "halvik: Halvik is already running in %s but does not answer\n",
                         qPrintable(QDir::toNativeSeparators(platform.ProgramDirectory())));
        return 0;
    }

    // The splash screen first; the main window a second later, and then the
    // viewer on the file, if one was named.
    // Readings go to an MQTT broker when publish.conf (shared with
    // halvik-logger) names one.
    halvik::DesktopApp desktop(platform, halvik::UserPublishConfPath());
    QObject::connect(&instance, &halvik::SingleInstance::OpenRequested, &desktop,
                     &halvik::DesktopApp::OpenFromAnotherInstance);
    QObject::connect(&instance, &halvik::SingleInstance::RaiseRequested, &desktop, &halvik::DesktopApp::BringToFront);
    desktop.Start(plotFile);
    return QApplication::exec();
}
