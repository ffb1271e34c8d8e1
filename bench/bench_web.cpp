// The logger's web server, run by hand:
//
//   bench_web server [DIRECTORY]      a year of seconds with its journal: the
//                                     answers to /api/live, /metrics and
//                                     /api/history in the server, and
//                                     /recording.csv to a client that reads
//                                     and drops it over loopback
//   bench_web logger [SECONDS]        two halvik-logger processes on simulated
//                                     counters, one serving a client that polls
//                                     as the page does (over one connection
//                                     kept open, as a browser keeps it), one
//                                     without --http:
//                                     their CPU time and resident memory
//
// The year recording is written once into DIRECTORY (default /tmp) and kept.

#include "BenchSupport.h"

#include "plotfile/Journal.h"
#include "web/CsvStream.h"
#include "web/WebConnection.h"
#include "web/WebServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

using namespace halvik;
using halvik::bench::Clock;
using halvik::bench::SecondsSince;

namespace {

constexpr std::int64_t kStartMs = 1765584000000; // 2025-12-13T00:00:00Z

// A year of seconds with a journal: one start and, half way, an hour's gap.
bool EnsureYear(const std::string& path)
{
    // Both the recording and its .jsonl journal must exist for them to be reused; if only the
    // recording is there, the whole year is written again, because WriteRecording runs before the
    // journal is opened.
    if (QFile::exists(QString::fromStdString(path)) && QFile::exists(QString::fromStdString(path) + ".jsonl"))
        return true;
    std::printf("writing %s (a year of seconds)...\n", path.c_str());
    // Flushed so that the notice shows before the long write, even when stdout is buffered by a
    // pipe.
    std::fflush(stdout);
    if (!bench::WriteRecording(path, bench::kYear, 7))
        return false;
    QFile journal(QString::fromStdString(path) + ".jsonl");
    if (!journal.open(QIODevice::WriteOnly))
        return false;
    // The journal has a header, a start at record 1, and a resume at the record just after half
    // the year, stamped an hour later than its place would give. For example, with kYear 10, half
    // is 5, and the resume is record 6, stamped (5 + 3600) seconds after the start; that hour is
    // the gap.
    const std::int64_t half = bench::kYear / 2;
    journal.write("{\"halvik_journal\":1,\"mode\":\"second\",\"period_s\":1}\n");
    journal.write("{\"record\":1,\"time\":\"" + JournalTimeText(kStartMs).toUtf8() + "\",\"event\":\"start\"}\n");
    journal.write("{\"record\":" + QByteArray::number(half + 1) + ",\"time\":\""
                  + JournalTimeText(kStartMs + (half + 3600) * 1000).toUtf8() + "\",\"event\":\"resume\"}\n");
    return true;
}

// A fixed live state shaped like a receiving logger with a connected broker. Only the record
// count, the counts total and nowMs come from the history or the clock, so each /api/live answer
// costs the same apart from those.
LiveState TypicalLive(const WebHistory& history)
{
    LiveState state;
    PublishedReading reading;
    reading.periodStart = QDateTime::fromMSecsSinceEpoch(kStartMs, Qt::UTC);
    reading.counts = 27;
    reading.dose = 1.404;
    reading.doseUnit = QStringLiteral("mR/hr");
    reading.record = history.Records();
    state.reading = reading;
    state.seq = 4213;
    state.countsPerSecond = 27;
    state.periodTotal = 27;
    state.dose = 1.404;
    state.doseUnit = QStringLiteral("mR/hr");
    state.counter = LiveState::Counter::Receiving;
    state.broker = LiveState::BrokerState{QStringLiteral("mqtt://broker.local:1883"), LiveState::Broker::Connected, 0};
    state.records = history.Records();
    state.countsTotal = history.CountsTotal();
    state.version = QStringLiteral("1.2");
    // Read at each call, so every answer carries the current time.
    state.nowMs = QDateTime::currentMSecsSinceEpoch();
    return state;
}

// The mean time of `answer` over `times` calls, in milliseconds.
template <typename F>
double MeanMs(int times, F answer)
{
    // Summing the body sizes gives each call's result a use. A total of zero means every answer
    // was empty, and that is printed as a warning.
    std::size_t bytes = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < times; ++i)
        bytes += answer();
    // The mean includes the loop itself: 20000 calls taking 2 s in all give 0.1 ms.
    const double ms = SecondsSince(start) * 1000.0 / times;
    if (bytes == 0)
        std::printf("  (no bytes?)\n");
    return ms;
}

int Server(const std::string& directory)
{
    // The recording is kept in DIRECTORY between runs, so only the first run pays for writing it.
    const std::string path = directory + "/bench-web-year.Rdx";
    if (!EnsureYear(path))
        return 1;
    const QString recording = QString::fromStdString(path);

    Clock::time_point start = Clock::now();
    bench::ResetPeakKiB();
    WebHistory history;
    if (!history.Load(recording))
        return 1;
    // The resident size is read just after the load, so it includes the whole history in memory.
    std::printf("history load: %.2f s, %lld records, resident %.0f MB\n", SecondsSince(start),
                static_cast<long long>(history.Records()), bench::StatusKiB("VmRSS") / 1024.0);

    WebServerOptions options;
    // Port 0 lets the system choose a free port; Port() reads back the chosen one after Listen.
    options.listen.port = 0;
    options.recordingPath = recording;
    options.unitSystem = QStringLiteral("StandardUS");
    // The lambda captures history by reference; history is declared before server, so it outlives
    // it.
    WebServer server(history, [&history] { return TypicalLive(history); }, options);

    // Requests are parsed once, outside the timed loops, so only the server's answering is
    // measured.
    const auto request = [](const QByteArray& target) {
        return ReadHttpRequest("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    };
    const HttpRequest live = request("/api/live");
    const HttpRequest metrics = request("/metrics");
    // endS is the recording's last second: the start, plus a year of records, plus the hour's gap
    // from the journal. A day is the 86400 seconds before it; dayChosen leaves out the scale, and
    // recent asks for the last 60 seconds at scale 1.
    const std::int64_t endS = (kStartMs / 1000) + bench::kYear + 3600;
    const HttpRequest day = request("/api/history?from=" + QByteArray::number(endS - 86400) + "&to="
                                    + QByteArray::number(endS) + "&scale=60");
    const HttpRequest dayChosen = request("/api/history?from=" + QByteArray::number(endS - 86400) + "&to="
                                          + QByteArray::number(endS));
    const HttpRequest recent = request("/api/history?scale=1&from=" + QByteArray::number(endS - 60));
    const HttpRequest all = request("/api/history");
    std::printf("in the server (goal: live and metrics <= 1 ms, a day at minutes <= 20 ms):\n");
    // Call counts shrink as answers grow dearer: 20000 for live and metrics, 10 for the whole
    // year.
    std::printf("  /api/live                      %8.4f ms\n", MeanMs(20000, [&] { return server.Answer(live).body.size(); }));
    std::printf("  /metrics                       %8.4f ms\n", MeanMs(20000, [&] { return server.Answer(metrics).body.size(); }));
    // The extra Answer call only supplies the printed byte size, and its time is not counted.
    std::printf("  /api/history day, scale 60     %8.4f ms (%lld bytes)\n",
                MeanMs(200, [&] { return server.Answer(day).body.size(); }),
                static_cast<long long>(server.Answer(day).body.size()));
    std::printf("  /api/history day, chosen       %8.4f ms\n", MeanMs(200, [&] { return server.Answer(dayChosen).body.size(); }));
    std::printf("  /api/history last 60, scale 1  %8.4f ms\n", MeanMs(2000, [&] { return server.Answer(recent).body.size(); }));
    std::printf("  /api/history all (a year)      %8.4f ms\n", MeanMs(10, [&] { return server.Answer(all).body.size(); }));

    // The CSV's rows made from the history alone, a part as the connection
    // asks for one: the whole, and the longest part (the most a download
    // keeps the logger's thread from a tick).
    {
        // Each Next call asks for at most kCsvPartBytes and is timed alone. The longest part is
        // kept, next to the total rate.
        CsvStream csv(history, options.unitSystem);
        double longestMs = 0;
        std::int64_t bytes = 0;
        start = Clock::now();
        while (!csv.AtEnd()) {
            const Clock::time_point part = Clock::now();
            bytes += csv.Next(WebConnection::kCsvPartBytes).size();
            longestMs = std::max(longestMs, SecondsSince(part) * 1e3);
        }
        const double seconds = SecondsSince(start);
        std::printf("CSV rows from the history: %.1f MB in %.2f s = %.0f MB/s; longest part %.2f ms\n",
                    double(bytes) / 1e6, seconds, double(bytes) / 1e6 / seconds, longestMs);
    }

    // If Listen fails, the socket transfer is skipped and the run still exits 0.
    if (!server.Listen().Failed()) {
        std::atomic<std::int64_t> received{0};
        std::atomic<bool> done{false};
        const quint16 port = server.Port();
        start = Clock::now();
        // The client uses plain sockets on its own thread, so the main thread's event loop stays
        // free to serve. It sends one request, then reads and discards data until the server
        // closes the connection or an error occurs.
        std::thread client([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // If connect fails, nothing is read, received stays 0, and the thread still quits the
            // loop.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                const char get[] = "GET /recording.csv HTTP/1.1\r\nHost: x\r\n\r\n";
                (void)!::send(fd, get, sizeof get - 1, 0);
                std::vector<char> buffer(1 << 20);
                for (;;) {
                    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                    if (n <= 0)
                        break;
                    received += n;
                }
            }
            ::close(fd);
            done = true;
            // Posted as a queued call to the application's thread. That ends the exec() below,
            // even if the client finishes before exec() starts, because the posted event waits in
            // the queue.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        });
        long peak = 0;
        QTimer sample;
        // Resident memory is sampled every 100 ms while the loop runs, so a peak shorter than that
        // can be missed.
        QObject::connect(&sample, &QTimer::timeout, [&] { peak = std::max(peak, bench::StatusKiB("VmRSS")); });
        sample.start(100);
        QCoreApplication::exec();
        client.join();
        // The time covers connecting, the request and the whole transfer.
        const double seconds = SecondsSince(start);
        std::printf("/recording.csv of a year to a null client: %.1f MB in %.2f s = %.0f MB/s (goal >= 200 MB/s); "
                    "resident at most %.0f MB while it ran\n",
                    double(received) / 1e6, seconds, double(received) / 1e6 / seconds, peak / 1024.0);
    }
    return 0;
}

// utime + stime of a process, in seconds.
double CpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold spaces, so splitting starts two characters after
    // the last ')'. From there, the state field is index 0, so utime and stime (fields 14 and 15
    // of the line) are indices 11 and 12. They are counted in clock ticks and divided by ticks per
    // second. The function returns -1 when the file cannot be opened.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

double RssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// A client as a browser is: one connection kept open from request to
// request, opened again only when the server closed it.
class KeepAliveClient {
public:
    explicit KeepAliveClient(quint16 port) : m_port(port) {}

    QByteArray Fetch(const QByteArray& target)
    {
        // The socket is reconnected only when it is not connected; abort first drops whatever
        // state a closed connection left.
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            m_socket.abort();
            m_socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (!m_socket.waitForConnected(2000))
                return {};
        }
        m_socket.write("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray received;
        qsizetype bodyAt = -1;
        qint64 length = -1;
        // Reading continues until the header end is found and Content-Length body bytes follow it,
        // or until 2 s pass with nothing new. The raw headers and body are returned together, and
        // the result is empty if connecting fails.
        while (bodyAt < 0 || received.size() - bodyAt < length) {
            if (!m_socket.waitForReadyRead(2000))
                break;
            received += m_socket.readAll();
            if (bodyAt < 0 && (bodyAt = received.indexOf("\r\n\r\n")) >= 0) {
                bodyAt += 4;
                const qsizetype at = received.indexOf("Content-Length: ");
                // The value is read from after the 16-character prefix up to its '\r':
                // "Content-Length: 120\r" gives 120. Without the header, the length is 0, so
                // reading stops at the end of the headers.
                length = at < 0 ? 0 : received.mid(at + 16, received.indexOf('\r', at) - at - 16).toLongLong();
            }
        }
        return received;
    }

private:
    quint16 m_port;
    QTcpSocket m_socket;
};

int Loggers(int seconds)
{
    // The temporary directory, with the links, recordings and settings, is removed when the
    // function returns.
    QTemporaryDir work;
    const QString home = work.path();
    const QString sim = QCoreApplication::applicationDirPath() + QStringLiteral("/geiger-sim");
    const QString logger = QCoreApplication::applicationDirPath() + QStringLiteral("/halvik-logger");
    QProcess simOn, simOff;
    // Each simulator sends 30 counts a second on a link under home; each logger opens its own link
    // as its --port.
    simOn.start(sim, {QStringLiteral("--cps"), QStringLiteral("30"), QStringLiteral("--link"), home + QStringLiteral("/on")});
    simOff.start(sim, {QStringLiteral("--cps"), QStringLiteral("30"), QStringLiteral("--link"), home + QStringLiteral("/off")});
    // The one-second pause gives the simulators time to create their links before the loggers open
    // them.
    QThread::sleep(1);
    // Derived from the pid, the port falls in 18000 to 18999.
    const quint16 port = 18000 + quint16(QCoreApplication::applicationPid() % 1000);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With XDG_CONFIG_HOME set to the temporary directory, the loggers keep their settings there
    // and not in the user's.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    QProcess on, off;
    for (QProcess* p : {&on, &off}) {
        p->setProcessEnvironment(environment);
        p->setWorkingDirectory(home);
        p->setStandardErrorFile(QProcess::nullDevice());
    }
    on.start(logger, {QStringLiteral("--port"), home + QStringLiteral("/on"), QStringLiteral("--output"), QStringLiteral("on.Rdx"),
                      QStringLiteral("--http"), QString::number(port)});
    off.start(logger, {QStringLiteral("--port"), home + QStringLiteral("/off"), QStringLiteral("--output"), QStringLiteral("off.Rdx")});
    if (!on.waitForStarted() || !off.waitForStarted())
        return 1;
    QThread::sleep(2);
    // The CPU baseline is taken two seconds after start, so start-up costs are left out of the
    // figures.
    const double onStart = CpuSeconds(on.processId());
    const double offStart = CpuSeconds(off.processId());
    std::printf("seconds  with-http-CPU-s  with-http-RSS-MB  without-CPU-s  without-RSS-MB  (a client polls as the page does)\n");
    QElapsedTimer clock;
    clock.start();
    std::int64_t requests = 0;
    KeepAliveClient page(port);
    QByteArray lastRecord;
    qint64 nextHistory = 0;
    for (int iteration = 0; clock.elapsed() < qint64(seconds) * 1000; ++iteration) {
        const qint64 tick = clock.elapsed();
        // As the page: live every second, the last 60 periods when a record
        // came, the hour's history every ten seconds.
        const QByteArray live = page.Fetch("/api/live");
        ++requests;
        // The record number is the text after "\"record\": " (10 characters) up to the next comma,
        // or empty if it is absent. A change means a record came, which triggers the last-60
        // fetch.
        const qsizetype at = live.indexOf("\"record\": ");
        const QByteArray record = at < 0 ? QByteArray() : live.mid(at + 10, live.indexOf(',', at) - at - 10);
        const qint64 nowS = QDateTime::currentSecsSinceEpoch();
        if (record != lastRecord) {
            (void)page.Fetch("/api/history?scale=1&from=" + QByteArray::number(nowS - 60));
            ++requests;
            lastRecord = record;
        }
        if (tick >= nextHistory) {
            (void)page.Fetch("/api/history?from=" + QByteArray::number(nowS - 3600) + "&to=" + QByteArray::number(nowS));
            ++requests;
            // nextHistory starts at 0, so the first iteration already fetches the hour.
            nextHistory = tick + 10000;
        }
        // A row is printed every 60 iterations, about once a minute.
        if (iteration % 60 == 0)
            std::printf("%7lld  %15.2f  %16.1f  %13.2f  %14.1f\n", static_cast<long long>(tick / 1000),
                        CpuSeconds(on.processId()) - onStart, RssMb(on.processId()),
                        CpuSeconds(off.processId()) - offStart, RssMb(off.processId()));
        // The loop sleeps for what is left of the second, or not at all if the iteration took
        // longer.
        QThread::msleep(quint64(std::max<qint64>(0, 1000 - (clock.elapsed() - tick))));
    }
    std::printf("%7d  %15.2f  %16.1f  %13.2f  %14.1f   (%lld requests served)\n", seconds,
                CpuSeconds(on.processId()) - onStart, RssMb(on.processId()), CpuSeconds(off.processId()) - offStart,
                RssMb(off.processId()), static_cast<long long>(requests));
    // Each process gets up to 5 s to exit after terminate: the loggers first, then the simulators.
    for (QProcess* p : {&on, &off, &simOn, &simOff}) {
        p->terminate();
        p->waitForFinished(5000);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString what = arguments.value(1);
    if (what == QLatin1String("server"))
        return Server(arguments.value(2, QStringLiteral("/tmp")).toStdString());
    if (what == QLatin1String("logger"))
        return Loggers(arguments.value(2, QStringLiteral("180")).toInt());
    std::fprintf(stderr, "usage: bench_web server [DIRECTORY] | logger [SECONDS]\n");
    // Exit code 2 marks an unknown mode, apart from the 1 of a failed run.
    return 2;
}
