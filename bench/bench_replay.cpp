// How fast a day of readings that never reached the broker goes out when the
// logger starts again, while it goes on recording every second:
//
//   bench_replay [--records N]
//
// Writes a Second recording of N records (a day by default) with its journal
// and a delivery state of 0 into a temporary folder, starts a Mosquitto
// broker of its own on a free loopback port, a subscriber that ends after N
// messages, the counter simulator and halvik-logger on the recording; prints
// the seconds from the logger's start to the last replayed message and the
// records written meanwhile.

#include "BenchSupport.h"

#include "plotfile/Journal.h"
#include "publish/ReadingReplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace halvik;

namespace {

std::uint16_t FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QString Tool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    return path.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin")}) : path;
}

qint64 Lines(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::int64_t records = 86'400;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--records"))
            records = arguments[i + 1].toLongLong();
    }

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("day.Rdx"));
    if (!bench::WriteRecording(recording.toStdString(), records, 3))
        return 1;
    const std::int64_t startMs = QDateTime::currentMSecsSinceEpoch() - records * 1000 - 60'000;
    QFile journal(JournalPath(recording));
    if (!journal.open(QIODevice::WriteOnly))
        return 1;
    journal.write(JournalHeaderText(kTimeModes[0]));
    journal.write(JournalLineText({QLatin1String(JournalEvent::kStart), 1, startMs, {}}));
    journal.close();
    if (WriteDeliveredThrough(recording, 0).Failed())
        return 1;

    const std::uint16_t port = FreePort();
    const QString config = dir.filePath(QStringLiteral("mosquitto.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\n").arg(port).toUtf8());
    file.close();
    QProcess broker;
    broker.start(Tool(QStringLiteral("mosquitto")), {QStringLiteral("-c"), config});
    if (!broker.waitForStarted())
        return 1;
    QThread::msleep(300);

    QProcess subscriber;
    subscriber.start(Tool(QStringLiteral("mosquitto_sub")),
                     {QStringLiteral("-p"), QString::number(port), QStringLiteral("-q"), QStringLiteral("1"),
                      QStringLiteral("-t"), QStringLiteral("bench/day/reading"), QStringLiteral("-C"),
                      QString::number(records)});
    subscriber.waitForStarted();
    QThread::msleep(300);

    QProcess counter;
    const QString link = dir.filePath(QStringLiteral("counter"));
    counter.start(QStringLiteral(HALVIK_GEIGER_SIM), {QStringLiteral("--cps"), QStringLiteral("20"),
                                                     QStringLiteral("--link"), link});
    counter.waitForStarted();
    for (int i = 0; i < 100 && !QFileInfo::exists(link); ++i)
        QThread::msleep(20);

    const qint64 linesBefore = Lines(recording);
    QProcess logger;
    logger.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer elapsed;
    elapsed.start();
    logger.start(QStringLiteral(HALVIK_LOGGER),
                 {QStringLiteral("--port"), link, QStringLiteral("--output"), recording, QStringLiteral("--mqtt"),
                  QStringLiteral("mqtt://127.0.0.1:%1").arg(port), QStringLiteral("--mqtt-topic"),
                  QStringLiteral("bench/day")});
    const bool drained = subscriber.waitForFinished(300'000);
    const double seconds = double(elapsed.elapsed()) / 1000;
    const qint64 written = Lines(recording) - linesBefore;
    logger.terminate();
    logger.waitForFinished(10'000);
    counter.terminate();
    counter.waitForFinished(5000);
    broker.terminate();
    broker.waitForFinished(5000);
    if (!drained) {
        std::fprintf(stderr, "bench_replay: the subscriber did not get %lld messages\n", static_cast<long long>(records));
        return 1;
    }
    std::printf("%lld waiting readings delivered in %.1f s; %lld records written meanwhile\n",
                static_cast<long long>(records), seconds, static_cast<long long>(written));
    return 0;
}
