// halvik-logger --http as its users meet it: the real logger on the counter
// simulator, its page in a headless Chromium, its /metrics scraped by a real
// Prometheus and checked by promtool, and requests that must not get far.

#include "LoggerProcess.h"
#include "plotfile/PlotFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// Binds port 0 on loopback so the kernel picks an unused port, and returns that port or 0 if the
// probe cannot listen; the probe closes when it goes out of scope, so the port is only known to
// have been free at that moment.
quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Polls every 20 ms through QTest::qWait, which keeps the event loop running while it waits, and
// gives up after `ms`; callers read the process state themselves to learn which way it ended.
void WaitForExit(QProcess& process, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (process.state() != QProcess::NotRunning && waited.elapsed() < ms)
        QTest::qWait(20);
}

using loggertest::Counter;

// The logger with --http on a free loopback port, recording run.Rdx in its
// own folder, with no publish.conf of the machine's user.
class Logger {
public:
    // The port is chosen before the start, and `more` goes after --http. The start does not wait
    // for the logger, so callers poll /api/live until it answers.
    Logger(const QString& home, const QString& device, const QStringList& more = {})
        : m_home(home)
        , m_port(FreePort())
    {
        m_process.setProcessEnvironment(loggertest::LoggerEnvironment(home));
        m_process.setWorkingDirectory(home);
        m_process.start(QStringLiteral(HALVIK_LOGGER),
                        QStringList{QStringLiteral("--port"), device, QStringLiteral("--output"), Recording(),
                                    QStringLiteral("--http"), QString::number(m_port)}
                            + more);
    }
    // Kills only a logger still running, so one already ended by Stop is left alone.
    ~Logger()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    [[nodiscard]] quint16 Port() const { return m_port; }
    [[nodiscard]] QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    [[nodiscard]] QString Recording() const { return m_home + QStringLiteral("/run.Rdx"); }
    [[nodiscard]] bool Running() const { return m_process.state() == QProcess::Running; }
    // SIGTERM lets the logger end on its own. This returns true only if it has exited within 10 s
    // with code 0.
    bool Stop()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        WaitForExit(m_process, 10000);
        return m_process.state() == QProcess::NotRunning && m_process.exitCode() == 0;
    }
    // readAllStandardError drains what it returns, so the text is kept in m_log and each call
    // returns all of stderr so far.
    QString Log() { return m_log += QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QString m_home;
    quint16 m_port;
    QProcess m_process;
    QString m_log;
};

// status stays 0 when the connection fails or the answer does not begin with an HTTP/1.1 status
// line; head holds neither the blank line nor the body.
struct Reply {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// One request as bytes, on a connection of its own; the answer is read until
// the server closes (every request here asks it to).
Reply Exchange(quint16 port, const QByteArray& request)
{
    Reply reply;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // With no connection, the empty reply with status 0 goes back, and any status check then
    // fails.
    if (!socket.waitForConnected(5000))
        return reply;
    socket.write(request);
    QByteArray received;
    QElapsedTimer waited;
    waited.start();
    // Reads until the server closes or 10 s pass; one readiness wait is at most 100 ms, so the
    // timeout is checked often.
    while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < 10000) {
        socket.waitForReadyRead(100);
        received += socket.readAll();
    }
    // Takes the bytes that came with the close, after the loop has seen the disconnected state.
    received += socket.readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    reply.head = received.left(end);
    // Without a blank line, the body is empty.
    reply.body = end < 0 ? QByteArray() : received.mid(end + 4);
    if (received.startsWith("HTTP/1.1 "))
        reply.status = received.mid(9, 3).toInt();
    return reply;
}

Reply Get(quint16 port, const QByteArray& target)
{
    // Connection: close makes the server end the connection after its answer, and that close is
    // what Exchange waits for.
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

QJsonObject Live(quint16 port)
{
    // A body that is not JSON gives a null document, whose object() is empty.
    return QJsonDocument::fromJson(Get(port, "/api/live").body).object();
}

qint64 RecordsOf(quint16 port)
{
    // Gives -1 when the logger does not answer or has no integer status.records, so checks such as
    // ">= 3" fail until it does.
    return Live(port).value(QStringLiteral("status")).toObject().value(QStringLiteral("records")).toInteger(-1);
}

// Empty when chromium is not on PATH; the page tests then skip.
QString Chromium() { return QStandardPaths::findExecutable(QStringLiteral("chromium")); }

// The page's DOM after `budgetMs` of virtual time (its polls run, and time
// stands still while a request is under way), in a fresh profile.
QString DumpDom(const QString& url, int budgetMs)
{
    // A fresh profile directory each call; it is removed when the function returns.
    QTemporaryDir profile;
    QProcess chromium;
    chromium.start(Chromium(), {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                                QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                                QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                                QStringLiteral("--disable-sync"), QStringLiteral("--user-data-dir=") + profile.path(),
                                QStringLiteral("--virtual-time-budget=%1").arg(budgetMs), QStringLiteral("--dump-dom"), url});
    // Waited for with the event loop running: the test may be serving the page.
    WaitForExit(chromium, 60000);
    // With --dump-dom, stdout holds the serialized DOM after the time budget.
    return QString::fromUtf8(chromium.readAllStandardOutput());
}

QString TextOf(const QString& dom, const QString& id)
{
    const QRegularExpression element(QStringLiteral("id=\"%1\"[^>]*>([^<]*)<").arg(id));
    return element.match(dom).captured(1);
}

bool Hidden(const QString& dom, const QString& id)
{
    // Matches the whole opening tag that holds the id and looks for " hidden" anywhere in it; an
    // absent element counts as not hidden.
    const QRegularExpression element(QStringLiteral("<[^>]*id=\"%1\"[^>]*>").arg(id));
    return element.match(dom).captured(0).contains(QStringLiteral(" hidden"));
}

std::vector<halvik::PlotRecord> Records(const QString& path)
{
    // A file that cannot be read gives an empty vector, so the size checks of the callers fail.
    return halvik::ReadPlotRecordsFrom(path, 1, 1 << 30).value_or(std::vector<halvik::PlotRecord>{});
}

// A settings file in roentgen units whose counts alarm, when on, lights at
// `threshold` per second.
bool WriteSettings(const QString& path, bool alarmOn, int threshold)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Sections and values are CRLF-separated: the alarm line is "On" or "Off", then its unit "CPS"
    // and the threshold.
    file.write("[ChartTitle]\r\nHalvik\r\n[UnitOptions]\r\nStandardUS\r\n[Alarm]\r\n"
               + QByteArray(alarmOn ? "On" : "Off") + "\r\nCPS\r\n" + QByteArray::number(threshold)
               + "\r\n[ChartColor]\r\n 14737632 \r\n[PlotColor]\r\n 11954481 \r\n[GridColor]\r\n 0 \r\n");
    return true;
}

} // namespace

// Most tests share one simulated counter at 20 counts per second and one logger started in
// initTestCase. The download, alarm and Prometheus tests each build their own in a temporary
// folder.
class tst_WebServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The counter serves a device at "tty" in the shared folder, and the logger is given that
        // path as --port.
        m_counter = std::make_unique<Counter>(m_home.filePath(QStringLiteral("tty")),
                                              QStringList{QStringLiteral("--cps"), QStringLiteral("20")});
        QVERIFY(m_counter->Started());
        const QString settings = m_home.filePath(QStringLiteral("Halvik.INI"));
        // Alarm off, so the page's alarm banner must stay hidden in thePageShowsTheLatestRecord.
        QVERIFY(WriteSettings(settings, false, 0));
        m_logger = std::make_unique<Logger>(m_home.path(), m_home.filePath(QStringLiteral("tty")),
                                            QStringList{QStringLiteral("--settings"), settings});
        // At least three records before any test runs, which the page test checks against.
        QTRY_VERIFY_WITH_TIMEOUT(RecordsOf(m_logger->Port()) >= 3, 20000);
    }
    void cleanupTestCase()
    {
        // The logger goes first, while the device it reads still exists.
        m_logger.reset();
        m_counter.reset();
    }

    void aPortInUseOrABadAddressStopsTheStart_data()
    {
        QTest::addColumn<QString>("http");     // {busy}: a port the test holds
        QTest::addColumn<QString>("conf");     // publish.conf's http; empty: none
        QTest::addColumn<QString>("reason");
        // Each row gives --http, publish.conf's http value, or both, and "reason" is text the
        // one-line error must hold.
        QTest::newRow("port in use") << "{busy}" << QString() << "cannot listen";
        QTest::newRow("port in use, from publish.conf") << QString() << "{busy}" << "cannot listen";
        QTest::newRow("a host name") << "localhost:8080" << QString() << "not an IP address";
        QTest::newRow("no such port") << "70000" << QString() << "1 to 65535";
        // An address of a documentation range is not on any interface here, so binding fails,
        // unlike the parse errors above.
        QTest::newRow("an address not of this machine") << "192.0.2.1:8080" << QString() << "cannot listen";
    }
    void aPortInUseOrABadAddressStopsTheStart()
    {
        QFETCH(QString, http);
        QFETCH(QString, conf);
        QFETCH(QString, reason);
        QTemporaryDir home;
        // Held for the whole test so that its port stays taken while the logger tries it.
        QTcpServer busy;
        QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
        const QString port = QString::number(busy.serverPort());
        if (!conf.isEmpty()) {
            // XDG_CONFIG_HOME below points here, so the logger reads this publish.conf and not the
            // user's.
            QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("config/Halvik/Halvik"))));
            QFile file(home.filePath(QStringLiteral("config/Halvik/Halvik/publish.conf")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // QFETCH gives a local copy, so replace() changes only this row's value.
            file.write("[General]\nhttp=" + conf.replace(QStringLiteral("{busy}"), port).toUtf8() + "\n");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess logger;
        logger.setProcessEnvironment(environment);
        // The device path does not exist; the test expects the HTTP address to be refused with
        // exit code 2 before anything is recorded.
        QStringList arguments{QStringLiteral("--port"), home.filePath(QStringLiteral("none")), QStringLiteral("--output"),
                              home.filePath(QStringLiteral("run.Rdx"))};
        if (!http.isEmpty())
            arguments << QStringLiteral("--http") << http.replace(QStringLiteral("{busy}"), port);
        logger.start(QStringLiteral(HALVIK_LOGGER), arguments);
        QVERIFY(logger.waitForFinished(10000));
        // Exit code 2 marks a start refused for its settings.
        QCOMPARE(logger.exitCode(), 2);
        const QString said = QString::fromUtf8(logger.readAllStandardError()).trimmed();
        // One line only: the reason, with no trace of a later failure.
        QVERIFY2(!said.contains(u'\n') && said.contains(reason), qPrintable(said));
        // Nothing was recorded, not even a header.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("run.Rdx"))));
    }

    void thePageShowsTheLatestRecord()
    {
        if (Chromium().isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        // 3000 ms of virtual time lets the page load and poll the live data.
        const QString dom = DumpDom(m_logger->Url(), 3000);
        bool ok = false;
        // The record number on the page is 1-based and indexes the file's records.
        const qint64 record = TextOf(dom, QStringLiteral("record")).toLongLong(&ok);
        QVERIFY2(ok && record >= 3, qPrintable(dom.left(2000)));
        const std::vector<halvik::PlotRecord> records = Records(m_logger->Recording());
        QVERIFY(qint64(records.size()) >= record);
        const halvik::PlotRecord& shown = records[std::size_t(record - 1)];
        // For the shown record, the test expects counts, cps and period total to equal its value,
        // and cpm to be sixty times that; e.g. a value of 20 gives 1200.
        QCOMPARE(TextOf(dom, QStringLiteral("last-counts")).toDouble(), shown.value);
        QCOMPARE(TextOf(dom, QStringLiteral("cps")).toDouble(), shown.value);
        QCOMPARE(TextOf(dom, QStringLiteral("period-total")).toDouble(), shown.value);
        QCOMPARE(TextOf(dom, QStringLiteral("cpm")).toDouble(), shown.value * 60);
        QCOMPARE(TextOf(dom, QStringLiteral("dose")).toDouble(), shown.dose);
        // The settings file asks for StandardUS units, so the dose is shown in mR/hr.
        QCOMPARE(TextOf(dom, QStringLiteral("dose-unit")), QStringLiteral("mR/hr"));
        QVERIFY(Hidden(dom, QStringLiteral("alarm")));
        QVERIFY(Hidden(dom, QStringLiteral("unreachable")));
        QCOMPARE(TextOf(dom, QStringLiteral("counter-state")), QStringLiteral("Counter receiving"));
        QCOMPARE(TextOf(dom, QStringLiteral("broker-state")), QStringLiteral("No broker"));
    }

    void thePageSaysWhenTheLoggerIsUnreachable()
    {
        if (Chromium().isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        // The page from a copy: a server of the test's hands it the logger's
        // answers to the first two polls and then goes away, as a logger
        // that stops does.
        QTcpServer copy;
        QVERIFY(copy.listen(QHostAddress::LocalHost, 0));
        // Counts /api/live requests the copy has seen; the third one ends the service.
        int liveAnswers = 0;
        // Every accepted socket is kept so that all of them can be aborted at once.
        std::vector<QTcpSocket*> open;
        connect(&copy, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = copy.nextPendingConnection()) {
                open.push_back(socket);
                connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                    const QByteArray head = socket->readAll();
                    // The target runs from offset 4, past "GET ", to the next space; "GET
                    // /api/live HTTP/1.1" gives "/api/live". The whole request head is taken to
                    // arrive in one read.
                    const QByteArray target = head.mid(4, head.indexOf(' ', 4) - 4);
                    if (target.startsWith("/api/live") && ++liveAnswers > 2) {
                        // Closing the listener and aborting the open connections makes later polls
                        // fail as they would against a logger that had stopped.
                        copy.close();
                        for (QTcpSocket* s : open)
                            s->abort();
                        return;
                    }
                    // Forwards the target to the real logger; the wait for its answer blocks
                    // inside this slot.
                    const Reply reply = Get(m_logger->Port(), target);
                    // Exchange strips the blank line between head and body, so it is put back
                    // here.
                    socket->write(reply.head + "\r\n\r\n" + reply.body);
                    socket->disconnectFromHost();
                });
            }
        });
        // 8000 ms of virtual time leaves room for more than two polls and the page's reaction to
        // the failure.
        const QString dom = DumpDom(QStringLiteral("http://127.0.0.1:%1/").arg(copy.serverPort()), 8000);
        QVERIFY2(liveAnswers > 2, qPrintable(dom.left(2000)));
        QVERIFY(!Hidden(dom, QStringLiteral("unreachable")));
        // The body's class turns to "offline" once the logger cannot be reached.
        QVERIFY(QRegularExpression(QStringLiteral("<body class=\"offline\"")).match(dom).hasMatch());
        // The time it was lost is shown as hours, minutes and seconds, e.g. "14:05:09".
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(TextOf(dom, QStringLiteral("unreachable-since")))
                    .hasMatch());
        // The last values stay on show.
        bool ok = false;
        (void)TextOf(dom, QStringLiteral("cps")).toDouble(&ok);
        QVERIFY(ok);
        QVERIFY(TextOf(dom, QStringLiteral("record")).toLongLong() >= 1);
    }

    void badRequestsGetA4xxAndTheLoggerRecordsOn_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const auto get = [](const QByteArray& target) { return "GET " + target + " HTTP/1.1\r\nConnection: close\r\n\r\n"; };
        // A 20000-byte header value gives 431.
        QTest::newRow("oversized header") << "GET / HTTP/1.1\r\nX-Long: " + QByteArray(20000, 'x') + "\r\n\r\n" << 431;
        // One hundred headers give 400.
        QTest::newRow("many headers") << "GET / HTTP/1.1\r\n" + QByteArray("X: y\r\n").repeated(100) + "\r\n" << 400;
        QTest::newRow("dot-dot path") << get("/../../../etc/passwd") << 404;
        QTest::newRow("encoded dot-dot") << get("/%2e%2e/%2e%2e/etc/passwd") << 404;
        QTest::newRow("dot-dot inside a known path") << get("/api/../recording.csv") << 404;
        // Only /recording.csv serves the recording; its file name is not a path.
        QTest::newRow("the recording by name") << get("/run.Rdx") << 404;
        QTest::newRow("unknown path") << get("/admin") << 404;
        // "to" is beyond a 64-bit integer, so the range is refused.
        QTest::newRow("huge range") << get("/api/history?from=0&to=100000000000000000000") << 400;
        // "from" is later than "to".
        QTest::newRow("inverted range") << get("/api/history?from=1797206400&to=1797120000") << 400;
        QTest::newRow("non-numeric scale") << get("/api/history?scale=fast") << 400;
        // Any request body gives 413.
        QTest::newRow("a body") << QByteArray("POST /api/live HTTP/1.1\r\nContent-Length: 4\r\n\r\nstop") << 413;
        QTest::newRow("another method") << QByteArray("DELETE /recording.csv HTTP/1.1\r\nConnection: close\r\n\r\n") << 405;
        QTest::newRow("not HTTP") << QByteArray("HELLO THERE\r\n\r\n") << 400;
    }
    void badRequestsGetA4xxAndTheLoggerRecordsOn()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // Taken before the bad request, so the check below sees whether recording went on after
        // it.
        const qint64 before = RecordsOf(m_logger->Port());
        const Reply reply = Exchange(m_logger->Port(), request);
        QCOMPARE(reply.status, status);
        // No answer may carry the text of a system password file.
        QVERIFY(!reply.body.contains("root:"));
        // Records must keep coming within 5 s: the bad request did not stop the logger's work.
        QTRY_VERIFY_WITH_TIMEOUT(RecordsOf(m_logger->Port()) > before, 5000);
        QVERIFY(m_logger->Running());
    }

    void theCsvIsTheViewersWithTimes()
    {
        const Reply reply = Get(m_logger->Port(), "/recording.csv");
        QCOMPARE(reply.status, 200);
        // The download is named "run.csv", from the recording run.Rdx.
        QVERIFY(reply.head.contains("Content-Disposition: attachment; filename=\"run.csv\""));
        // Lines end in CRLF, so splitting on '\n' leaves a '\r' on each, hence the '\r' in the
        // header compared below and trimmed() on the row.
        const QList<QByteArray> lines = reply.body.split('\n');
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines[0], QByteArray("index,start_s,counts,dose_mR_per_hr,time_utc\r"));
        // Rows as the file's records, each with its journal time.
        const std::vector<halvik::PlotRecord> records = Records(m_logger->Recording());
        const QList<QByteArray> first = lines[1].trimmed().split(',');
        QCOMPARE(first.size(), 5);
        // Column 2 of the first row is the file's first record's counts.
        QCOMPARE(first[2].toDouble(), records.front().value);
        // Times are UTC, written with a trailing 'Z'.
        QVERIFY(first[4].endsWith('Z'));
    }

    void twoDownloadsAtOnceAndAThirdWaits()
    {
        // A recording long enough that a client that does not read holds
        // its download open.
        QTemporaryDir home;
        QFile file(home.filePath(QStringLiteral("run.Rdx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // After the first line come 20 × 100000 = 2,000,000 records, enough that a CSV download
        // cannot be sent at once.
        file.write("1\r\n");
        const QByteArray lines = QByteArray("20,1.04\r\n").repeated(100000);
        for (int i = 0; i < 20; ++i)
            file.write(lines);
        file.close();
        Counter counter(home.filePath(QStringLiteral("tty")), {QStringLiteral("--cps"), QStringLiteral("20")});
        QVERIFY(counter.Started());
        Logger logger(home.path(), home.filePath(QStringLiteral("tty")));
        // More than 2,000,000 records means the logger has read the existing file and is appending
        // to it.
        QTRY_VERIFY_WITH_TIMEOUT(RecordsOf(logger.Port()) > 2000000, 20000);
        const auto download = [&] {
            auto socket = std::make_unique<QTcpSocket>();
            // A 4096-byte read buffer stops the client taking in more, so the server cannot finish
            // the download and keeps it open.
            socket->setReadBufferSize(4096);
            socket->connectToHost(QHostAddress::LocalHost, logger.Port());
            if (socket->waitForConnected(5000))
                socket->write("GET /recording.csv HTTP/1.1\r\nHost: x\r\n\r\n");
            return socket;
        };
        // Reads at most 64 bytes, until a line end, so the status line arrives without draining
        // the body; bytes 9 to 11 are the status.
        const auto status = [](QTcpSocket& socket) {
            QByteArray head;
            QElapsedTimer waited;
            waited.start();
            while (!head.contains("\r\n") && waited.elapsed() < 10000) {
                socket.waitForReadyRead(100);
                head += socket.read(64 - head.size());
            }
            return head.mid(9, 3).toInt();
        };
        std::unique_ptr<QTcpSocket> first = download();
        QCOMPARE(status(*first), 200);
        std::unique_ptr<QTcpSocket> second = download();
        QCOMPARE(status(*second), 200);
        std::unique_ptr<QTcpSocket> third = download();
        // With two downloads held open, a third gets 503 at once.
        QCOMPARE(status(*third), 503);
        // Once a client goes, its place is free.
        first->abort();
        // Each try opens a new connection, which is dropped at the end of the comparison; the
        // second download is still held.
        QTRY_COMPARE_WITH_TIMEOUT(status(*download()), 200, 10000);
        QVERIFY(logger.Running());
    }

    void manyIdleConnectionsAreBoundedAndTheLoggerRecordsOn()
    {
        const qint64 before = RecordsOf(m_logger->Port());
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // In batches, so that none waits on the kernel's queue of connections
        // not yet accepted.
        for (int batch = 0; batch < 12; ++batch) {
            // 12 batches of 25 give 300 connections.
            for (int i = 0; i < 25; ++i) {
                idle.push_back(std::make_unique<QTcpSocket>());
                idle.back()->connectToHost(QHostAddress::LocalHost, m_logger->Port());
            }
            // Only the 25 just made are checked; earlier batches were checked before.
            for (auto it = idle.end() - 25; it != idle.end(); ++it)
                QVERIFY((*it)->state() == QAbstractSocket::ConnectedState || (*it)->waitForConnected(5000));
        }
        // The first bytes a socket receives are kept in its "answer" property, so every later call
        // counts the same answer, and each socket counts once per status.
        const auto answered = [&](const QByteArray& status) {
            int count = 0;
            for (auto& socket : idle) {
                if (socket->property("answer").isNull() && socket->bytesAvailable() > 0)
                    socket->setProperty("answer", socket->readAll());
                count += socket->property("answer").toByteArray().startsWith("HTTP/1.1 " + status);
            }
            return count;
        };
        // Beyond the 32 the server holds, connections are refused at once;
        // the held ones that never send a request are timed out, not kept,
        // and their places go to the next.
        QTRY_COMPARE_WITH_TIMEOUT(answered("503") + answered("408"), 300, 60000);
        QVERIFY(answered("408") >= 32);
        // At most 2 × 32 = 64 are held ones, the first 32 and those that took their places, so at
        // least 236 must be refused.
        QVERIFY2(answered("503") >= 300 - 2 * 32, qPrintable(QString::number(answered("503"))));
        // The logger went on recording while all the connections were open.
        QVERIFY(RecordsOf(m_logger->Port()) >= before + 8);
        // After the flood the server still answers a normal request.
        QCOMPARE(Get(m_logger->Port(), "/api/live").status, 200);
    }

    void theAlarmBannerComesAndGoes()
    {
        if (Chromium().isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        QTemporaryDir home;
        const QString settings = home.filePath(QStringLiteral("Halvik.INI"));
        // Alarm on at 40 counts per second.
        QVERIFY(WriteSettings(settings, true, 40));
        // A steady 5 counts per second, plus a burst given by --burst.
        Counter counter(home.filePath(QStringLiteral("tty")),
                        {QStringLiteral("--cps"), QStringLiteral("5"), QStringLiteral("--burst"), QStringLiteral("6:20:150")});
        QVERIFY(counter.Started());
        Logger logger(home.path(), home.filePath(QStringLiteral("tty")), {QStringLiteral("--settings"), settings});
        // Gives an undefined value while the logger does not answer, so both comparisons below
        // fail until it does.
        const auto alarm = [&] { return Live(logger.Port()).value(QStringLiteral("status")).toObject().value(QStringLiteral("alarm")); };
        QTRY_VERIFY_WITH_TIMEOUT(alarm() == QJsonValue(true), 30000);
        // A short budget, so the page shows the state just reached.
        QString dom = DumpDom(logger.Url(), 1500);
        QVERIFY2(!Hidden(dom, QStringLiteral("alarm")), qPrintable(dom.left(2000)));
        // The page's cps is at or above the threshold while the banner shows.
        QVERIFY(TextOf(dom, QStringLiteral("cps")).toInt() >= 40);
        // Waits for the burst to end and the alarm to clear.
        QTRY_VERIFY_WITH_TIMEOUT(alarm() == QJsonValue(false), 40000);
        dom = DumpDom(logger.Url(), 1500);
        QVERIFY(Hidden(dom, QStringLiteral("alarm")));
        QVERIFY(TextOf(dom, QStringLiteral("cps")).toInt() < 40);
    }

    void prometheusScrapesTheRecordedCounts()
    {
        const QString prometheus = QStandardPaths::findExecutable(QStringLiteral("prometheus"));
        const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
        if (prometheus.isEmpty() || promtool.isEmpty())
            QSKIP("prometheus is not installed (scripts/setup installs it)");
        QTemporaryDir home;
        Counter counter(home.filePath(QStringLiteral("tty")), {QStringLiteral("--cps"), QStringLiteral("20")});
        QVERIFY(counter.Started());
        Logger logger(home.path(), home.filePath(QStringLiteral("tty")));
        QTRY_VERIFY_WITH_TIMEOUT(RecordsOf(logger.Port()) >= 2, 20000);

        // promtool reads the text and has nothing to say but one thing: its
        // naming rule takes "counter" in halvik_counter_receiving for a
        // metric type, while here it is the device.
        QProcess check;
        // With no file argument, promtool checks the metrics text read from stdin.
        check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
        QVERIFY(check.waitForStarted());
        check.write(Get(logger.Port(), "/metrics").body);
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(30000));
        QByteArray said = check.readAll().trimmed();
        // Exit code 3 comes with lint findings; any other error fails here and shows the output.
        QVERIFY2(check.exitCode() == 0 || check.exitCode() == 3, said.constData());
        // Removing the one expected finding must leave nothing.
        QCOMPARE(said.replace("halvik_counter_receiving metric name should not include type 'counter'", ""), QByteArray());

        QFile config(home.filePath(QStringLiteral("prometheus.yml")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // Scrapes the logger every second at the default /metrics path of its HTTP port.
        config.write("global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\nscrape_configs:\n  - job_name: halvik\n"
                     "    static_configs:\n      - targets: ['127.0.0.1:" + QByteArray::number(logger.Port()) + "']\n");
        config.close();
        const quint16 prometheusPort = FreePort();
        QProcess scraper;
        // Working directory in the temporary folder, which is removed with the test.
        scraper.setWorkingDirectory(home.path());
        scraper.start(prometheus, {QStringLiteral("--config.file=") + config.fileName(),
                                   QStringLiteral("--storage.tsdb.path=") + home.filePath(QStringLiteral("tsdb")),
                                   QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(prometheusPort)});
        QVERIFY(scraper.waitForStarted());
        // An instant query; gives the value string of the first result's [time, value] pair, or
        // empty with no result.
        const auto query = [&](const QByteArray& promql) {
            const Reply reply = Get(prometheusPort, "/api/v1/query?query=" + QUrl::toPercentEncoding(promql));
            const QJsonArray result = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("data")).toObject()
                                          .value(QStringLiteral("result")).toArray();
            return result.isEmpty() ? QString() : result.first().toObject().value(QStringLiteral("value")).toArray().at(1).toString();
        };
        // 1 once a scrape has seen the counter receiving.
        QTRY_VERIFY_WITH_TIMEOUT(query("halvik_counter_receiving") == QStringLiteral("1"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!query("halvik_counts_total").isEmpty(), 20000);

        // The counter stops, so no record comes after the silence is scraped:
        // what Prometheus holds last is then the whole file's sum.
        counter.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(query("halvik_counter_receiving") == QStringLiteral("0"), 30000);
        const QString last = query("halvik_counts_total");
        const QString written = query("halvik_records_written_total");
        // A clean exit with code 0 means the file on disk is complete before it is read below.
        QVERIFY(logger.Stop());
        const std::vector<halvik::PlotRecord> records = Records(logger.Recording());
        double sum = 0;
        for (const halvik::PlotRecord& record : records)
            sum += record.value;
        QVERIFY(sum > 0);
        // The last counts_total scraped must equal the sum of the file's record values.
        QCOMPARE(last.toDouble(), sum);
        // records_written_total equals the number of records, since this file began empty.
        QCOMPARE(written.toLongLong(), qint64(records.size()));
        // Prometheus is ended with SIGTERM so that it shuts down on its own within the 20 s wait.
        scraper.terminate();
        QVERIFY(scraper.waitForFinished(20000));
    }

private:
    // Declared before the logger and counter, so those are destroyed first and the folder is
    // removed last.
    QTemporaryDir m_home;
    std::unique_ptr<Counter> m_counter;
    std::unique_ptr<Logger> m_logger;
};

// A QCoreApplication main with no GUI; the event loop still runs for qWait and the sockets.
QTEST_GUILESS_MAIN(tst_WebServer)
#include "tst_webserver.moc"
