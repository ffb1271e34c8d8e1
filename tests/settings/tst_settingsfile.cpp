/*
 * Tests the settings file from both sides: a SettingsRecord written as fourteen CR LF lines, those
 * lines read back as fields, SettingsLoad::Read turning fields into Settings step by step, and
 * SplitColor turning a colour number into red, green and blue. Each test function gets a fresh
 * temporary directory from init(), and SettingsFilePath places the file inside it. Expected bytes
 * come from fixtures in the directory named by HALVIK_FIXTURES, and Defaults.INI is the base that
 * DefaultsWith edits line by line. Tests put bytes down with PutFile or WriteSettingsFile, then
 * read them through ReadSettingsFields, SettingsFileReader, FieldReader or SettingsLoad and
 * compare.
 */
#include "common/FieldReader.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileReader.h"
#include "settings/SettingsLoad.h"
#include "settings/SettingsValues.h"

#include "support/FieldSplitRows.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace halvik;

// QTest data columns and QFETCH need these types registered as metatypes, or the data functions
// below fail to compile.
Q_DECLARE_METATYPE(halvik::SettingsLoad::Step)
Q_DECLARE_METATYPE(halvik::SettingsRecord)
Q_DECLARE_METATYPE(halvik::Settings)

namespace {

// On a failed open this returns a marker text rather than empty bytes, so a missing fixture shows
// up as a mismatch instead of comparing equal to an empty result.
QByteArray Fixture(const char* name)
{
    QFile file(QDir(qEnvironmentVariable("HALVIK_FIXTURES")).filePath(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing fixture>");
}

// True only when the file opened and every byte was written; WriteOnly truncates a file already
// there, so each call replaces the whole content.
bool PutFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The first `count` lines of a file, each with its CR LF.
QByteArray FirstLines(const QByteArray& bytes, int count)
{
    // Splitting on LF leaves each piece with its CR, so adding '\n' back restores CR LF. For
    // "a\r\nb\r\n" the pieces are "a\r", "b\r" and "", and a count of 1 gives "a\r\n"; a count of
    // 0 gives empty bytes.
    const QList<QByteArray> lines = bytes.split('\n');
    QByteArray out;
    for (int i = 0; i < count && i < lines.size(); ++i)
        out += lines[i] + '\n';
    return out;
}

// A file whose fourteen lines are the given texts.
QByteArray Lines(const QList<QByteArray>& lines)
{
    // Every line, the last included, gets CR LF, and any number of lines is accepted.
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

// The defaults with some of their lines replaced (line numbers from 1).
QByteArray DefaultsWith(std::initializer_list<std::pair<int, QByteArray>> replaced)
{
    // removeLast drops the empty piece after the final LF and chop(1) drops each CR, leaving the
    // bare texts. A replacement number must lie between 1 and the fixture's line count, or the
    // indexing below goes out of range.
    QList<QByteArray> lines = Fixture("Defaults.INI").split('\n');
    lines.removeLast();
    for (QByteArray& line : lines)
        line.chop(1);
    for (const auto& [number, text] : replaced)
        lines[number - 1] = text;
    return Lines(lines);
}

} // namespace

// init() runs before every test function, so no test sees another's files.
class tst_SettingsFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes its directory,
        // before the new one is made.
        m_temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temporary->isValid());
    }

    // --- writing

    void defaultsAreTheFourteenLines()
    {
        const QByteArray expected = Fixture("Defaults.INI");
        // The bytes built in memory and the bytes on disk must both equal the fixture exactly, CR
        // LF included.
        QCOMPARE(SettingsFileBytes(SettingsRecord::Defaults()), expected);
        const QString path = SettingsFilePath(Dir());
        QVERIFY(WriteSettingsFile(path, SettingsRecord::Defaults()).Succeeded());
        QCOMPARE(testing::FileBytes(path), expected);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Halvik.INI"));
    }

    void writtenLines_data()
    {
        QTest::addColumn<SettingsRecord>("record");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("expected");

        SettingsRecord empty = SettingsRecord::Defaults();
        empty.chartTitle.clear();
        empty.alarmThreshold.clear();
        QTest::newRow("empty title") << empty << 2 << QByteArray();
        QTest::newRow("empty threshold") << empty << 8 << QByteArray();

        SettingsRecord typed = SettingsRecord::Defaults();
        typed.alarmThreshold = QStringLiteral("1..5");
        QTest::newRow("threshold as typed") << typed << 8 << QByteArray("1..5");

        SettingsRecord colors = SettingsRecord::Defaults();
        colors.chartColor = 16777215;
        colors.plotColor = -5;
        QTest::newRow("white") << colors << 10 << QByteArray(" 16777215 ");
        QTest::newRow("negative takes the blank's place") << colors << 12 << QByteArray("-5 ");

        const auto title = [](const QString& text) {
            SettingsRecord r = SettingsRecord::Defaults();
            r.chartTitle = text;
            return r;
        };
        // Titles are written as Latin-1 bytes, so ü is the single byte \xfc, and a character
        // outside Latin-1 becomes '?'.
        QTest::newRow("latin-1") << title(QStringLiteral("Zürich Labor")) << 2 << QByteArray("Z\xfcrich Labor");
        QTest::newRow("outside latin-1 becomes ?") << title(QStringLiteral("Dose Ω €")) << 2 << QByteArray("Dose ? ?");
        QTest::newRow("blanks kept") << title(QStringLiteral("  Lab 3  ")) << 2 << QByteArray("  Lab 3  ");
        QTest::newRow("inner quotes kept") << title(QStringLiteral("Lab \"B\"")) << 2 << QByteArray("Lab \"B\"");
        // A comma, or a double quote as the first non-blank character, makes the writer wrap the
        // title in quotes; in the second case the title's own quotes are dropped, so "West" lab is
        // written as "West lab" in one pair of quotes.
        QTest::newRow("comma quoted") << title(QStringLiteral("Lab 3, west")) << 2 << QByteArray("\"Lab 3, west\"");
        QTest::newRow("leading quote quoted")
            << title(QStringLiteral("\"West\" lab")) << 2 << QByteArray("\"West lab\"");
        QTest::newRow("quote after blanks quoted")
            << title(QStringLiteral("  \"West\", lab")) << 2 << QByteArray("\"  West, lab\"");
    }
    void writtenLines()
    {
        QFETCH(SettingsRecord, record);
        QFETCH(int, line);
        QFETCH(QByteArray, expected);
        const QByteArray bytes = SettingsFileBytes(record);
        QVERIFY(bytes.endsWith("\r\n"));
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), kSettingsFieldCount + 1); // the last is what follows the last LF: nothing
        QCOMPARE(lines.last(), QByteArray());
        // Each piece from the split still holds its CR, hence the '\r' added to the expected text.
        QCOMPARE(lines[line - 1], expected + '\r');
    }

    // A title the field rules would split, or whose quotes would swallow the
    // lines after it, comes back whole and leaves the other fields in place.
    void titleRoundTrip_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << QStringLiteral("Halvik - Lab 3") << QStringLiteral("Halvik - Lab 3");
        QTest::newRow("comma") << QStringLiteral("Lab 3, west wing") << QStringLiteral("Lab 3, west wing");
        QTest::newRow("commas only") << QStringLiteral(",,") << QStringLiteral(",,");
        // A title that starts with a quote cannot keep its quotes through the field rules; the
        // expected read-back is the title without them.
        QTest::newRow("leading quote, no closing one")
            << QStringLiteral("\"Lab 3") << QStringLiteral("Lab 3");
        QTest::newRow("leading quote and comma")
            << QStringLiteral("\"A\", \"B\"") << QStringLiteral("A, B");
        QTest::newRow("inner quote") << QStringLiteral("Lab \"3\"") << QStringLiteral("Lab \"3\"");
        // A line break inside the title must still read back as one field; the checks on fields 4
        // and 14 below show the lines after it did not shift.
        QTest::newRow("line break") << QStringLiteral("Lab\n3") << QStringLiteral("Lab\n3");
        QTest::newRow("trailing blanks") << QStringLiteral("Lab 3   ") << QStringLiteral("Lab 3   ");
        QTest::newRow("latin-1") << QStringLiteral("Größe ±5") << QStringLiteral("Größe ±5");
        QTest::newRow("empty") << QString() << QString();
    }
    void titleRoundTrip()
    {
        QFETCH(QString, title);
        QFETCH(QString, readBack);
        SettingsRecord record = SettingsRecord::Defaults();
        record.chartTitle = title;
        const QString path = SettingsFilePath(Dir());
        QVERIFY(WriteSettingsFile(path, record).Succeeded());
        const QStringList fields = ReadSettingsFields(path);
        QCOMPARE(fields.size(), kSettingsFieldCount);
        QCOMPARE(fields[1], readBack);
        // Indexes 3 and 13 are the fourth and fourteenth fields, whose default texts prove the
        // title did not absorb or push away the fields after it.
        QCOMPARE(fields[3], QStringLiteral("StandardUS"));
        QCOMPARE(fields[13], QStringLiteral("0 "));
        // Skipping fifteen fields fails, showing the title did not add a field.
        QVERIFY(!SettingsFileReader(path).SkipFields(kSettingsFieldCount + 1));
    }

    // The previous file survives a write that fails part way. The size limit
    // makes the write fail even for a user whom permissions do not stop.
    void failedWriteKeepsPreviousFile()
    {
        const QString path = SettingsFilePath(Dir());
        QVERIFY(WriteSettingsFile(path, SettingsRecord::Defaults()).Succeeded());

        SettingsRecord longTitle = SettingsRecord::Defaults();
        // Four thousand characters make the file longer than the 1000-byte limit set below, so the
        // write fails part way.
        longTitle.chartTitle = QString(4000, u'x');
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 1000;
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring it
        // makes the write fail with EFBIG instead. The limit is restored before the handler, and
        // both before any check can return early.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Outcome written = WriteSettingsFile(path, longTitle);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(written.Failed());
        QVERIFY2(written.Reason().contains(QStringLiteral("File too large")), qPrintable(written.Reason()));
        // The old file keeps its exact bytes, and the directory holds no file but Halvik.INI after
        // the failed write.
        QCOMPARE(testing::FileBytes(path), Fixture("Defaults.INI"));
        QCOMPARE(QDir(Dir()).entryList(QDir::Files), QStringList{QStringLiteral("Halvik.INI")});
    }

    void unwritableDirectory()
    {
        // The directory "gone" is never created, so opening the file inside it fails.
        const Outcome written =
            WriteSettingsFile(SettingsFilePath(QDir(Dir()).filePath(QStringLiteral("gone"))), SettingsRecord::Defaults());
        QVERIFY(written.Failed());
        QVERIFY2(written.Reason().contains(QStringLiteral("No such file or directory")), qPrintable(written.Reason()));
    }

    // --- reading

    void fields_data()
    {
        // The shared field-splitting rows come first; the two rows added here use the same bytes
        // and expected columns.
        testing::AddFieldSplitRows();
        QTest::newRow("latin-1") << QByteArray("Z\xfcrich\r\n") << QStringList{QStringLiteral("Zürich")};
        // A fifteenth line is ignored: only fourteen fields come back.
        QTest::newRow("no more than fourteen")
            << Fixture("Defaults.INI") + "extra\r\n"
            << QStringList{"[ChartTitle]", "Halvik - Radiation Monitor", "[UnitOptions]", "StandardUS", "[Alarm]",
                           "Off", "CPS", "0", "[ChartColor]", "14737632 ", "[PlotColor]", "11954481 ",
                           "[GridColor]", "0 "};
    }
    void fields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        const QString path = SettingsFilePath(Dir());
        QVERIFY(PutFile(path, bytes));
        QCOMPARE(ReadSettingsFields(path), expected);

        // Settings and plot files split into fields alike.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // FieldReader counts every field, the extra line included, so the count is capped at
        // fourteen before comparing. With the defaults plus "extra" it counts 15, and min gives
        // 14, the size of the expected list.
        const std::int64_t count = FieldReader(file).CountFields();
        QCOMPARE(std::min<std::int64_t>(count, kSettingsFieldCount), expected.size());
    }

    // A Settings value written as a record reads back as itself.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<Settings>("settings");
        // A default-constructed Settings must survive the write and the read unchanged.
        QTest::newRow("defaults") << Settings{};
        Settings s;
        s.chartTitle = QStringLiteral("Lab 3, west");
        s.unitSystem = QStringLiteral("SI");
        s.alarmOn = true;
        s.alarmUnit = QStringLiteral("mRh");
        s.alarmThreshold = 0.125;
        s.chartColor = ChartColor(1);
        s.plotColor = ChartColor(16777215);
        s.gridColor = ChartColor(65280);
        QTest::newRow("all changed") << s;
        // A threshold of 1234567.5 checks that the written number text keeps every digit needed to
        // read back the same double.
        s.alarmThreshold = 1234567.5;
        QTest::newRow("large threshold") << s;
    }
    void settingsRoundTrip()
    {
        QFETCH(Settings, settings);
        const QString path = SettingsFilePath(Dir());
        QVERIFY(WriteSettingsFile(path, SettingsRecord::From(settings)).Succeeded());
        // The starting settings differ in title and alarm state, so a read that skipped those
        // fields would fail the comparison.
        Settings other;
        other.chartTitle = QStringLiteral("other");
        other.alarmOn = !settings.alarmOn;
        const SettingsLoad load = SettingsLoad::Read(path, other);
        QVERIFY(load.Complete());
        QVERIFY(load.settings == settings);
    }

    void missingFile()
    {
        const QString path = SettingsFilePath(Dir());
        // With no file there are no fields, the reader reports closed, and the load fails at the
        // first step with the settings left exactly as passed in.
        QCOMPARE(ReadSettingsFields(path), QStringList{});
        SettingsFileReader reader(path);
        QVERIFY(!reader.IsOpen());
        QVERIFY(!reader.ReadField());
        const Settings before;
        const SettingsLoad load = SettingsLoad::Read(path, before);
        QCOMPARE(load.failedAt, SettingsLoad::Step::ChartTitle);
        QCOMPARE(load.settings, before);
    }

    // What a window takes from each field.
    void windowValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("unitSystem");
        QTest::addColumn<bool>("alarmOn");
        QTest::addColumn<QString>("alarmUnit");
        QTest::addColumn<double>("threshold");

        const QString title = QStringLiteral("Halvik - Radiation Monitor");
        QTest::newRow("defaults") << Fixture("Defaults.INI") << title << "StandardUS" << false << "CPS" << 0.0;
        QTest::newRow("other marker lines")
            << DefaultsWith({{1, "x"}, {3, ""}, {5, "[Alarm] and more"}, {9, "9"}, {11, ""}, {13, "abc"},
                             {6, "On"}})
            << title << "StandardUS" << true << "CPS" << 0.0;
        QTest::newRow("empty title and threshold")
            << DefaultsWith({{2, ""}, {8, ""}}) << QString() << "StandardUS" << false << "CPS" << 0.0;
        QTest::newRow("title as read") << DefaultsWith({{2, "Lab 3  "}}) << "Lab 3  " << "StandardUS" << false
                                       << "CPS" << 0.0;
        QTest::newRow("SI with blanks") << DefaultsWith({{4, " SI "}}) << title << "SI" << false << "CPS" << 0.0;
        // Units are kept as the trimmed text with its case; only "On" after trimming turns the
        // alarm on, so "ON" leaves it off.
        QTest::newRow("si stays si") << DefaultsWith({{4, "si"}}) << title << "si" << false << "CPS" << 0.0;
        QTest::newRow("On with blanks") << DefaultsWith({{6, " On\t"}}) << title << "StandardUS" << true << "CPS"
                                        << 0.0;
        QTest::newRow("ON is off") << DefaultsWith({{6, "ON"}}) << title << "StandardUS" << false << "CPS" << 0.0;
        QTest::newRow("mRh") << DefaultsWith({{7, " mRh "}}) << title << "StandardUS" << false << "mRh" << 0.0;
        QTest::newRow("threshold 12.5") << DefaultsWith({{8, "12.5"}}) << title << "StandardUS" << false << "CPS"
                                        << 12.5;
        // The threshold takes the number at the start of the text: "1.2.3" gives 1.2, "50abc"
        // gives 50, "abc" gives 0, and "1 000" gives 1000.
        QTest::newRow("threshold 1.2.3") << DefaultsWith({{8, "1.2.3"}}) << title << "StandardUS" << false
                                         << "CPS" << 1.2;
        QTest::newRow("threshold 50abc") << DefaultsWith({{8, "50abc"}}) << title << "StandardUS" << false
                                         << "CPS" << 50.0;
        QTest::newRow("threshold abc") << DefaultsWith({{8, "abc"}}) << title << "StandardUS" << false << "CPS"
                                       << 0.0;
        QTest::newRow("threshold 1 000") << DefaultsWith({{8, "1 000"}}) << title << "StandardUS" << false
                                         << "CPS" << 1000.0;
    }
    void windowValues()
    {
        QFETCH(QByteArray, bytes);
        const QString path = SettingsFilePath(Dir());
        QVERIFY(PutFile(path, bytes));
        Settings before;
        before.unitSystem = QStringLiteral("before");
        const SettingsLoad load = SettingsLoad::Read(path, before);
        QCOMPARE(load.failedAt, SettingsLoad::Step::Done);
        QTEST(load.settings.chartTitle, "title");
        QTEST(load.settings.unitSystem, "unitSystem");
        QTEST(load.settings.alarmOn, "alarmOn");
        QTEST(load.settings.alarmUnit, "alarmUnit");
        QTEST(load.settings.alarmThreshold, "threshold");
        QCOMPARE(load.settings.chartColor, ChartColor(14737632));
        QCOMPARE(load.settings.plotColor, ChartColor(11954481));
        QCOMPARE(load.settings.gridColor, ChartColor(0));
    }

    // A short file applies what comes before its end and keeps the rest.
    void shortFile_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<SettingsLoad::Step>("failedAt");
        QTest::newRow("0 lines") << 0 << SettingsLoad::Step::ChartTitle;
        QTest::newRow("1 line") << 1 << SettingsLoad::Step::ChartTitle;
        QTest::newRow("2 lines") << 2 << SettingsLoad::Step::UnitSystem;
        QTest::newRow("7 lines") << 7 << SettingsLoad::Step::AlarmThreshold;
        QTest::newRow("8 lines") << 8 << SettingsLoad::Step::ChartColor;
        QTest::newRow("10 lines") << 10 << SettingsLoad::Step::PlotColor;
        QTest::newRow("13 lines") << 13 << SettingsLoad::Step::GridColor;
        QTest::newRow("14 lines") << 14 << SettingsLoad::Step::Done;
    }
    void shortFile()
    {
        QFETCH(int, lines);
        QFETCH(SettingsLoad::Step, failedAt);
        const QString path = SettingsFilePath(Dir());
        // Every value line differs from both the fixture and the starting settings, so each field
        // shows plainly whether it was read or kept.
        QVERIFY(PutFile(path, FirstLines(DefaultsWith({{2, "Lab"}, {4, "SI"}, {6, "On"}, {7, "mRh"}, {8, "7"},
                                                       {10, "255"}, {12, "65280"}, {14, "16711680"}}),
                                         lines)));
        Settings before;
        before.chartTitle = QStringLiteral("old");
        before.unitSystem = QStringLiteral("StandardUS");
        before.alarmUnit = QStringLiteral("CPS");
        before.chartColor = before.plotColor = before.gridColor = ChartColor(1);
        const SettingsLoad load = SettingsLoad::Read(path, before);
        QCOMPARE(load.failedAt, failedAt);
        QCOMPARE(load.Complete(), failedAt == SettingsLoad::Step::Done);
        // This relies on Step's enumerators following the order of the fields in the file: a step
        // before failedAt counts as read. With 8 lines failedAt is ChartColor, so title through
        // threshold are read and the three colours stay 1.
        const auto read = [&](SettingsLoad::Step step) { return int(step) < int(failedAt); };
        const Settings& s = load.settings;
        QCOMPARE(s.chartTitle, QString(read(SettingsLoad::Step::ChartTitle) ? "Lab" : "old"));
        QCOMPARE(s.unitSystem, QString(read(SettingsLoad::Step::UnitSystem) ? "SI" : "StandardUS"));
        // An unread alarm is expected off and an unread threshold 0, which are the values of a
        // default-constructed Settings.
        QCOMPARE(s.alarmOn, read(SettingsLoad::Step::AlarmState));
        QCOMPARE(s.alarmUnit, QString(read(SettingsLoad::Step::AlarmUnit) ? "mRh" : "CPS"));
        QCOMPARE(s.alarmThreshold, read(SettingsLoad::Step::AlarmThreshold) ? 7.0 : 0.0);
        QCOMPARE(s.chartColor, ChartColor(read(SettingsLoad::Step::ChartColor) ? 255 : 1));
        QCOMPARE(s.plotColor, ChartColor(read(SettingsLoad::Step::PlotColor) ? 65280 : 1));
        QCOMPARE(s.gridColor, ChartColor(read(SettingsLoad::Step::GridColor) ? 16711680 : 1));
    }

    // The viewer's reading: eight fields passed over, then three colours,
    // each of which may fail to split without ending the reading.
    void viewerColors()
    {
        const QString path = SettingsFilePath(Dir());
        QVERIFY(PutFile(path, FirstLines(DefaultsWith({{10, "abc"}, {12, "255"}}), 13)));
        // ColoursOnly starts from Settings{}; an unsplittable chart colour becomes Keep without
        // stopping the load, and the missing grid line ends it at GridColor with the grid also
        // Keep.
        const SettingsLoad load = SettingsLoad::Read(path, Settings{}, SettingsRead::ColoursOnly);
        QCOMPARE(load.failedAt, SettingsLoad::Step::GridColor);
        QCOMPARE(load.settings.chartColor, ChartColor::Keep());
        QCOMPARE(load.settings.plotColor, ChartColor(255));
        QCOMPARE(load.settings.gridColor, ChartColor::Keep());

        SettingsFileReader reader(path);
        // Skipping all thirteen fields succeeds and FieldsRead reports them, after which every
        // further read fails.
        QVERIFY(reader.SkipFields(13));
        QCOMPARE(reader.FieldsRead(), 13);
        QVERIFY(!reader.ReadField());
        QVERIFY(!reader.ReadField()); // the end stays the end
    }

    void colorNotANumberKeepsTheColor()
    {
        const QString path = SettingsFilePath(Dir());
        // An unsplittable or empty colour keeps the earlier colour, and the load still counts as
        // complete; the grid colour, read as 0, shows the other fields were still applied.
        QVERIFY(PutFile(path, DefaultsWith({{10, "abc"}, {12, ""}})));
        Settings before;
        before.chartColor = ChartColor(5);
        before.plotColor = ChartColor(6);
        const SettingsLoad load = SettingsLoad::Read(path, before);
        QVERIFY(load.Complete());
        QCOMPARE(load.settings.chartColor, ChartColor(5));
        QCOMPARE(load.settings.plotColor, ChartColor(6));
        QCOMPARE(load.settings.gridColor, ChartColor(0));
    }

    // --- colours

    void splitColor_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        // Red is the low byte, green the next and blue the third: 14737632 is 224 + 224×256 +
        // 224×65536.
        QTest::newRow("chart default") << " 14737632 " << 224 << 224 << 224;
        QTest::newRow("plot default") << "11954481" << 49 << 105 << 182;
        QTest::newRow("black") << " 0 " << 0 << 0 << 0;
        QTest::newRow("white") << "16777215" << 255 << 255 << 255;
        QTest::newRow("red") << "255" << 255 << 0 << 0;
        QTest::newRow("green") << "65280" << 0 << 255 << 0;
        QTest::newRow("blue") << "16711680" << 0 << 0 << 255;
        // Only the low 24 bits count: 16777216 is 2^24, so all three bytes are 0.
        QTest::newRow("low 24 bits only") << "16777216" << 0 << 0 << 0;
        QTest::newRow("largest 32-bit") << "2147483647" << 255 << 255 << 255;
        // -1 has every bit set, giving 255 for all three.
        QTest::newRow("negative: two's complement") << "-1" << 255 << 255 << 255;
        // The number is rounded to an integer first; 12.5 rounds to 12, half to even.
        QTest::newRow("fraction rounds half to even") << "12.5" << 12 << 0 << 0;
        // 1E3 is 1000, which is 232 + 3×256, so red 232 and green 3.
        QTest::newRow("exponent") << "1E3" << 232 << 3 << 0;
        QTest::newRow("tab around") << "\t255\t" << 255 << 0 << 0;
        // A field that is not wholly one number, or lies outside the 32-bit signed range, gives -1
        // in all three places.
        QTest::newRow("letters") << "abc" << -1 << -1 << -1;
        QTest::newRow("empty") << "" << -1 << -1 << -1;
        QTest::newRow("blanks") << "   " << -1 << -1 << -1;
        QTest::newRow("number then letters") << "255abc" << -1 << -1 << -1;
        QTest::newRow("inner blank") << "1 000" << -1 << -1 << -1;
        QTest::newRow("beyond 32 bits") << "2147483648" << -1 << -1 << -1;
        QTest::newRow("far beyond a double") << "1e999" << -1 << -1 << -1;
        QTest::newRow("marker line") << "[PlotColor]" << -1 << -1 << -1;
    }
    void splitColor()
    {
        QFETCH(QString, field);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QCOMPARE(SplitColor(field), (Rgb{red, green, blue}));
    }

private:
    // Valid only after init() has created the directory for the current test.
    QString Dir() const { return m_temporary->path(); }

    std::unique_ptr<QTemporaryDir> m_temporary;
};

QTEST_GUILESS_MAIN(tst_SettingsFile)
#include "tst_settingsfile.moc"
