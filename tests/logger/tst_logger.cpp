// halvik-logger as its users run it: the real program on the counter
// simulator's pseudo-terminal, a Mosquitto broker of the test's own and a
// real subscriber.

#include "BrokerFixture.h"
#include "LoggerProcess.h"
#include "plotfile/Journal.h"
#include "plotfile/PlotFile.h"
#include "plotfile/Timeline.h"

#include "support/FileBytes.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brokertest;
using halvik::testing::FileBytes;

namespace {

// The events of a recording's journal, in order.
QStringList JournalEvents(const QString& recording)
{
    QStringList events;
    for (const QByteArray& text : FileBytes(halvik::JournalPath(recording)).split('\n')) {
        if (const auto line = halvik::ParseJournalLine(text))
            events << line->event;
    }
    return events;
}

using loggertest::Counter;

// The logger, its standard error kept. The configuration directory is the
// test's, so no publish.conf of the machine's user applies.
class Logger {
public:
    // `variables` are set for the logger alone; `childSetup` runs in the
    // child before the program starts (to run it as another user).
    Logger(const QString& home, const QStringList& arguments, const QHash<QString, QString>& variables = {},
           const std::function<void()>& childSetup = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.remove(QStringLiteral("HALVIK_MQTT_PASSWORD"));
        for (auto variable = variables.begin(); variable != variables.end(); ++variable)
            environment.insert(variable.key(), variable.value());
        m_process.setProcessEnvironment(environment);
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
        m_process.setWorkingDirectory(home);
        m_process.start(QStringLiteral(HALVIK_LOGGER), arguments);
    }
    ~Logger()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    [[nodiscard]] bool Finish(int signal, int* exitCode)
    {
        ::kill(pid_t(m_process.processId()), signal);
        if (!m_process.waitForFinished(10000))
            return false;
        *exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        return true;
    }
    [[nodiscard]] QString Log()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    QString m_log;
};

} // namespace

class tst_Logger : public QObject {
    Q_OBJECT

private slots:
    void aBadCommandLineSaysWhyAndExitsWith2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("before"); // run.Rdx before the run; null: none
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown option") << QStringList{"--colour"} << QByteArray() << "colour";
        QTest::newRow("bad mode") << QStringList{"--mode", "fortnight"} << QByteArray() << "fortnight";
        QTest::newRow("bad port") << QStringList{"--port", "ttyUSB0"} << QByteArray() << "ttyUSB0";
        QTest::newRow("bad url") << QStringList{"--mqtt", "http://broker"} << QByteArray() << "http";
        QTest::newRow("password in the url") << QStringList{"--mqtt", "mqtt://ann:secret@broker"} << QByteArray()
                                             << "password";
        QTest::newRow("another mode's file") << QStringList{"--mode", "second"} << QByteArray("2\r\n120,104\r\n")
                                             << "Minute";
        QTest::newRow("not a plot file") << QStringList{} << QByteArray("dear diary\r\n") << "not a plot file";
        // Refused before the first record, not at every connect for ever
        // ({home} is the test's folder, with a FIFO and a text file in it).
        QTest::newRow("control character in the topic prefix")
            << QStringList{"--mqtt", "mqtt://127.0.0.1:1", "--mqtt-topic", "halvik/pc\nforged line"} << QByteArray()
            << "control character";
        QTest::newRow("user name of 100,000 characters")
            << QStringList{"--mqtt", QStringLiteral("mqtt://%1@127.0.0.1:1").arg(QString(100000, u'u'))} << QByteArray()
            << "65535";
        QTest::newRow("CA file that is no certificate")
            << QStringList{"--mqtt", "mqtts://127.0.0.1:1", "--mqtt-ca", "{home}/notes.txt"} << QByteArray()
            << "no PEM certificate";
        QTest::newRow("on-alarm program that is not there")
            << QStringList{"--on-alarm", "/nonexistent/notify --urgent"} << QByteArray() << "--on-alarm";
        QTest::newRow("password file that is a FIFO")
            << QStringList{"--mqtt", "mqtt://ann@127.0.0.1:1", "--mqtt-password-file", "{home}/fifo"} << QByteArray()
            << "not a regular file";
    }
    void aBadCommandLineSaysWhyAndExitsWith2()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, before);
        QFETCH(QString, reason);
        QTemporaryDir home;
        const QString output = home.filePath(QStringLiteral("run.Rdx"));
        if (!before.isNull())
            QVERIFY(WriteFile(output, before));
        QCOMPARE(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
        QVERIFY(WriteFile(home.filePath(QStringLiteral("notes.txt")), "broker: the one in the shed\n"));
        for (QString& argument : arguments)
            argument.replace(QStringLiteral("{home}"), home.path());
        Logger logger(home.path(), arguments + QStringList{QStringLiteral("--output"), output});
        QVERIFY(logger.Process().waitForFinished(10000));
        QCOMPARE(logger.Process().exitCode(), 2);
        const QString log = logger.Log().trimmed();
        QVERIFY2(!log.contains(QLatin1Char('\n')), qPrintable(log));
        QVERIFY2(log.contains(reason), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("secret")), qPrintable(log));
        // The file it refused is as it was.
        QCOMPARE(QFile::exists(output), !before.isNull());
        if (!before.isNull())
            QCOMPARE(FileBytes(output), before);
    }

    // Under systemd each line carries its syslog priority, so that
    // journalctl -p warning filters; anywhere else the lines are plain.
    void theJournalGetsEachLinesPriority_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::addColumn<QString>("start");
        QTest::newRow("the service's stream") << true << "<3>halvik-logger: ";
        QTest::newRow("a terminal or a pipe") << false << "halvik-logger: ";
    }
    void theJournalGetsEachLinesPriority()
    {
        QFETCH(bool, journal);
        QFETCH(QString, start);
        QProcess process;
        // JOURNAL_STREAM names the stream standard error is, as systemd sets it.
        const QString set = journal ? QStringLiteral("export JOURNAL_STREAM=\"$(stat -L -c %d:%i /proc/$$/fd/2)\"; ")
                                    : QStringLiteral("export JOURNAL_STREAM=1:2; ");
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), set + QStringLiteral("exec \"$0\" --colour"),
                                             QStringLiteral(HALVIK_LOGGER)});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        const QString log = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(log.startsWith(start), qPrintable(log));
    }

    void helpNamesTheOptions()
    {
        QProcess logger;
        logger.start(QStringLiteral(HALVIK_LOGGER), {QStringLiteral("--help")});
        QVERIFY(logger.waitForFinished(10000));
        QCOMPARE(logger.exitCode(), 0);
        const QByteArray help = logger.readAllStandardOutput();
        for (const char* option : {"--port", "--mode", "--output", "--settings", "--mqtt", "--mqtt-topic", "--mqtt-ca",
                                   "--mqtt-password-file", "--verbose"})
            QVERIFY2(help.contains(option), option);
    }

    void everyRecordIsPublishedOnceInOrder()
    {
        QTemporaryDir home;
        Broker broker(home.path());
        if (FindTool(QStringLiteral("mosquitto")).isEmpty())
            QSKIP("mosquitto is not installed (scripts/setup installs it)");
        QVERIFY(broker.Start());
        Subscriber subscriber(broker.Port(), {QStringLiteral("halvik/lab/#")});
        QVERIFY(subscriber.Start());
        const QString link = home.filePath(QStringLiteral("counter"));
        Counter counter(link);
        QVERIFY(counter.Started());
        const QString output = home.filePath(QStringLiteral("lab.Rdx"));
        Logger logger(home.path(), {QStringLiteral("--port"), link, QStringLiteral("--output"), output,
                                    QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.Port()),
                                    QStringLiteral("--mqtt-topic"), QStringLiteral("halvik/lab")});
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.MessagesOn(QStringLiteral("halvik/lab/reading")).size() >= 4, 20000);
        int exitCode = -1;
        QVERIFY(logger.Finish(SIGTERM, &exitCode));
        QCOMPARE(exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!subscriber.MessagesOn(QStringLiteral("halvik/lab/status")).isEmpty()
                                     && subscriber.MessagesOn(QStringLiteral("halvik/lab/status")).constLast().payload
                                            == "offline",
                                 10000);

        // The messages and the plot file's lines match one for one.
        const QList<QByteArray> lines = FileBytes(output).split('\n');
        QCOMPARE(lines.first(), QByteArray("1\r"));
        QList<QByteArray> records;
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                records.append(lines[i].chopped(1));
        const auto messages = subscriber.MessagesOn(QStringLiteral("halvik/lab/reading"));
        QCOMPARE(messages.size(), records.size());
        // Each message's time is its record's time in the journal.
        const halvik::Timeline times = halvik::ReadTimeline(halvik::JournalPath(output), 1, records.size());
        QVERIFY(times.Known());
        QCOMPARE(JournalEvents(output), (QStringList{QStringLiteral("start"), QStringLiteral("stop")}));
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const QJsonObject reading = QJsonDocument::fromJson(messages[i].payload).object();
            QCOMPARE(reading.value(QStringLiteral("seq")).toInteger(), i + 1);
            QCOMPARE(reading.value(QStringLiteral("time")).toString(), halvik::JournalTimeText(*times.StartOf(i)));
            QCOMPARE(reading.value(QStringLiteral("mode")).toString(), QStringLiteral("second"));
            const QList<QByteArray> fields = records[i].split(',');
            QCOMPARE(reading.value(QStringLiteral("counts")).toDouble(), fields[0].toDouble());
            QCOMPARE(reading.value(QStringLiteral("dose")).toDouble(), fields[1].toDouble());
        }
        // Each journal line went out on PREFIX/event, numbered from 1, with the
        // journal's own fields.
        QStringList journalLines;
        for (const QByteArray& text : FileBytes(halvik::JournalPath(output)).split('\n')) {
            if (halvik::ParseJournalLine(text))
                journalLines << QString::fromUtf8(text);
        }
        const auto events = subscriber.MessagesOn(QStringLiteral("halvik/lab/event"));
        QCOMPARE(events.size(), journalLines.size());
        for (qsizetype i = 0; i < events.size(); ++i) {
            QJsonObject event = QJsonDocument::fromJson(events[i].payload).object();
            QCOMPARE(event.take(QStringLiteral("seq")).toInteger(), i + 1);
            QVERIFY(!events[i].retained);
            QCOMPARE(event, QJsonDocument::fromJson(journalLines[i].toUtf8()).object());
        }
        // Events are logged, readings are not (no --verbose).
        const QString log = logger.Log();
        QVERIFY2(log.contains(QStringLiteral("port opened")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("connected")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("reading:")), qPrintable(log));
    }

    void aKilledLoggerLeavesOfflineAndARestartContinuesTheFile()
    {
        QTemporaryDir home;
        Broker broker(home.path());
        if (FindTool(QStringLiteral("mosquitto")).isEmpty())
            QSKIP("mosquitto is not installed (scripts/setup installs it)");
        QVERIFY(broker.Start());
        Subscriber subscriber(broker.Port(), {QStringLiteral("halvik/k/status")});
        QVERIFY(subscriber.Start());
        const QString link = home.filePath(QStringLiteral("counter"));
        Counter counter(link);
        QVERIFY(counter.Started());
        const QString output = home.filePath(QStringLiteral("k.Rdx"));
        const QStringList arguments{QStringLiteral("--port"), link, QStringLiteral("--output"), output,
                                    QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.Port()),
                                    QStringLiteral("--mqtt-topic"), QStringLiteral("halvik/k")};
        qsizetype recordsBefore = 0;
        {
            Logger logger(home.path(), arguments);
            QTRY_VERIFY_WITH_TIMEOUT(FileBytes(output).count('\n') >= 3, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!subscriber.Messages().isEmpty(), 10000);
            QCOMPARE(subscriber.Messages().constLast().payload, QByteArray("online"));
            int exitCode = 0;
            QVERIFY(logger.Finish(SIGKILL, &exitCode));
            // The broker says it for the logger: its last will.
            QTRY_COMPARE_WITH_TIMEOUT(subscriber.Messages().constLast().payload, QByteArray("offline"), 10000);
            recordsBefore = FileBytes(output).count('\n') - 1;
        }
        // Started again on the same file: it goes on after the last record.
        Logger again(home.path(), arguments);
        QTRY_VERIFY_WITH_TIMEOUT(FileBytes(output).count('\n') - 1 >= recordsBefore + 2, 20000);
        int exitCode = -1;
        QVERIFY(again.Finish(SIGINT, &exitCode));
        QCOMPARE(exitCode, 0);
        // The kill left no stop line; the restart says how long it was away.
        QCOMPARE(JournalEvents(output),
                 (QStringList{QStringLiteral("start"), QStringLiteral("continue"), QStringLiteral("stop")}));
        QVERIFY2(again.Log().contains(QStringLiteral("continuing %1: %2 records; not recorded for ")
                                          .arg(output, QString::number(recordsBefore))),
                 qPrintable(again.Log()));
        const QByteArray text = FileBytes(output);
        QVERIFY(text.startsWith("1\r\n"));
        QCOMPARE(text.count("1\r\n1\r\n"), 0);
        QVERIFY(text.endsWith("\r\n"));
        for (const QByteArray& line : text.split('\n').mid(1, text.count('\n') - 1))
            QVERIFY2(line.count(',') == 1, line.constData());
    }

    // Readings wait for a broker that is away, the logger stops (cleanly or
    // killed), the broker comes back, the logger starts again: every record
    // of the file reaches the broker at least once, in order, with the
    // file's counts and the journal's times.
    void noRecordIsMissingAcrossARestart_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }
    void noRecordIsMissingAcrossARestart()
    {
        QFETCH(int, signal);
        QTemporaryDir home;
        Broker broker(home.path());
        if (FindTool(QStringLiteral("mosquitto")).isEmpty())
            QSKIP("mosquitto is not installed (scripts/setup installs it)");
        QVERIFY(broker.Start());
        const QString topic = QStringLiteral("halvik/r/reading");
        QList<Subscriber::Message> received;
        auto subscriber = std::make_unique<Subscriber>(broker.Port(), QStringList{topic}, QStringLiteral("r-sub"));
        QVERIFY(subscriber->Start());
        const QString link = home.filePath(QStringLiteral("counter"));
        Counter counter(link);
        QVERIFY(counter.Started());
        const QString output = home.filePath(QStringLiteral("r.Rdx"));
        const QStringList arguments{QStringLiteral("--port"), link, QStringLiteral("--output"), output,
                                    QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.Port()),
                                    QStringLiteral("--mqtt-topic"), QStringLiteral("halvik/r")};
        {
            Logger logger(home.path(), arguments);
            QTRY_VERIFY_WITH_TIMEOUT(subscriber->MessagesOn(topic).size() >= 3, 20000);
            broker.Stop();
            received += subscriber->MessagesOn(topic);
            subscriber.reset();
            // Readings are recorded and wait.
            const qsizetype lines = FileBytes(output).count('\n');
            QTRY_VERIFY_WITH_TIMEOUT(FileBytes(output).count('\n') >= lines + 4, 20000);
            int exitCode = -1;
            QVERIFY(logger.Finish(signal, &exitCode));
            if (signal == SIGTERM)
                QCOMPARE(exitCode, 0);
        }
        QVERIFY(broker.Start());
        subscriber = std::make_unique<Subscriber>(broker.Port(), QStringList{topic}, QStringLiteral("r-sub"));
        QVERIFY(subscriber->Start());
        const qsizetype recordsBefore = FileBytes(output).count('\n') - 1;
        Logger again(home.path(), arguments);
        const auto recordsReceived = [&] { return received.size() + subscriber->MessagesOn(topic).size(); };
        QTRY_VERIFY_WITH_TIMEOUT(recordsReceived() >= recordsBefore + 3, 30000);
        int exitCode = -1;
        QVERIFY(again.Finish(SIGTERM, &exitCode));
        QCOMPARE(exitCode, 0);
        received += subscriber->MessagesOn(topic);
        subscriber.reset();
        QVERIFY2(again.Log().contains(QStringLiteral("MQTT: sending again ")), qPrintable(again.Log()));

        // Every record, by its journal time, with the file's figures.
        const std::optional<halvik::PlotData> data = halvik::ReadPlotFile(output);
        QVERIFY(data);
        const std::optional<std::vector<halvik::PlotRecord>> records =
            halvik::ReadPlotRecordsFrom(output, 1, data->recordCount);
        QVERIFY(records);
        const halvik::Timeline times = halvik::ReadTimeline(halvik::JournalPath(output), 1, data->recordCount);
        QHash<QString, qsizetype> recordAt;
        for (qsizetype i = 0; i < qsizetype(records->size()); ++i)
            recordAt.insert(halvik::JournalTimeText(*times.StartOf(i)), i);
        QList<qsizetype> firstSeen;
        QSet<qsizetype> seen;
        for (const Subscriber::Message& message : received) {
            const QJsonObject reading = QJsonDocument::fromJson(message.payload).object();
            const QString time = reading.value(QStringLiteral("time")).toString();
            QVERIFY2(recordAt.contains(time), qPrintable(QString::fromUtf8(message.payload)));
            const qsizetype i = recordAt.value(time);
            QCOMPARE(reading.value(QStringLiteral("counts")).toDouble(), (*records)[std::size_t(i)].value);
            QCOMPARE(reading.value(QStringLiteral("dose")).toDouble(), (*records)[std::size_t(i)].dose);
            if (!seen.contains(i)) {
                seen.insert(i);
                firstSeen.append(i);
            }
        }
        // All of them up to the last one sent, each first seen in order.
        const qsizetype last = firstSeen.isEmpty() ? -1 : firstSeen.constLast();
        QVERIFY(last >= recordsBefore);
        for (qsizetype i = 0; i <= last; ++i)
            QCOMPARE(firstSeen.value(i, -1), i);
    }

    // The user's command on each alarm raised and cleared, with the journal's
    // values in its environment; a threshold text with a shell's
    // metacharacters is a number to it, never a command.
    void onAlarmRunsTheUsersCommand()
    {
        QTemporaryDir home;
        const QString link = home.filePath(QStringLiteral("counter"));
        Counter counter(link);
        QVERIFY(counter.Started());
        // Around 20 counts a second against a threshold of 20: it crosses
        // both ways within seconds.
        const QString settings = home.filePath(QStringLiteral("alarm.INI"));
        QVERIFY(WriteFile(settings, QStringLiteral("[ChartTitle]\r\nLab\r\n[UnitOptions]\r\nSI\r\n[Alarm]\r\nOn\r\n"
                                                   "CPS\r\n20$(touch %1/pwned)\r\n")
                                        .arg(home.path())
                                        .toUtf8()));
        const QString script = home.filePath(QStringLiteral("notify.sh"));
        QVERIFY(WriteFile(script, "#!/bin/sh\n{ echo \"$HALVIK_EVENT $HALVIK_VALUE $HALVIK_THRESHOLD $HALVIK_KIND "
                                  "$HALVIK_TIME\"; } >> \"$1\"\n"));
        QVERIFY(QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner));
        const QString calls = home.filePath(QStringLiteral("calls.txt"));
        const QString output = home.filePath(QStringLiteral("alarm.Rdx"));
        Logger logger(home.path(), {QStringLiteral("--port"), link, QStringLiteral("--output"), output,
                                    QStringLiteral("--settings"), settings, QStringLiteral("--on-alarm"),
                                    QStringLiteral("\"%1\" \"%2\"").arg(script, calls)});
        QTRY_VERIFY_WITH_TIMEOUT(FileBytes(calls).contains("alarm_cleared "), 60000);
        int exitCode = -1;
        QVERIFY(logger.Finish(SIGTERM, &exitCode));
        QCOMPARE(exitCode, 0);
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("pwned"))));

        // Each call is a line of the journal: event, value (or peak), time.
        QStringList alarms;
        for (const QByteArray& text : FileBytes(halvik::JournalPath(output)).split('\n')) {
            const std::optional<halvik::JournalLine> line = halvik::ParseJournalLine(text);
            if (!line || !line->event.startsWith(QStringLiteral("alarm")))
                continue;
            const double value = line->extra.value(line->event == u"alarm" ? QStringLiteral("value")
                                                                            : QStringLiteral("peak"))
                                     .toDouble();
            alarms << QStringLiteral("%1 %2 20 CPS %3")
                          .arg(line->event, QString::number(value), halvik::JournalTimeText(line->timeMs));
        }
        const QStringList called = QString::fromUtf8(FileBytes(calls)).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(called.size() >= 2);
        QCOMPARE(called, alarms.mid(0, called.size()));
    }

    void aCounterPluggedInLaterIsFound()
    {
        QTemporaryDir home;
        const QString link = home.filePath(QStringLiteral("counter"));
        const QString output = home.filePath(QStringLiteral("late.Rdx"));
        Logger logger(home.path(), {QStringLiteral("--port"), link, QStringLiteral("--output"), output});
        QTRY_VERIFY_WITH_TIMEOUT(logger.Log().contains(QStringLiteral("trying again")), 10000);
        Counter counter(link);
        QVERIFY(counter.Started());
        QTRY_VERIFY_WITH_TIMEOUT(FileBytes(output).count('\n') >= 3, 20000);
        QVERIFY2(logger.Log().contains(QStringLiteral("port opened")), qPrintable(logger.Log()));
        int exitCode = -1;
        QVERIFY(logger.Finish(SIGTERM, &exitCode));
        QCOMPARE(exitCode, 0);
    }

    // What --output names, taken at start: only a regular file is read, and
    // a file with nothing in it yet is a new recording.
    void anOutputFileIsCheckedAtStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("recording"); // where the header goes; empty: refused
        QTest::addColumn<QString>("reason");    // part of the refusal
        QTest::newRow("FIFO") << "fifo" << "" << "not a regular file";
        QTest::newRow("folder") << "folder" << "" << "is a folder";
        QTest::newRow("empty file") << "empty" << "run.Rdx" << "";
        QTest::newRow("link to a file not made yet") << "dangling link" << "target.Rdx" << "";
        QTest::newRow("link to an empty file") << "link to empty" << "target.Rdx" << "";
        QTest::newRow("percent signs and digits in the name") << "percent" << "run %1 %2.Rdx" << "";
    }
    void anOutputFileIsCheckedAtStart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, recording);
        QFETCH(QString, reason);
        QTemporaryDir home;
        const QString output = home.filePath(kind == QLatin1String("percent") ? recording : QStringLiteral("run.Rdx"));
        const QString target = home.filePath(QStringLiteral("target.Rdx"));
        const QByteArray outputName = QFile::encodeName(output);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(outputName.constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(output));
        else if (kind == QLatin1String("empty"))
            QVERIFY(WriteFile(output, QByteArray("")));
        else if (kind != QLatin1String("percent"))
            QCOMPARE(::symlink("target.Rdx", outputName.constData()), 0);
        if (kind == QLatin1String("link to empty"))
            QVERIFY(WriteFile(target, QByteArray("")));

        Logger logger(home.path(), {QStringLiteral("--port"), home.filePath(QStringLiteral("no-counter")),
                                    QStringLiteral("--output"), output});
        if (recording.isEmpty()) {
            QVERIFY(logger.Process().waitForFinished(10000));
            QCOMPARE(logger.Process().exitCode(), 2);
            const QString log = logger.Log().trimmed();
            QVERIFY2(!log.contains(QLatin1Char('\n')) && log.contains(reason), qPrintable(log));
            return;
        }
        const QString written = home.filePath(recording);
        QTRY_VERIFY_WITH_TIMEOUT(logger.Log().contains(QStringLiteral("recording to")), 10000);
        QVERIFY2(logger.Log().contains(QStringLiteral("recording to %1 (started").arg(written)), qPrintable(logger.Log()));
        QCOMPARE(FileBytes(written), QByteArray("1\r\n"));
        int exitCode = -1;
        QVERIFY(logger.Finish(SIGTERM, &exitCode));
        QCOMPARE(exitCode, 0);
    }

    // The broker password leaves no trace a user of the machine could read:
    // the variable is gone from the process's environment, and the process
    // is not dumpable (its /proc files then belong to root, not to the user
    // it runs as).
    void thePasswordVariableLeavesNoTrace()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run the logger as another user");
        QTemporaryDir home;
        QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                       | QFileDevice::WriteOther | QFileDevice::ExeOther));
        constexpr uid_t kNobody = 65534;
        Logger logger(home.path(),
                      {QStringLiteral("--port"), home.filePath(QStringLiteral("no-counter")), QStringLiteral("--output"),
                       home.filePath(QStringLiteral("run.Rdx")), QStringLiteral("--mqtt"),
                       QStringLiteral("mqtt://ann@127.0.0.1:1")},
                      {{QStringLiteral("HALVIK_MQTT_PASSWORD"), QStringLiteral("Xy-secret-77")}}, [] {
                          if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                              ::_exit(127);
                      });
        QTRY_VERIFY_WITH_TIMEOUT(logger.Log().contains(QStringLiteral("recording to")), 10000);
        const QString proc = QStringLiteral("/proc/%1/").arg(logger.Process().processId());
        QVERIFY2(FileBytes(proc + QStringLiteral("status")).contains("\nUid:\t65534"), "runs as nobody");
        const QByteArray environment = FileBytes(proc + QStringLiteral("environ"));
        QVERIFY(environment.contains("XDG_CONFIG_HOME="));
        QVERIFY(!environment.contains("Xy-secret-77"));
        QVERIFY(!environment.contains("HALVIK_MQTT_PASSWORD="));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(proc + QStringLiteral("environ")).constData(), &status), 0);
        QCOMPARE(status.st_uid, uid_t(0));
        QVERIFY(!logger.Log().contains(QStringLiteral("Xy-secret-77")));
    }

    // Where the broker password comes from, as a service gets it: the
    // password file named, else the service's credential (a line feed alone
    // is none), else the variable.
    void thePasswordComesFromFileCredentialOrVariable_data()
    {
        QTest::addColumn<QByteArray>("file");       // null: no --mqtt-password-file
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QByteArray>("credential"); // null: no CREDENTIALS_DIRECTORY
        QTest::addColumn<QByteArray>("variable");   // null: unset
        QTest::addColumn<QString>("warning");       // said once; empty: nothing said
        const QByteArray right("Right-H0rse-Battery\n");
        const QByteArray wrong("Wr0ng-Staple-Guess\n");
        const QByteArray none;
        QTest::newRow("the service's credential") << none << 0 << right << none << "";
        QTest::newRow("the file before the credential") << right << 0600 << wrong << none << "";
        QTest::newRow("the unit's default credential, then the variable")
            << none << 0 << QByteArray("\n") << QByteArray("Right-H0rse-Battery") << "";
        QTest::newRow("a file every user can read") << right << 0644 << none << none << "every user";
        QTest::newRow("a file its group can read") << right << 0640 << none << none << "its group";
    }
    void thePasswordComesFromFileCredentialOrVariable()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, fileMode);
        QFETCH(QByteArray, credential);
        QFETCH(QByteArray, variable);
        QFETCH(QString, warning);
        if (FindTool(QStringLiteral("mosquitto_passwd")).isEmpty())
            QSKIP("mosquitto is not installed (scripts/setup installs it)");
        QTemporaryDir home;
        const QString passwords = home.filePath(QStringLiteral("passwd"));
        QVERIFY(WriteFile(passwords, "geiger:Right-H0rse-Battery\n"));
        bool hashed = false;
        const QByteArray output = Run(FindTool(QStringLiteral("mosquitto_passwd")), {QStringLiteral("-U"), passwords}, &hashed);
        QVERIFY2(hashed, output.constData());
        Broker broker(home.path());
        broker.allowAnonymous = false;
        broker.extraConfiguration = "password_file " + passwords.toLocal8Bit() + "\n";
        QVERIFY(broker.Start());

        QStringList arguments{QStringLiteral("--port"), home.filePath(QStringLiteral("no-counter")),
                              QStringLiteral("--output"), home.filePath(QStringLiteral("run.Rdx")),
                              QStringLiteral("--mqtt"), QStringLiteral("mqtt://geiger@127.0.0.1:%1").arg(broker.Port()),
                              QStringLiteral("--mqtt-topic"), QStringLiteral("halvik/pw")};
        if (!file.isNull()) {
            const QString path = home.filePath(QStringLiteral("mqtt-password"));
            QVERIFY(WriteFile(path, file));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
            arguments << QStringLiteral("--mqtt-password-file") << path;
        }
        QHash<QString, QString> variables;
        if (!credential.isNull()) {
            const QString credentials = home.filePath(QStringLiteral("credentials"));
            QVERIFY(QDir().mkpath(credentials));
            QVERIFY(WriteFile(credentials + QStringLiteral("/mqtt-password"), credential));
            variables.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), credentials);
        }
        if (!variable.isNull())
            variables.insert(QStringLiteral("HALVIK_MQTT_PASSWORD"), QString::fromLatin1(variable));

        Logger logger(home.path(), arguments, variables);
        QTRY_VERIFY_WITH_TIMEOUT(logger.Log().contains(QStringLiteral("MQTT: connected to")), 20000);
        int exitCode = -1;
        QVERIFY(logger.Finish(SIGTERM, &exitCode));
        QCOMPARE(exitCode, 0);
        const QString log = logger.Log();
        QVERIFY2(!log.contains(QStringLiteral("H0rse")) && !log.contains(QStringLiteral("Staple")), qPrintable(log));
        const qsizetype said = log.count(QStringLiteral("can be read by"));
        QCOMPARE(said, warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QVERIFY2(log.contains(QStringLiteral("can be read by ") + warning), qPrintable(log));
    }

    // The unit denies writable executable memory (MemoryDenyWriteExecute=):
    // the logger starts, records and stops under the kernel's own form of
    // that rule.
    void itRunsWithoutWritableExecutableMemory()
    {
        QTemporaryDir home;
        const QString output = home.filePath(QStringLiteral("run.Rdx"));
        Logger logger(home.path(),
                      {QStringLiteral("--port"), home.filePath(QStringLiteral("no-counter")), QStringLiteral("--output"),
                       output, QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:1"), QStringLiteral("--verbose")},
                      {}, [] {
                          constexpr int kSetMdwe = 65;       // PR_SET_MDWE, Linux 6.3
                          constexpr int kRefuseExecGain = 1; // PR_MDWE_REFUSE_EXEC_GAIN
                          if (::prctl(kSetMdwe, kRefuseExecGain, 0L, 0L, 0L) != 0)
                              ::_exit(125);
                      });
        QVERIFY(logger.Process().waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(logger.Log().contains(QStringLiteral("recording to"))
                                     || logger.Process().state() == QProcess::NotRunning,
                                 10000);
        if (logger.Process().state() == QProcess::NotRunning && logger.Process().exitCode() == 125)
            QSKIP("this kernel cannot deny writable executable memory to one process");
        QTRY_VERIFY_WITH_TIMEOUT(logger.Log().contains(QStringLiteral("MQTT: cannot connect")), 10000);
        int exitCode = -1;
        QVERIFY(logger.Finish(SIGTERM, &exitCode));
        QCOMPARE(exitCode, 0);
        QVERIFY(FileBytes(output).startsWith("1\r\n"));
    }

    void withoutOutputItNamesItsOwnFile()
    {
        QTemporaryDir home;
        const QString link = home.filePath(QStringLiteral("counter"));
        Counter counter(link);
        QVERIFY(counter.Started());
        Logger logger(home.path(), {QStringLiteral("--port"), link});
        QTRY_VERIFY_WITH_TIMEOUT(logger.Log().contains(QStringLiteral("started")), 10000);
        const QString firstLine = logger.Log().section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(firstLine.contains(QStringLiteral("recording to ")) && firstLine.contains(QStringLiteral("halvik-"))
                     && firstLine.contains(QStringLiteral(".Rdx")),
                 qPrintable(firstLine));
        int exitCode = -1;
        QVERIFY(logger.Finish(SIGTERM, &exitCode));
        QCOMPARE(exitCode, 0);
        const QStringList files = QDir(home.path()).entryList({QStringLiteral("*.Rdx")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.constFirst().startsWith(QStringLiteral("halvik-")));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("Temp.Rdx"))));
    }
};

QTEST_GUILESS_MAIN(tst_Logger)
#include "tst_logger.moc"
