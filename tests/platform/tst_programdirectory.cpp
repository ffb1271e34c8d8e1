/*
 * Checks RealPlatform::FindProgramDirectory, which takes the executable's directory and a user
 * data directory and returns where the program keeps its files. A directory with no share/halvik
 * beside its parent is used as it is. A bin directory beside share/halvik sends the files to the
 * user directory instead, and the shipped Alarm.Wav and Halvik.INI are copied there, the settings
 * only when none exist yet. A last case checks that the settings file placed by the build reads
 * complete.
 */
#include "platform/real/RealPlatform.h"
#include "settings/SettingsRecord.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        // With no share/halvik beside it, bin itself is returned, and the user directory is not
        // even created.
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
        // The marker content "RIFF" shows the copy was made byte for byte.
        sound.write("RIFF");
        sound.close();
        const QString user = root.filePath(QStringLiteral("home/.local/share/Halvik"));
        // The user directory is returned and created, and it receives the sound file.
        QCOMPARE(RealPlatform::FindProgramDirectory(bin, user), user);
        QFile copied(QDir(user).filePath(QStringLiteral("Alarm.Wav")));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("RIFF"));
    }

    // The default settings come with the program, so a first start finds a
    // settings file; one already there is the user's and stays.
    void installedCopyGivesTheDefaultSettingsOnce()
    {
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("prefix/bin"));
        const QString data = root.filePath(QStringLiteral("prefix/share/halvik"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(data));
        // HALVIK_DEFAULT_SETTINGS is a path supplied by the build to the shipped settings file.
        QFile shipped(QStringLiteral(HALVIK_DEFAULT_SETTINGS));
        QVERIFY(shipped.copy(QDir(data).filePath(QStringLiteral("Halvik.INI"))));
        const QString user = root.filePath(QStringLiteral("home/.local/share/Halvik"));
        QCOMPARE(RealPlatform::FindProgramDirectory(bin, user), user);
        const QString settings = QDir(user).filePath(QStringLiteral("Halvik.INI"));
        // What the dialog's Defaults and Save write, whole.
        const SettingsLoad load = SettingsStore(settings).Read(SettingsRead::Dialog);
        QVERIFY(load.Complete());
        QCOMPARE(load.settings.chartTitle, SettingsRecord::Defaults().chartTitle);
        QFile copied(settings);
        QVERIFY(copied.open(QIODevice::ReadWrite | QIODevice::Truncate));
        copied.write("[ChartTitle]\r\nMine\r\n");
        copied.close();
        // A second call finds the user's edited settings and must leave them untouched.
        QCOMPARE(RealPlatform::FindProgramDirectory(bin, user), user);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("[ChartTitle]\r\nMine\r\n"));
    }

    void theBuiltProgramHasItsDefaultSettings()
    {
        // HALVIK_BUILT_SETTINGS, also from the build, must exist and read complete.
        QVERIFY(QFileInfo::exists(QStringLiteral(HALVIK_BUILT_SETTINGS)));
        QVERIFY(SettingsStore(QStringLiteral(HALVIK_BUILT_SETTINGS)).Read(SettingsRead::Dialog).Complete());
    }
};

QTEST_GUILESS_MAIN(tst_ProgramDirectory)
#include "tst_programdirectory.moc"
