// halvik-rdx as scripts run it: the facts of a recording as text and as JSON,
// its CSV at each scale byte for byte the viewer's export, the unit system of
// the settings it is given or finds, and bad input refused with one line and
// status 2, a FIFO included, without waiting.

#include "RecordingFiles.h"
#include "plotfile/Journal.h"
#include "viewer/CsvExport.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerStatistics.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace halvik;
using namespace halvik::testing;

namespace {

using Scale = ViewerData::Scale;

// One journal entry for JournalText: an event name such as "start", "stop", "resume" or
// "continue", the record it applies to, and an ISO UTC time string.
struct Line {
    std::int64_t record; // 1-based, as the journal counts
    const char* event;
    const char* time;
};

// A journal as the session writes it.
QByteArray JournalText(int mode, std::initializer_list<Line> lines)
{
    // The header depends only on the mode number; in these tests 1 is second, 2 minute, 3 hour and
    // 4 day. Each Line then appends one entry with its time parsed by JournalTimeOf.
    QByteArray text = JournalHeaderText(*TimeModeByNumber(mode));
    for (const Line& line : lines)
        text += JournalLineText({QLatin1String(line.event), line.record,
                                 *JournalTimeOf(QString::fromLatin1(line.time)), {}});
    return text;
}

// Halvik.INI with the unit system given, the rest as the dialog's defaults.
QByteArray SettingsText(const QByteArray& unitSystem)
{
    return "[ChartTitle]\r\nHalvik - Radiation Monitor\r\n[UnitOptions]\r\n" + unitSystem
        + "\r\n[Alarm]\r\nOff\r\nCPS\r\n0\r\n[ChartColor]\r\n 14737632 \r\n[PlotColor]\r\n 11954481 \r\n"
          "[GridColor]\r\n 0 \r\n";
}

// 200 seconds, stopped after the 100th and resumed almost an hour later.
QByteArray GapRecording()
{
    // With i running from 1 to 200, the values cycle 0..29: six full cycles give 6 × 435 = 2610,
    // and the last 0..19 give 190, for the 2800 counts the "a gap" row expects.
    return RecordingText(1, Values(200, [](int i) { return double((i - 1) % 30); }));
}
QByteArray GapJournal()
{
    // The stop comes 100 s after the start, at the end of record 100; the resume, also at record
    // 101, is 3500 s later, which gives the 0:58:20 gap before zero-based index 100 and a last end
    // 100 s after the resume.
    return JournalText(1, {{1, "start", "2026-12-13T08:40:02.000Z"},
                           {101, "stop", "2026-12-13T08:41:42.000Z"},
                           {101, "resume", "2026-12-13T09:40:02.000Z"}});
}

// Result of one run; status stays -1 when the program timed out or did not exit normally, so a
// status test never passes by accident.
struct Run {
    bool finished = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program (halvik-rdx unless told another copy) to its end.
// `outputFile` takes its standard output instead of a pipe.
Run RunRdx(const QStringList& arguments, const QString& program = QStringLiteral(HALVIK_RDX),
           const QString& outputFile = {})
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    Run run;
    // At most 10 s to start and 20 s to finish; a program that blocks, for example on opening a
    // FIFO, ends as finished == false instead of hanging the test.
    run.finished = process.waitForStarted(10000) && process.waitForFinished(20000);
    if (!run.finished) {
        // Kills the process and waits for it, so it does not outlive the QProcess that owns it.
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // The exit code means something only after a normal exit; a crash is recorded as -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class TestRdx : public QObject {
    Q_OBJECT

private:
    // Shared by every test in the object; each test writes into it under its own file name.
    QTemporaryDir m_dir;

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // The recording `name` and its journal (none when null).
    QString Write(const QString& name, const QByteArray& recording, const QByteArray& journal)
    {
        const QString path = PathOf(name);
        if (!WriteText(path, recording))
            return {};
        // Tests reuse the same recording name across data rows, so a journal left by an earlier
        // row is removed first; otherwise a row with no journal would still find one.
        QFile::remove(JournalPath(path));
        if (!journal.isNull() && !WriteText(JournalPath(path), journal))
            return {};
        return path;
    }

    // A settings file whose unit system is `units`.
    QString Settings(const QByteArray& units)
    {
        // Named after the unit system, so StandardUS and SI settings sit in separate files and
        // never overwrite each other.
        const QString path = PathOf(QStringLiteral("Halvik-%1.INI").arg(QString::fromLatin1(units)));
        return WriteText(path, SettingsText(units)) ? path : QString();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The facts, one per line, the figures in the viewer's own words.
    void infoTellsTheRecording_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QByteArray>("journal"); // null: none
        // Everything between the first "file:" line and the final "statistics:" line; "@" stands
        // for the recording's path and is replaced before comparing.
        QTest::addColumn<QStringList>("facts");  // the lines between file and statistics
        QTest::newRow("a gap") << GapRecording() << GapJournal()
                               << QStringList{"mode:        second",
                                              "records:     200",
                                              "journal:     @.jsonl",
                                              "times:       known",
                                              "first start: 2026-12-13T08:40:02.000Z",
                                              "last end:    2026-12-13T09:41:42.000Z",
                                              "segments:    2",
                                              "gaps:        1",
                                              "gap:         2026-12-13T08:41:42.000Z to 2026-12-13T09:40:02.000Z, "
                                              "0:58:20, before index 100",
                                              "counts:      2800"};
        // 3 + 4.5 + 5 gives the 12.5 counts; without a journal no time is known, so there are no
        // segments or gaps.
        QTest::newRow("no journal") << RecordingText(1, {3, 4.5, 5}) << QByteArray()
                                    << QStringList{"mode:        second", "records:     3", "journal:     none",
                                                   "times:       no journal", "first start: unknown",
                                                   "last end:    unknown", "segments:    0", "gaps:        0",
                                                   "counts:      12.5"};
        // Records kept from before the journal began.
        QTest::newRow("times from the third record")
            << RecordingText(2, {60, 61, 62, 63}) << JournalText(2, {{3, "continue", "2026-12-31T23:58:00.000Z"}})
            << QStringList{"mode:        minute",
                           "records:     4",
                           "journal:     @.jsonl",
                           "times:       partly unknown",
                           "first start: 2026-12-31T23:58:00.000Z",
                           "last end:    2027-01-01T00:00:00.000Z",
                           "segments:    1",
                           "gaps:        0",
                           "counts:      246"};
        QTest::newRow("a journal that is not one")
            << RecordingText(3, {7, 8}) << QByteArray("dear diary\n")
            << QStringList{"mode:        hour", "records:     2", "journal:     @.jsonl", "times:       unknown",
                           "first start: unknown", "last end:    unknown", "segments:    0", "gaps:        0",
                           "counts:      15"};
        QTest::newRow("its header alone")
            << QByteArray("4\r\n") << JournalText(4, {})
            << QStringList{"mode:        day", "records:     0", "journal:     @.jsonl", "times:       no records",
                           "first start: unknown", "last end:    unknown", "segments:    0", "gaps:        0",
                           "counts:      0"};
    }
    void infoTellsTheRecording()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QByteArray, journal);
        QFETCH(QStringList, facts);
        const QString path = Write(QStringLiteral("info.Rdx"), recording, journal);
        QVERIFY(!path.isEmpty());
        // Passes StandardUS settings explicitly, so the statistics line does not depend on any
        // Halvik.INI the program might otherwise find.
        const Run run = RunRdx({QStringLiteral("info"), path, QStringLiteral("--settings"),
                                Settings("StandardUS")});
        QVERIFY(run.finished);
        QVERIFY2(run.status == 0, run.err.constData());
        QVERIFY(run.err.isEmpty());
        QVERIFY(run.out.endsWith('\n'));
        // Removes the final newline before splitting, so the last element is the statistics line
        // and not an empty string.
        const QStringList lines = QString::fromUtf8(run.out).chopped(1).split(QLatin1Char('\n'));
        QCOMPARE(lines.constFirst(), QStringLiteral("file:        ") + path);
        // mid(1, size - 2) leaves out the first (file) and last (statistics) lines; "journal:
        // @.jsonl" becomes the recording path with ".jsonl" appended.
        QCOMPARE(lines.mid(1, lines.size() - 2), facts.replaceInStrings(QStringLiteral("@"), path));

        // Loads the same file as the viewer does at scale X1, so the expected statistics text
        // comes from the viewer's own code.
        ViewerData data;
        data.SetDataFile(path);
        QVERIFY(data.LoadDataFile().read);
        (void)data.SetUpScale(Scale::X1);
        const ViewerDose dose = ViewerDose::Of(data, QStringLiteral("StandardUS"));
        // The last space-separated word of the mode fact, e.g. "second", is what StatisticsText
        // receives.
        const QString mode = facts.constFirst().section(QLatin1Char(' '), -1);
        QCOMPARE(lines.constLast(),
                 QStringLiteral("statistics:  ") + StatisticsText(RecordingStatistics(data, dose), dose, mode));
    }

    // The same facts as one JSON object: numbers as numbers, null where
    // nothing is known, the figures those of the viewer's whole recording.
    void jsonSaysTheSame_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QByteArray>("journal");
        QTest::newRow("a gap") << GapRecording() << GapJournal();
        QTest::newRow("no journal") << RecordingText(1, {3, 4.5, 5}) << QByteArray();
        QTest::newRow("a day alone") << RecordingText(4, {86400}) << JournalText(4, {{1, "start", "2026-12-13T00:00:00.000Z"}});
        // A header-only recording has no statistics, which exercises the null branch at the end of
        // jsonSaysTheSame.
        QTest::newRow("its header alone") << QByteArray("4\r\n") << QByteArray();
    }
    void jsonSaysTheSame()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QByteArray, journal);
        const QString path = Write(QStringLiteral("json.Rdx"), recording, journal);
        QVERIFY(!path.isEmpty());
        const Run run = RunRdx({QStringLiteral("info"), QStringLiteral("--json"), path, QStringLiteral("--settings"),
                                Settings("SI")});
        QVERIFY(run.finished);
        QVERIFY2(run.status == 0, run.err.constData());
        // The whole object is one line of output.
        QCOMPARE(run.out.count('\n'), 1);
        QJsonParseError error{};
        const QJsonObject info = QJsonDocument::fromJson(run.out, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

        ViewerData data;
        data.SetDataFile(path);
        QVERIFY(data.LoadDataFile().read);
        (void)data.SetUpScale(Scale::X1);
        const Timeline& times = data.Times();
        // Returns -1 when the key is missing or not a number, so an absent field cannot match a
        // real zero.
        const auto number = [&](const char* key) {
            const QJsonValue value = info.value(QLatin1String(key));
            return value.isDouble() ? value.toDouble() : -1.0;
        };
        // An unknown time is a JSON null and a known one is the journal's own text form.
        const auto time = [](const std::optional<std::int64_t>& ms) {
            return ms ? QJsonValue(JournalTimeText(*ms)) : QJsonValue();
        };

        QCOMPARE(info.value("file").toString(), path);
        // The first byte of the recording is its mode digit, e.g. "4" in "4\r\n".
        const int modeNumber = recording.left(1).toInt();
        QCOMPARE(info.value("mode").toString(), JournalModeName(*TimeModeByNumber(modeNumber)));
        QCOMPARE(number("period_s"), double(TimeModeByNumber(modeNumber)->periodLength));
        QCOMPARE(number("records"), double(data.NumPoints()));
        // No journal means null; otherwise the journal's path, even when that journal could not be
        // read.
        QCOMPARE(info.value("journal"), journal.isNull() ? QJsonValue() : QJsonValue(JournalPath(path)));
        QVERIFY(info.value("times").isString());
        // first_start is given only when the timeline is known, taken from the start of the first
        // segment's first record.
        QCOMPARE(info.value("first_start"),
                 times.Known() ? time(times.StartOf(times.Segments().front().firstRecord)) : QJsonValue());
        QCOMPARE(info.value("last_end"), time(times.EndMs()));
        QCOMPARE(number("segments"), double(times.Segments().size()));
        const QJsonArray gaps = info.value("gaps").toArray();
        QCOMPARE(gaps.size(), qsizetype(times.Gaps().size()));
        for (qsizetype i = 0; i < gaps.size(); ++i) {
            const Timeline::Gap& gap = times.Gaps()[std::size_t(i)];
            const QJsonObject told = gaps[i].toObject();
            QCOMPARE(told.value("before_index"), QJsonValue(double(gap.beforeRecord)));
            QCOMPARE(told.value("from"), QJsonValue(JournalTimeText(gap.fromMs)));
            QCOMPARE(told.value("to"), QJsonValue(JournalTimeText(gap.toMs)));
            // length_s is the gap's length in seconds as a fraction; for the "a gap" row that is
            // 3500.
            QCOMPARE(told.value("length_s"), QJsonValue(double(gap.LengthMs()) / 1000));
            QCOMPARE(told.value("length"), QJsonValue(GapLengthText(gap.LengthMs())));
        }

        const ViewerDose dose = ViewerDose::Of(data, QStringLiteral("SI"));
        const std::optional<SeriesStatistics> figures = RecordingStatistics(data, dose);
        // Top-level counts fall back to 0 when there are no statistics, as for a header-only
        // recording, where "statistics" must be null instead.
        QCOMPARE(number("counts"), figures ? figures->totalCounts : 0.0);
        if (!figures) {
            QVERIFY(info.value("statistics").isNull());
            return;
        }
        const QJsonObject s = info.value("statistics").toObject();
        // Fields the viewer may leave unset, such as the uncertainties and the mean dose, must be
        // JSON null, not zero.
        const auto optional = [](const std::optional<double>& value) {
            return value ? QJsonValue(*value) : QJsonValue();
        };
        QCOMPARE(s.value("points"), QJsonValue(double(figures->points)));
        QCOMPARE(s.value("mean"), QJsonValue(figures->mean));
        QCOMPARE(s.value("mean_uncertainty"), optional(figures->meanUncertainty));
        QCOMPARE(s.value("mean_uncertainty_percent"), optional(figures->meanUncertaintyPercent));
        QCOMPARE(s.value("standard_deviation"), optional(figures->standardDeviation));
        QCOMPARE(s.value("minimum"), QJsonValue(figures->minimum));
        QCOMPARE(s.value("maximum"), QJsonValue(figures->maximum));
        QCOMPARE(s.value("counts"), QJsonValue(figures->totalCounts));
        QCOMPARE(s.value("mean_dose_rate"), optional(figures->meanDose));
        QCOMPARE(s.value("dose_unit"), QJsonValue(dose.Unit()));
    }

    // Standard output holds the viewer's export at the scale asked for,
    // byte for byte, time column and dose unit included.
    void csvIsTheViewersExport_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("journal");
        QTest::addColumn<QByteArray>("units");
        // An empty scale means no --scale option at all; the comparison below then uses X1, so the
        // default must equal scale 1.
        QTest::newRow("default scale") << QString() << true << QByteArray("StandardUS");
        QTest::newRow("1") << "1" << true << QByteArray("SI");
        QTest::newRow("60") << "60" << true << QByteArray("StandardUS");
        QTest::newRow("3600") << "3600" << true << QByteArray("SI");
        QTest::newRow("1, no journal") << "1" << false << QByteArray("StandardUS");
        QTest::newRow("60, no journal") << "60" << false << QByteArray("SI");
        QTest::newRow("3600, no journal") << "3600" << false << QByteArray("StandardUS");
    }
    void csvIsTheViewersExport()
    {
        QFETCH(QString, scale);
        QFETCH(bool, journal);
        QFETCH(QByteArray, units);
        // Two hours and a bit, resumed after a gap within the second hour.
        const QString path =
            Write(QStringLiteral("csv.Rdx"), RecordingText(1, Values(7300, [](int i) { return double(i % 23) / 2; })),
                  journal ? JournalText(1, {{1, "start", "2026-12-13T08:40:02.000Z"},
                                            {5001, "resume", "2026-12-13T12:00:00.000Z"}})
                          : QByteArray());
        QVERIFY(!path.isEmpty());
        QStringList arguments{QStringLiteral("csv"), path, QStringLiteral("--settings"), Settings(units)};
        if (!scale.isEmpty())
            arguments << QStringLiteral("--scale") << scale;
        const Run run = RunRdx(arguments);
        QVERIFY(run.finished);
        QVERIFY2(run.status == 0, run.err.constData());
        QVERIFY(run.err.isEmpty());

        ViewerData data;
        data.SetDataFile(path);
        QVERIFY(data.LoadDataFile().read);
        // Maps the option text to the viewer's scale; anything other than "60" or "3600",
        // including empty, is X1.
        const Scale shown = scale == u"60" ? Scale::X60 : scale == u"3600" ? Scale::X3600 : Scale::X1;
        (void)data.SetUpScale(shown);
        const QString exported = PathOf(QStringLiteral("viewer.csv"));
        // The viewer writes its own export to a file with the same dose units; halvik-rdx's
        // standard output must match it byte for byte.
        QVERIFY(ExportCsv(data, ViewerDose::Of(data, QString::fromLatin1(units)), exported).outcome.Succeeded());
        QCOMPARE(run.out, testing::FileBytes(exported));
        // One line per CSV row plus the header line.
        QCOMPARE(run.out.count('\n'), qsizetype(CsvRowCount(data) + 1));
        QCOMPARE(run.out.startsWith("index,start_s,counts,dose_"), true);
        // The header runs up to the first '\r' and ends with ",time_utc" exactly when a journal
        // supplied times.
        QCOMPARE(run.out.left(run.out.indexOf('\r')).endsWith(",time_utc"), journal);
    }

    // Without --settings the dose unit is that of the Halvik.INI the window
    // and the logger use, found as they find it (here a portable copy's own
    // folder); without one, that of a window that has read none.
    void theSettingsAreTheWindows_data()
    {
        QTest::addColumn<QByteArray>("beside"); // Halvik.INI's unit system beside the program; null: none
        QTest::addColumn<QByteArray>("given");  // --settings with this unit system; null: none
        QTest::addColumn<QByteArray>("unit");
        // With no settings anywhere the unit is mSv_per_hr; StandardUS gives mR_per_hr; an
        // explicit --settings file overrides the one beside the program.
        QTest::newRow("no settings file") << QByteArray() << QByteArray() << QByteArray("mSv_per_hr");
        QTest::newRow("StandardUS beside") << QByteArray("StandardUS") << QByteArray() << QByteArray("mR_per_hr");
        QTest::newRow("SI beside") << QByteArray("SI") << QByteArray() << QByteArray("mSv_per_hr");
        QTest::newRow("given over the one beside") << QByteArray("SI") << QByteArray("StandardUS")
                                                   << QByteArray("mR_per_hr");
    }
    void theSettingsAreTheWindows()
    {
        QFETCH(QByteArray, beside);
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, unit);
        QTemporaryDir install;
        // The program is copied into a folder of its own so that a Halvik.INI placed beside it is
        // the one it finds.
        const QString folder = install.filePath(QStringLiteral("portable"));
        QVERIFY(QDir().mkpath(folder));
        const QString program = QDir(folder).filePath(QStringLiteral("halvik-rdx"));
        QVERIFY(QFile::copy(QStringLiteral(HALVIK_RDX), program));
        if (!beside.isNull())
            QVERIFY(WriteText(QDir(folder).filePath(QStringLiteral("Halvik.INI")), SettingsText(beside)));
        const QString path = Write(QStringLiteral("units.Rdx"), RecordingText(1, {20}), QByteArray());
        QStringList arguments{QStringLiteral("csv"), path};
        if (!given.isNull())
            arguments << QStringLiteral("--settings") << Settings(given);
        const Run run = RunRdx(arguments, program);
        QVERIFY(run.finished);
        QVERIFY2(run.status == 0, run.err.constData());
        // The dose column header names the unit chosen from the settings.
        QCOMPARE(run.out.left(run.out.indexOf('\r')), "index,start_s,counts,dose_" + unit);
    }

    // Whatever is wrong, one line on standard error that says what, nothing
    // on standard output, status 2, and no waiting.
    void badInputSaysWhyAndExitsWith2_data()
    {
        QTest::addColumn<QString>("kind"); // what @ stands for: file, none, folder, fifo, fifo link, device
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // A valid two-record recording, so rows that use it fail only because of their arguments.
        const QByteArray plot = RecordingText(1, {1, 2});
        QTest::newRow("no such file") << "none" << QByteArray() << QStringList{"info", "@"} << "no such file";
        QTest::newRow("a folder") << "folder" << QByteArray() << QStringList{"csv", "@"} << "folder";
        // The FIFO rows check both that the file type is refused and that the program returns
        // without blocking on an open that has no writer.
        QTest::newRow("a FIFO") << "fifo" << QByteArray() << QStringList{"info", "@"} << "not a regular file";
        QTest::newRow("a FIFO, csv") << "fifo" << QByteArray() << QStringList{"csv", "@"} << "not a regular file";
        QTest::newRow("a link to a FIFO") << "fifo link" << QByteArray() << QStringList{"info", "@"}
                                          << "not a regular file";
        QTest::newRow("a device") << "device" << QByteArray() << QStringList{"csv", "@"} << "not a regular file";
        QTest::newRow("not a plot file") << "file" << QByteArray("dear diary\r\n3,4\r\n") << QStringList{"info", "@"}
                                         << "not a plot file";
        // An empty file and a mode digit of 5 are both rejected as "not a plot file", just as text
        // that is not a recording is.
        QTest::newRow("an empty file") << "file" << QByteArray("") << QStringList{"csv", "@"} << "not a plot file";
        QTest::newRow("mode 5") << "file" << QByteArray("5\r\n1,.052\r\n") << QStringList{"info", "@"}
                                << "not a plot file";
        QTest::newRow("bad scale") << "file" << plot << QStringList{"csv", "@", "--scale", "2"} << "--scale: '2'";
        QTest::newRow("scale .5") << "file" << plot << QStringList{"csv", "@", "--scale", ".5"} << "--scale: '.5'";
        // --scale given as the last argument, with no value after it.
        QTest::newRow("scale without its value") << "file" << plot << QStringList{"csv", "@", "--scale"} << "scale";
        QTest::newRow("scale for info") << "file" << plot << QStringList{"info", "@", "--scale", "60"} << "--scale";
        QTest::newRow("json for csv") << "file" << plot << QStringList{"csv", "@", "--json"} << "--json";
        QTest::newRow("unknown option") << "file" << plot << QStringList{"info", "@", "--colour"} << "colour";
        // No arguments at all; "none" means no file is created.
        QTest::newRow("no command") << "none" << QByteArray() << QStringList{} << "no command";
        QTest::newRow("unknown command") << "file" << plot << QStringList{"plot", "@"} << "'plot' is not a command";
        QTest::newRow("no file") << "none" << QByteArray() << QStringList{"info"} << "no plot file";
        QTest::newRow("two files") << "file" << plot << QStringList{"info", "@", "@"} << "Unexpected argument";
        QTest::newRow("settings not there") << "file" << plot
                                            << QStringList{"csv", "@", "--settings", "/nonexistent/Halvik.INI"}
                                            << "--settings: /nonexistent/Halvik.INI does not exist";
        // Both the settings path and the recording path become the FIFO; only the --settings
        // complaint is required.
        QTest::newRow("settings a FIFO") << "fifo" << QByteArray() << QStringList{"info", "--settings", "@", "@"}
                                         << "--settings";
    }
    void badInputSaysWhyAndExitsWith2()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        QTemporaryDir here;
        QString path = here.filePath(QStringLiteral("bad.Rdx"));
        if (kind == u"file") {
            QVERIFY(WriteText(path, contents));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"fifo" || kind == u"fifo link") {
            const QString fifo = here.filePath(QStringLiteral("fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            if (kind == u"fifo")
                path = fifo;
            else
                QVERIFY(QFile::link(fifo, path));
        } else if (kind == u"device") {
            // /dev/null is a character device that exists everywhere, so it needs no setup.
            path = QStringLiteral("/dev/null");
        }
        arguments.replaceInStrings(QStringLiteral("@"), path);
        const Run run = RunRdx(arguments);
        // A run that is not finished means the program blocked beyond RunRdx's limits.
        QVERIFY2(run.finished, "halvik-rdx did not end");
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.endsWith('\n'));
        // The single line is checked with its trailing newline removed: it must carry the
        // program-name prefix and contain the row's reason.
        const QString said = QString::fromLocal8Bit(run.err).chopped(1);
        QVERIFY2(!said.contains(QLatin1Char('\n')), qPrintable(said));
        QVERIFY2(said.startsWith(QStringLiteral("halvik-rdx: ")), qPrintable(said));
        QVERIFY2(said.contains(reason), qPrintable(said));
    }

    // Output that cannot be written (a full disk) is said, with status 1:
    // the input was good.
    void aFullDiskIsSaid_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("csv") << QStringList{"csv", "@"};
        QTest::newRow("info") << QStringList{"info", "@"};
        QTest::newRow("info as JSON") << QStringList{"info", "@", "--json"};
    }
    void aFullDiskIsSaid()
    {
        QFETCH(QStringList, arguments);
        // /dev/full fails every write with "No space left on device"; systems without it skip the
        // row.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        const QString path = Write(QStringLiteral("full.Rdx"), GapRecording(), GapJournal());
        arguments.replaceInStrings(QStringLiteral("@"), path);
        // Standard output goes straight to /dev/full, so the program's own writes fail while its
        // input is good.
        const Run run = RunRdx(arguments, QStringLiteral(HALVIK_RDX), QStringLiteral("/dev/full"));
        QVERIFY(run.finished);
        // Status 1 for a write failure, distinct from the 2 used for bad input.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("No space left"), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
    }

    void helpNamesTheCommandsAndOptions()
    {
        const Run run = RunRdx({QStringLiteral("--help")});
        QVERIFY(run.finished);
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        // The help must name both commands with their file argument, all three options and the
        // meaning of status 2.
        for (const char* word : {"info FILE.Rdx", "csv FILE.Rdx", "--json", "--scale", "--settings", "status 2"})
            QVERIFY2(run.out.contains(word), word);
    }
};

// No GUI application is needed: the tests only start processes and read files.
QTEST_GUILESS_MAIN(TestRdx)
#include "tst_rdx.moc"
