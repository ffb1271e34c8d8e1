#include "platform/real/RealPlatform.h"
#include "monitor/Geiger.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvik"));
    QApplication::setOrganizationName(QStringLiteral("Halvik"));

    halvik::RealPlatform platform;
    halvik::Geiger window(platform);
    window.show();
    return QApplication::exec();
}
