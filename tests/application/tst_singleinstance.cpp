// One Halvik per program directory: the lock, the hand-over of a recording,
// a lock left by a crash, and two real programs started in one folder.

#include "application/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT

private slots:
    void theSecondHandsItsRequestToTheFirst_data()
    {
        QTest::addColumn<QString>("plotFile");
        QTest::newRow("a recording") << "/home/ann/runs/week 1.Rdx";
        QTest::newRow("nothing: come to the front") << "";
    }
    void theSecondHandsItsRequestToTheFirst()
    {
        QFETCH(QString, plotFile);
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.Acquire());
        QSignalSpy opened(&first, &SingleInstance::OpenRequested);
        QSignalSpy raised(&first, &SingleInstance::RaiseRequested);

        SingleInstance second(dir.path());
        QVERIFY(!second.Acquire());
        QVERIFY(second.HandOver(plotFile, 300));
        QTRY_COMPARE(opened.size() + raised.size(), 1);
        if (plotFile.isEmpty())
            QCOMPARE(raised.size(), 1);
        else
            QCOMPARE(opened.constFirst().constFirst().toString(), plotFile);
    }

    void anotherFolderIsAnotherProgram()
    {
        QTemporaryDir one;
        QTemporaryDir two;
        SingleInstance first(one.path());
        SingleInstance second(two.path());
        QVERIFY(first.Acquire());
        QVERIFY(second.Acquire());
        QVERIFY(SingleInstance::ServerName(one.path()) != SingleInstance::ServerName(two.path()));
    }

    void aLockLeftByACrashIsTakenOver()
    {
        QTemporaryDir dir;
        // The lock of a program that is gone (no such process).
        QFile stale(dir.filePath(QStringLiteral("Halvik.lock")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("999999999\nhalvik\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        SingleInstance instance(dir.path());
        QVERIFY(instance.Acquire());
    }

    // The real program, copied into a folder of its own (a portable copy
    // keeps its files beside it), started twice.
    void aSecondProgramTouchesNoFile()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("halvik"));
        QVERIFY(QFile::copy(QStringLiteral(HALVIK_PROGRAM), program));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HALVIK_PORTS"), QString());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        const QString temp = dir.filePath(QStringLiteral("Temp.Rdx"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(temp), 15000);
        const QByteArray before = ReadBytes(temp);
        const QDateTime modified = QFileInfo(temp).lastModified();

        const QString recording = dir.filePath(QStringLiteral("run.Rdx"));
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\r\n5,.26\r\n");
        file.close();
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {recording});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(ReadBytes(temp), before);
        QCOMPARE(QFileInfo(temp).lastModified(), modified);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Recovered"))));
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
