// The user's command on an alarm, run for real: a script that records its
// environment, one that hangs, one that fails; values with a shell's
// metacharacters reach it as data, never as commands.

#include "AlarmCommand.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;

namespace {

// 2026-12-13T08:00:00.000Z
constexpr std::int64_t kT0 = 1797148800000;

QString WriteScript(const QDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

JournalLine Alarm(double value)
{
    return {QStringLiteral("alarm"), 12, kT0,
            {{QStringLiteral("kind"), QStringLiteral("CPS")}, {QStringLiteral("value"), value},
             {QStringLiteral("threshold"), 50}}};
}

JournalLine Cleared(double peak)
{
    return {QStringLiteral("alarm_cleared"), 14, kT0 + 2000,
            {{QStringLiteral("kind"), QStringLiteral("CPS")}, {QStringLiteral("peak"), peak}}};
}

} // namespace

class tst_AlarmCommand : public QObject {
    Q_OBJECT

private slots:
    void theValuesAreInTheEnvironment()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("env"));
        // The port's name is the user's: a shell would run what it says.
        const QString port = QStringLiteral("/dev/tty$(touch %1/pwned);`x`|&").arg(dir.path());
        const QString script =
            WriteScript(QDir(dir.path()), QStringLiteral("record.sh"),
                        "env | grep -E '^HALVIK_(EVENT|VALUE|THRESHOLD|KIND|TIME|PORT)=' | sort >> \"$1\"\n"
                        "echo --- >> \"$1\"\n");
        AlarmCommand command({script, out}, port);
        QSignalSpy ended(&command, &AlarmCommand::RunEnded);
        command.Handle(Alarm(75), 50);
        command.Handle({QStringLiteral("stop"), 15, kT0, {}}, 50); // not an alarm: nothing runs
        command.Handle(Cleared(80), 50);
        // One at a time: the second waits for the first.
        QVERIFY(command.Running());
        QCOMPARE(command.Waiting(), std::size_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 10000);
        QCOMPARE(QString::fromUtf8(testing::FileBytes(out)),
                 QStringLiteral("HALVIK_EVENT=alarm\nHALVIK_KIND=CPS\nHALVIK_PORT=%1\nHALVIK_THRESHOLD=50\n"
                                "HALVIK_TIME=2026-12-13T08:00:00.000Z\nHALVIK_VALUE=75\n---\n"
                                "HALVIK_EVENT=alarm_cleared\nHALVIK_KIND=CPS\nHALVIK_PORT=%1\nHALVIK_THRESHOLD=50\n"
                                "HALVIK_TIME=2026-12-13T08:00:02.000Z\nHALVIK_VALUE=80\n---\n")
                     .arg(port));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    }

    void aFailureIsLoggedAndTheNextRuns_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<QString>("logged");
        QTest::newRow("fails") << QByteArray("exit 3\n") << 30000 << "exited with status 3";
        QTest::newRow("hangs") << QByteArray("exec sleep 60\n") << 300 << "did not finish within 0.3 s and was stopped";
        QTest::newRow("killed") << QByteArray("kill -9 $$\n") << 30000 << "ended by a signal";
    }
    void aFailureIsLoggedAndTheNextRuns()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, limitMs);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        const QString script = WriteScript(QDir(dir.path()), QStringLiteral("bad.sh"), body);
        AlarmCommand command({script}, QStringLiteral("COM1"), std::chrono::milliseconds(limitMs));
        QSignalSpy ended(&command, &AlarmCommand::RunEnded);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("on-alarm: %1 for alarm %2").arg(script, logged)));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("on-alarm: %1 for alarm_cleared %2").arg(script, logged)));
        command.Handle(Alarm(75), 50);
        command.Handle(Cleared(75), 50);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 10000);
        QVERIFY(!command.Running());
    }

    void aProgramThatIsGoneIsLogged()
    {
        AlarmCommand command({QStringLiteral("/nonexistent/notify")}, QStringLiteral("COM1"));
        QSignalSpy ended(&command, &AlarmCommand::RunEnded);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^on-alarm: /nonexistent/notify for "
                                                                             "alarm could not be started: ")));
        command.Handle(Alarm(75), 50);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    }
};

QTEST_GUILESS_MAIN(tst_AlarmCommand)
#include "tst_alarmcommand.moc"
