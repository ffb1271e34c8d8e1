// The settings store: the three readings of one file, the settings in force,
// and Save.

#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;

Q_DECLARE_METATYPE(halvik::SettingsRead)
Q_DECLARE_METATYPE(halvik::SettingsLoad::Step)
Q_DECLARE_METATYPE(halvik::Settings)
Q_DECLARE_METATYPE(halvik::SettingsRecord)

namespace halvik {

// Failures show the colours and settings, not "<unknown>".
char* toString(const ChartColor& color)
{
    return QTest::toString(color.IsKeep() ? QStringLiteral("keep") : QString::number(color.Value()));
}

char* toString(const Settings& s)
{
    const auto color = [](ChartColor c) { return c.IsKeep() ? QStringLiteral("keep") : QString::number(c.Value()); };
    return QTest::toString(QStringLiteral("{\"%1\", \"%2\", %3, \"%4\", %5, %6, %7, %8}")
                               .arg(s.chartTitle, s.unitSystem, s.alarmOn ? QStringLiteral("on") : QStringLiteral("off"),
                                    s.alarmUnit, QString::number(s.alarmThreshold), color(s.chartColor),
                                    color(s.plotColor), color(s.gridColor)));
}

} // namespace halvik

namespace {

using Step = SettingsLoad::Step;

const QByteArray kNoFile = "<none>";

QByteArray Lines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

// A complete file whose every value differs from Current().
const QList<QByteArray> kComplete = {"[ChartTitle]", "Lab", "[UnitOptions]", " SI ", "[Alarm]", "On", "mRh",
                                     " 7.5 ", "[ChartColor]", " 255 ", "[PlotColor]", " 65280 ", "[GridColor]",
                                     " 16711680 "};

QByteArray CompleteWith(std::initializer_list<std::pair<int, QByteArray>> replaced)
{
    QList<QByteArray> lines = kComplete;
    for (const auto& [number, text] : replaced)
        lines[number - 1] = text;
    return Lines(lines);
}

// The settings in force before each reading.
Settings Current()
{
    Settings s;
    s.chartTitle = QStringLiteral("old");
    s.unitSystem = QStringLiteral("StandardUS");
    s.alarmOn = false;
    s.alarmUnit = QStringLiteral("CPS");
    s.alarmThreshold = 1;
    s.chartColor = ChartColor(1);
    s.plotColor = ChartColor(2);
    s.gridColor = ChartColor(3);
    return s;
}

// Settings with the given values; a colour of -1 is Keep.
struct Values {
    const char* title;
    const char* unitSystem;
    bool alarmOn;
    const char* alarmUnit;
    double threshold;
};
Settings With(const Values& v, int chart, int plot, int grid)
{
    const auto color = [](int value) { return value < 0 ? ChartColor::Keep() : ChartColor(value); };
    Settings s;
    s.chartTitle = QString::fromLatin1(v.title);
    s.unitSystem = QString::fromLatin1(v.unitSystem);
    s.alarmOn = v.alarmOn;
    s.alarmUnit = QString::fromLatin1(v.alarmUnit);
    s.alarmThreshold = v.threshold;
    s.chartColor = color(chart);
    s.plotColor = color(plot);
    s.gridColor = color(grid);
    return s;
}
Settings CurrentWithColors(int chart, int plot, int grid)
{
    return With({"old", "StandardUS", false, "CPS", 1}, chart, plot, grid);
}

} // namespace

class tst_SettingsStore : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temporary->isValid());
    }

    // Each way of reading over the same files. The store holds Current() in
    // force; the dialog's reading does not look at it.
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<SettingsRead>("mode");
        QTest::addColumn<Step>("failedAt");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("threshold");

        const Settings current = Current();
        const Values read = {"Lab", "SI", true, "mRh", 7.5};
        const auto rows = [](const char* name, const QByteArray& file, Step failedAt, const Settings& window,
                             const QString& windowThreshold, const Settings& colours, const Settings& dialog,
                             const QString& dialogThreshold) {
            QTest::addRow("%s, window", name) << file << SettingsRead::Window << failedAt << window << windowThreshold;
            QTest::addRow("%s, colours only", name)
                << file << SettingsRead::ColoursOnly << failedAt << colours << QString();
            QTest::addRow("%s, dialog", name) << file << SettingsRead::Dialog << failedAt << dialog << dialogThreshold;
        };

        rows("complete", Lines(kComplete), Step::Done, With(read, 255, 65280, 16711680), "7.5",
             CurrentWithColors(255, 65280, 16711680), With(read, 255, 65280, 16711680), "7.5");
        // No file: the window keeps what it has, the viewer's chart its
        // colours, the dialog shows the defaults.
        rows("no file", kNoFile, Step::ChartTitle, current, QString(), CurrentWithColors(-1, -1, -1), kDefaultSettings,
             "0");
        // A field the dialog lacks repeats the last one the file had.
        rows("one line", Lines(kComplete.mid(0, 1)), Step::ChartTitle, current, QString(),
             CurrentWithColors(-1, -1, -1), With({"[ChartTitle]", "SI", true, "mRh", 0}, -1, -1, -1), "[ChartTitle]");
        rows("five lines", Lines(kComplete.mid(0, 5)), Step::AlarmState,
             With({"Lab", "SI", false, "CPS", 1}, 1, 2, 3), QString(), CurrentWithColors(-1, -1, -1),
             With({"Lab", "SI", true, "mRh", 0}, -1, -1, -1), "[Alarm]");
        // The dialog's colours take the threshold " 7.5 ", rounded half to even.
        rows("eight lines", Lines(kComplete.mid(0, 8)), Step::ChartColor, With(read, 1, 2, 3), "7.5",
             CurrentWithColors(-1, -1, -1), With(read, 8, 8, 8), "7.5");
        rows("ten lines", Lines(kComplete.mid(0, 10)), Step::PlotColor, With(read, 255, 2, 3), "7.5",
             CurrentWithColors(255, -1, -1), With(read, 255, 255, 255), "7.5");
        rows("thirteen lines", Lines(kComplete.mid(0, 13)), Step::GridColor, With(read, 255, 65280, 3), "7.5",
             CurrentWithColors(255, 65280, -1), With(read, 255, 65280, -1), "7.5");
        rows("plot colour not a number", CompleteWith({{12, "abc"}}), Step::Done, With(read, 255, 2, 16711680), "7.5",
             CurrentWithColors(255, -1, 16711680), With(read, 255, -1, 16711680), "7.5");
        // Words other than the expected ones: the window keeps them (trimmed)
        // and takes only "On" as on; the dialog takes only "Off" as off.
        rows("other words", CompleteWith({{4, " si "}, {6, "ON"}, {7, "cps"}}), Step::Done,
             With({"Lab", "si", false, "cps", 7.5}, 255, 65280, 16711680), "7.5",
             CurrentWithColors(255, 65280, 16711680), With({"Lab", "SI", true, "mRh", 7.5}, 255, 65280, 16711680),
             "7.5");
    }
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(SettingsRead, mode);
        SettingsStore store(SettingsFilePath(Dir()));
        QVERIFY(store.Save(SettingsRecord::From(Current())).Succeeded());
        QCOMPARE(store.Current(), Current());
        QFile::remove(store.Path());
        if (file != kNoFile)
            QVERIFY(PutFile(store.Path(), file));
        QSignalSpy changed(&store, &SettingsStore::Changed);

        const SettingsLoad load = store.Read(mode);
        QTEST(load.failedAt, "failedAt");
        QCOMPARE(load.Complete(), load.failedAt == Step::Done);
        QTEST(load.settings, "settings");
        QTEST(load.thresholdText, "threshold");
        // Reading alone changes nothing in force.
        QCOMPARE(store.Current(), Current());
        QCOMPARE(changed.count(), 0);
    }

    void beforeAnyRead()
    {
        const SettingsStore store(SettingsFilePath(Dir()));
        QCOMPARE(store.Current(), kSettingsBeforeRead);
        QCOMPARE(QFileInfo(store.Path()).fileName(), QStringLiteral("Halvik.INI"));
        // Only the choices differ from the defaults: no units (so sievert),
        // no alarm unit; the alarm off at 0, title and colours as defaults.
        Settings unchosen = kDefaultSettings;
        unchosen.unitSystem.clear();
        unchosen.alarmUnit.clear();
        QCOMPARE(kSettingsBeforeRead, unchosen);
        QCOMPARE(SettingsRecord::Defaults(), SettingsRecord::From(kDefaultSettings));
    }

    // Load puts what the window read in force and says so once, and only
    // when it changed something.
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Step>("failedAt");
        QTest::addColumn<Settings>("inForce");
        const Settings before = kSettingsBeforeRead;
        Settings read = With({"Lab", "SI", true, "mRh", 7.5}, 255, 65280, 16711680);
        QTest::newRow("complete") << Lines(kComplete) << Step::Done << read;
        QTest::newRow("no file") << kNoFile << Step::ChartTitle << before;
        Settings partial = read;
        partial.chartColor = before.chartColor;
        partial.plotColor = before.plotColor;
        partial.gridColor = before.gridColor;
        QTest::newRow("eight lines") << Lines(kComplete.mid(0, 8)) << Step::ChartColor << partial;
        Settings keptColor = read;
        keptColor.plotColor = before.plotColor;
        QTest::newRow("plot colour not a number") << CompleteWith({{12, "abc"}}) << Step::Done << keptColor;
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(Settings, inForce);
        SettingsStore store(SettingsFilePath(Dir()));
        if (file != kNoFile)
            QVERIFY(PutFile(store.Path(), file));
        QSignalSpy changed(&store, &SettingsStore::Changed);

        const SettingsLoad load = store.Load();
        QTEST(load.failedAt, "failedAt");
        QCOMPARE(load.settings, inForce);
        QCOMPARE(store.Current(), inForce);
        const bool differs = inForce != kSettingsBeforeRead;
        QCOMPARE(changed.count(), differs ? 1 : 0);
        if (differs)
            QCOMPARE(changed.at(0).at(0).value<Settings>(), inForce);

        // The same file again changes nothing.
        (void)store.Load();
        QCOMPARE(store.Current(), inForce);
        QCOMPARE(changed.count(), differs ? 1 : 0);
    }

    // After a Save the settings in force are what the file holds, which is not
    // always the record: a title the field rules cannot read back whole loses
    // its double quotes on the way.
    void save_data()
    {
        QTest::addColumn<SettingsRecord>("record");
        QTest::addColumn<Settings>("inForce");
        QTest::newRow("defaults") << SettingsRecord::Defaults() << kDefaultSettings;
        SettingsRecord quoted = SettingsRecord::Defaults();
        quoted.chartTitle = QStringLiteral("\"West\" lab, 2");
        quoted.unitSystem = QStringLiteral("SI");
        quoted.alarmState = QStringLiteral("On");
        quoted.alarmThreshold = QStringLiteral("1.2.3");
        quoted.gridColor = 255;
        QTest::newRow("quoted title, typed threshold")
            << quoted << With({"West lab, 2", "SI", true, "CPS", 1.2}, 14737632, 11954481, 255);
    }
    void save()
    {
        QFETCH(SettingsRecord, record);
        QFETCH(Settings, inForce);
        SettingsStore store(SettingsFilePath(Dir()));
        QSignalSpy changed(&store, &SettingsStore::Changed);

        QVERIFY(store.Save(record).Succeeded());
        QCOMPARE(testing::FileBytes(store.Path()), SettingsFileBytes(record));
        QCOMPARE(store.Current(), inForce);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<Settings>(), inForce);

        // Saving what is in force again is no change.
        QVERIFY(store.Save(record).Succeeded());
        QCOMPARE(changed.count(), 1);
    }

    // A write that fails says why and leaves the file and the settings in
    // force as they were.
    void saveFailure()
    {
        const QString directory = QDir(Dir()).filePath(QStringLiteral("program"));
        QVERIFY(QDir(Dir()).mkdir(QStringLiteral("program")));
        SettingsStore store(SettingsFilePath(directory));
        SettingsRecord saved = SettingsRecord::Defaults();
        saved.chartTitle = QStringLiteral("saved");
        QVERIFY(store.Save(saved).Succeeded());
        const Settings inForce = store.Current();
        QCOMPARE(inForce.chartTitle, QStringLiteral("saved"));
        QVERIFY(QDir(directory).removeRecursively());
        QSignalSpy changed(&store, &SettingsStore::Changed);

        const Outcome outcome = store.Save(SettingsRecord::Defaults());
        QVERIFY(outcome.Failed());
        QVERIFY(!outcome.Reason().isEmpty());
        QCOMPARE(store.Current(), inForce);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(store.Path()));
    }

private:
    QString Dir() const { return m_temporary->path(); }

    static bool PutFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    std::unique_ptr<QTemporaryDir> m_temporary;
};

QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
