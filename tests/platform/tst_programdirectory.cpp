#include "platform/real/RealPlatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;

// Where Halvik keeps Halvik.INI, Temp.Rdx and Alarm.Wav.
class tst_ProgramDirectory : public QObject {
    Q_OBJECT

private slots:
    void portableCopyKeepsItsFilesBesideIt()
    {
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("halvik"));
        QVERIFY(QDir().mkpath(bin));
        QCOMPARE(RealPlatform::FindProgramDirectory(bin, root.filePath(QStringLiteral("user"))), bin);
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("user"))));
    }

    void installedCopyUsesTheUserDataDirectory()
    {
        // bin/ beside share/halvik: even writable, bin/ is not where a user's
        // settings and recordings belong.
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("prefix/bin"));
        const QString data = root.filePath(QStringLiteral("prefix/share/halvik"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(data));
        QFile sound(QDir(data).filePath(QStringLiteral("Alarm.Wav")));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.write("RIFF");
        sound.close();
        const QString user = root.filePath(QStringLiteral("home/.local/share/Halvik"));
        QCOMPARE(RealPlatform::FindProgramDirectory(bin, user), user);
        QFile copied(QDir(user).filePath(QStringLiteral("Alarm.Wav")));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("RIFF"));
    }
};

QTEST_GUILESS_MAIN(tst_ProgramDirectory)
#include "tst_programdirectory.moc"
