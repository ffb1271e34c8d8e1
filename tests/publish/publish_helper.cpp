// A monitor that connects through the Publisher, says "connected" on its
// standard output and then waits to be killed: the test of the last will.

#include "Station.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: publish-helper PORT PREFIX\n");
        return 2;
    }
    Station station(PlainOptions(std::uint16_t(arguments[1].toUInt()), arguments[2]));
    QObject::connect(&station.publisher, &halvik::Publisher::BrokerConnected, [] {
        std::fputs("connected\n", stdout);
        std::fflush(stdout);
    });
    station.publisher.Start();
    return app.exec();
}
