// What publishing adds to the live tick: the same Second-mode session ticks
// with and without its points published to a Mosquitto broker, CPU time of
// the whole process (the MQTT client's thread included), rounds interleaved.
//
//   bench_publishtick [--ticks N] [--rounds R]
// Starts its own broker on a free loopback port (mosquitto from Debian).

#include "platform/fakes/FakeSessionPlatform.h"
#include "publish/PublishConfig.h"
#include "publish/SessionPublishing.h"
#include "session/MonitorSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace halvik;

namespace {

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::uint16_t FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Seconds of CPU for `ticks` ticks of a fresh session; publishing when `broker` is set.
double RunTicks(int ticks, const QString& broker)
{
    FakeSessionPlatform platform;
    platform.SetPortAvailable(1);
    MonitorSession session(platform, QDir(platform.ProgramDirectory()).filePath(QStringLiteral("Temp.Rdx")));
    session.Begin();
    std::unique_ptr<SessionPublishing> publishing;
    if (!broker.isEmpty()) {
        PublishConfig config;
        config.url = broker;
        config.topicPrefix = QStringLiteral("bench/halvik");
        PublisherOptions options;
        if (ResolvePublishConfig(config, options).Failed())
            return -1;
        publishing = std::make_unique<SessionPublishing>(session, options);
        publishing->Start();
        QElapsedTimer waited;
        waited.start();
        while (publishing->State() != SessionPublishing::LinkState::Connected && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    session.Start();
    const double start = CpuSeconds();
    for (int i = 0; i < ticks; ++i) {
        platform.Advance(1000);
        const int count = 20 + i % 17;
        // Two bytes, low first (a braced pair would pick QByteArray(size, char)).
        const char bytes[2] = {char(count & 0xFF), char(count >> 8)};
        platform.Feed(1, QByteArray(bytes, 2));
        (void)session.Tick();
        // What the event loop would do between two ticks.
        QCoreApplication::processEvents();
    }
    if (publishing) {
        // Until the broker has every reading.
        QElapsedTimer waited;
        waited.start();
        while (publishing->Publishing().Waiting() > 0 && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double used = CpuSeconds() - start;
    session.Stop();
    return used;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int ticks = 2000;
    int rounds = 5;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--ticks"))
            ticks = arguments[i + 1].toInt();
        if (arguments[i] == QLatin1String("--rounds"))
            rounds = arguments[i + 1].toInt();
    }

    QTemporaryDir dir;
    const std::uint16_t port = FreePort();
    const QString config = dir.filePath(QStringLiteral("mosquitto.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\n").arg(port).toUtf8());
    file.close();
    QString mosquitto = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    if (mosquitto.isEmpty())
        mosquitto = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")});
    QProcess broker;
    broker.start(mosquitto, {QStringLiteral("-c"), config});
    if (!broker.waitForStarted()) {
        std::fprintf(stderr, "bench_publishtick: mosquitto did not start\n");
        return 1;
    }
    QThread::msleep(300);
    const QString url = QStringLiteral("mqtt://127.0.0.1:%1").arg(port);

    std::vector<double> plain;
    std::vector<double> published;
    for (int round = 0; round < rounds; ++round) {
        plain.push_back(RunTicks(ticks, {}));
        published.push_back(RunTicks(ticks, url));
    }
    const double plainMs = Median(plain) / ticks * 1000;
    const double publishedMs = Median(published) / ticks * 1000;
    std::printf("ticks per round %d, rounds %d (medians, CPU of the whole process)\n", ticks, rounds);
    std::printf("  tick, recording only        %8.4f ms\n", plainMs);
    std::printf("  tick, recording + MQTT      %8.4f ms\n", publishedMs);
    std::printf("  added by publishing         %8.4f ms   (goal < 0.1 ms)\n", publishedMs - plainMs);
    broker.terminate();
    broker.waitForFinished();
    return 0;
}
