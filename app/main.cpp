#include "application/DesktopApp.h"
#include "platform/real/RealPlatform.h"
#include "shell/Artwork.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
    // The splash screen first; the main window a second later, and then the
    // viewer on the file, if one was named.
    // Readings go to an MQTT broker when publish.conf (shared with
    // halvik-logger) names one.
    halvik::DesktopApp desktop(platform, QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                             .filePath(QStringLiteral("publish.conf")));
    desktop.Start(plotFile);
    return QApplication::exec();
}
