// The logger's systemd unit as `cmake --install` writes it: the program where
// that install put it, the instance's device and file, the credential, and
// a sandbox that systemd-analyze scores as exposed little.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The result of one child process; an exitCode of -1 means it did not finish in time or did not
// exit normally.
struct Run {
    int exitCode = -1;
    QString output; // standard output and error together
};

// Runs the program to completion with both output channels merged, so failure messages carry
// everything it printed.
Run RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run run;
    // Waits at most 120000 ms, two minutes; on timeout the default Run comes back, with exitCode
    // -1 and no output.
    if (!process.waitForFinished(120000))
        return run;
    // A crash also yields -1, so callers that require 0 treat it as a failure.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// Installs the logger's component under `prefix`; the unit's path, or empty.
QString InstallLogger(const QString& prefix, QString* log)
{
    // Only the "logger" component is installed, into the given prefix rather than the one
    // configured at build time.
    const Run run = RunTool(QStringLiteral(HALVIK_CMAKE), {QStringLiteral("--install"), QStringLiteral(HALVIK_BUILD_DIR),
                                                           QStringLiteral("--prefix"), prefix, QStringLiteral("--component"),
                                                           QStringLiteral("logger")});
    *log = run.output;
    const QString unit = prefix + QStringLiteral("/lib/systemd/system/halvik-logger@.service");
    // Both conditions must hold; otherwise the caller gets an empty path but still has the install
    // output in log to explain why.
    return run.exitCode == 0 && QFile::exists(unit) ? unit : QString();
}

// Returns an empty list when the file cannot be opened; a trailing newline leaves a final empty
// string in the list.
QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace

// Each test installs into its own fresh QTemporaryDir, so no test depends on another's files.
class tst_LoggerUnit : public QObject {
    Q_OBJECT

private slots:
    // The unit is written when installing, from the prefix of that install.
    void theUnitNamesTheInstalledProgram_data()
    {
        // The relative path is joined to the temporary directory; "opt/halvik" gives a prefix such
        // as <tmp>/opt/halvik.
        QTest::addColumn<QString>("under");
        QTest::newRow("a staging folder") << "stage";
        QTest::newRow("another prefix") << "opt/halvik";
    }
    void theUnitNamesTheInstalledProgram()
    {
        QFETCH(QString, under);
        QTemporaryDir dir;
        const QString prefix = dir.filePath(under);
        QString log;
        const QString unit = InstallLogger(prefix, &log);
        QVERIFY2(!unit.isEmpty(), qPrintable(log));
        const QStringList starts = Lines(unit).filter(QRegularExpression(QStringLiteral("^ExecStart=")));
        // Exactly one ExecStart line, so the check below cannot pass on one line while another
        // names a different program.
        QCOMPARE(starts.size(), 1);
        const QString program = prefix + QStringLiteral("/bin/halvik-logger");
        // The space after the path makes it match as a whole argument; a program named
        // halvik-logger-old would not pass.
        QVERIFY2(starts.constFirst().startsWith(QStringLiteral("ExecStart=") + program + QLatin1Char(' ')),
                 qPrintable(starts.constFirst()));
        QVERIFY(QFileInfo(program).isExecutable());
    }

    void theUnitSaysWhatTheServiceNeeds_data()
    {
        // Rows beginning with "ExecStart=*" must appear somewhere inside an ExecStart line; every
        // other row must equal a whole line exactly.
        QTest::addColumn<QString>("line"); // a line of the unit, or the start of one
        QTest::newRow("the device below /dev, unescaped") << "ExecStart=* --port /dev/%I ";
        QTest::newRow("the file named by the escaped instance") << "ExecStart=* --output /var/lib/halvik/%i.Rdx ";
        QTest::newRow("a prefix of the host and instance") << "ExecStart=* --mqtt-topic halvik/%H/%i ";
        QTest::newRow("the options last, so they win") << "ExecStart=* $HALVIK_LOGGER_OPTIONS";
        QTest::newRow("the password as a credential") << "LoadCredential=mqtt-password:/etc/halvik/mqtt-password";
        QTest::newRow("no password without the file") << "SetCredential=mqtt-password:\\n";
        QTest::newRow("a refused command line is not retried") << "RestartPreventExitStatus=2";
        QTest::newRow("tty devices only") << "DevicePolicy=closed";
        QTest::newRow("USB serial adapters") << "DeviceAllow=char-ttyUSB rw";
        QTest::newRow("no capabilities") << "CapabilityBoundingSet=";
        QTest::newRow("local and internet sockets only") << "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6";
        QTest::newRow("no core dump") << "LimitCORE=0";
        QTest::newRow("files not for everyone") << "UMask=0027";
    }
    void theUnitSaysWhatTheServiceNeeds()
    {
        QFETCH(QString, line);
        QTemporaryDir dir;
        QString log;
        const QString unit = InstallLogger(dir.path(), &log);
        QVERIFY2(!unit.isEmpty(), qPrintable(log));
        const QStringList lines = Lines(unit);
        bool found = false;
        if (line.startsWith(QStringLiteral("ExecStart=*"))) {
            // Drops the "ExecStart=*" marker, leaving for example " --port /dev/%I " to search
            // for.
            const QString part = line.mid(QStringLiteral("ExecStart=*").size());
            for (const QString& text : lines)
                found = found || (text.startsWith(QStringLiteral("ExecStart=")) && (text + u' ').contains(part));
        } else {
            // Exact comparison: a line with leading or trailing whitespace does not count.
            found = lines.contains(line);
        }
        QVERIFY2(found, qPrintable(line));
    }

    // systemd itself reads the unit: no complaint, and an exposure below 2.0
    // (out of 10) from its offline security review.
    void systemdAcceptsAndScoresTheUnit()
    {
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty())
            QSKIP("systemd-analyze is not installed (scripts/setup installs it)");
        QTemporaryDir dir;
        QString log;
        const QString unit = InstallLogger(dir.path(), &log);
        QVERIFY2(!unit.isEmpty(), qPrintable(log));

        const Run verified = RunTool(analyze, {QStringLiteral("verify"), unit});
        QVERIFY2(verified.exitCode == 0, qPrintable(verified.output));
        // verify can warn and still exit 0, so any mention of the unit's name in its output counts
        // as a complaint.
        QVERIFY2(!verified.output.contains(QStringLiteral("halvik-logger")), qPrintable(verified.output));

        // Offline mode scores the file as given, without the unit being loaded; only the printed
        // score is checked, not the exit code.
        const Run security = RunTool(analyze, {QStringLiteral("security"), QStringLiteral("--offline=yes"), unit});
        const QRegularExpressionMatch overall =
            QRegularExpression(QStringLiteral("Overall exposure level for \\S+: ([0-9]+\\.[0-9])"))
                .match(security.output);
        QVERIFY2(overall.hasMatch(), qPrintable(security.output));
        const double exposure = overall.captured(1).toDouble();
        QVERIFY2(exposure < 2.0, qPrintable(security.output));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_LoggerUnit)
#include "tst_loggerunit.moc"
