#include "monitor/Geiger.h"
#include "platform/real/RealPlatform.h"
#include "shell/Artwork.h"
#include "shell/frmSplashScreen.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <memory>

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
    std::unique_ptr<halvik::Geiger> mainWindow;
    auto* splash = new halvik::frmSplashScreen([&]() -> QWidget* {
        mainWindow = std::make_unique<halvik::Geiger>(platform);
        return mainWindow.get();
    });
    if (!plotFile.isEmpty()) {
        // The viewer opens over the main window on the file, as its Load
        // command would after the Open dialog.
        QObject::connect(splash, &halvik::frmSplashScreen::MainWindowShown,
                         [&plotFile, &mainWindow] { mainWindow->OpenPlotFile(plotFile); });
    }
    splash->show();
    return QApplication::exec();
}
