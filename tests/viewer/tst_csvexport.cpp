// The viewer's series written as comma-separated values: the header and its
// dose unit, the rows at each scale, when each entry began as the journal
// says, "." under any locale, a long series streamed with its progress, a
// cancelled export and a failed write, to a file or to any device.

#include "RecordingFiles.h"
#include "common/NumberText.h"
#include "plotfile/Journal.h"
#include "viewer/CsvExport.h"

#include "support/FileBytes.h"

#include <QBuffer>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <clocale>

using namespace halvik;
using namespace halvik::testing;

namespace {

using Scale = ViewerData::Scale;

// A reference to the shared helper that returns a file's whole contents, so each check below reads
// an exported file back in one call.
constexpr auto& ReadAll = testing::FileBytes;

// Turns a journal-style UTC time text into milliseconds; callers pass only well-formed times,
// because the parsed result is dereferenced without a check.
std::int64_t Ms(const char* time)
{
    return *JournalTimeOf(QString::fromLatin1(time));
}

// A journal as the session writes it: the header of `mode`, then one line
// per (1-based record, event, time).
struct Line {
    // The 1-based record number the event applies to, counted as the journal counts records.
    std::int64_t record;
    const char* event;
    const char* time;
};
// TimeModeByNumber(mode) chooses the header's time mode and each Line becomes one journal line
// through JournalLineText, so these journals come from the same writer the session uses; an empty
// list gives a journal holding its header alone.
QByteArray JournalText(int mode, std::initializer_list<Line> lines)
{
    QByteArray text = JournalHeaderText(*TimeModeByNumber(mode));
    for (const Line& line : lines)
        text += JournalLineText({QLatin1String(line.event), line.record, Ms(line.time), {}});
    return text;
}

} // namespace

// Every case writes its recording, any journal and its output into one temporary folder that lives
// as long as this object, so a file written by one case can still be there in the next.
class TestCsvExport : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // `journal` beside the recording; a null one: none.
    void Load(ViewerData& data, const QByteArray& text, const QByteArray& journal = {})
    {
        // Every load uses this same recording name, so its journal path is the same each time as
        // well.
        const QString path = PathOf(QStringLiteral("recording.Rdx"));
        QVERIFY(WriteText(path, text));
        // The folder is shared, so a journal left by an earlier case would otherwise be read by a
        // case that asked for none. A non-null but empty array still writes an empty journal file.
        QFile::remove(JournalPath(path));
        if (!journal.isNull())
            QVERIFY(WriteText(JournalPath(path), journal));
        data.SetDataFile(path);
        // A recording that fails to read stops the case here, before any export is judged.
        QVERIFY(data.LoadDataFile().read);
    }

private slots:
    // The dose unit follows the recording's period and the units setting: a 1-second period names
    // milli-units, the 60- and 86400-second periods micro-units, and "SI" names sieverts where
    // "StandardUS" names roentgens.
    void headerNamesTheDoseUnit_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("second") << 1 << "StandardUS" << QByteArray("index,start_s,counts,dose_mR_per_hr\r\n");
        QTest::newRow("second, SI") << 1 << "SI" << QByteArray("index,start_s,counts,dose_mSv_per_hr\r\n");
        QTest::newRow("minute") << 60 << "StandardUS" << QByteArray("index,start_s,counts,dose_uR_per_hr\r\n");
        QTest::newRow("day, SI") << 86400 << "SI" << QByteArray("index,start_s,counts,dose_uSv_per_hr\r\n");
    }
    void headerNamesTheDoseUnit()
    {
        QFETCH(int, period);
        QFETCH(QString, units);
        QFETCH(QByteArray, header);
        // Without the second argument the header carries no time column at all.
        QCOMPARE(CsvHeader(ViewerDose(period, units)), header);
        // The time comes last, after the columns a reader by position knows.
        QCOMPARE(CsvHeader(ViewerDose(period, units), true), header.chopped(2) + ",time_utc\r\n");
    }

    // Whole files: the series at the scale in force, where each entry
    // starts, and its dose.
    void rows_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QByteArray>("csv");
        // Each row is the entry's index, its start in seconds from the recording's start, its
        // counts and its dose; at 1X start_s steps by the 1-second period, and here 37 counts give
        // 1.924 and 1 count gives 0.052.
        QTest::newRow("seconds at 1X")
            << RecordingText(1, {37, 1, 290, 0}) << int(Scale::X1) << "StandardUS"
            << QByteArray("index,start_s,counts,dose_mR_per_hr\r\n0,0,37,1.924\r\n1,1,1,0.052\r\n2,2,290,15\r\n"
                          "3,3,0,0\r\n");
        // At .5X the rows are still one per record: only what a page shows changes, not the
        // entries written.
        QTest::newRow("seconds at .5X, SI") << RecordingText(1, {100, 1}) << int(Scale::HalfX) << "SI"
                                            << QByteArray("index,start_s,counts,dose_mSv_per_hr\r\n0,0,100,0.052\r\n"
                                                          "1,1,1,0.001\r\n");
        // Minute entries: averages of 60 seconds, 60 seconds apart.
        QTest::newRow("seconds at 60X")
            << RecordingText(1, Values(150, [](int i) { return i <= 60 ? 20.0 : i <= 120 ? double(i % 2) : 5.0; }))
            << int(Scale::X60) << "StandardUS"
            << QByteArray("index,start_s,counts,dose_mR_per_hr\r\n0,0,20,1.04\r\n1,60,0.5,0.026\r\n");
        // A Minute recording: a minute entry covers an hour.
        QTest::newRow("minutes at 60X") << RecordingText(2, Values(120, [](int i) { return i <= 60 ? 120.0 : 7.0; }))
                                        << int(Scale::X60) << "StandardUS"
                                        << QByteArray("index,start_s,counts,dose_uR_per_hr\r\n0,0,120,104\r\n"
                                                      "1,3600,7,6.067\r\n");
        // An hour entry of seconds covers 3600 of them; of days, 3600 days.
        QTest::newRow("seconds at 3600X")
            << RecordingText(1, Values(7200, [](int i) { return i <= 3600 ? 3.0 : 4.0; })) << int(Scale::X3600)
            << "StandardUS" << QByteArray("index,start_s,counts,dose_mR_per_hr\r\n0,0,3,0.156\r\n1,3600,4,0.208\r\n");
        // Entries of a Day recording start 86400 seconds apart, and a dose as small as that of 1
        // count still shows a nonzero figure, 0.0006.
        QTest::newRow("days, 5 decimals") << RecordingText(4, {86400, 1}) << int(Scale::X1) << "StandardUS"
                                          << QByteArray("index,start_s,counts,dose_uR_per_hr\r\n0,0,86400,440\r\n"
                                                        "1,86400,1,0.0006\r\n");
        // The doses for the large counts are taken from ViewerDose and NumberText themselves, so
        // this row checks the counts column: 123456789012 is written in full, not in exponent
        // form, and 2.5 keeps its fraction.
        QTest::newRow("fractions and large values")
            << RecordingText(1, {2.5, 123456789012.0, 70000}) << int(Scale::X1) << "StandardUS"
            << QByteArray("index,start_s,counts,dose_mR_per_hr\r\n0,0,2.5,0.13\r\n1,1,123456789012,")
                   + NumberText(*ViewerDose(1, QStringLiteral("StandardUS")).Of(123456789012.0), 3).toLatin1()
                   + "\r\n2,2,70000," + NumberText(*ViewerDose(1, QStringLiteral("StandardUS")).Of(70000), 3).toLatin1()
                   + "\r\n";
        // A recording with its header alone still succeeds, giving the header and no rows.
        QTest::newRow("no records") << QByteArray("1\r\n") << int(Scale::X1) << "StandardUS"
                                    << QByteArray("index,start_s,counts,dose_mR_per_hr\r\n");
    }
    void rows()
    {
        QFETCH(QByteArray, recording);
        QFETCH(int, scale);
        QFETCH(QString, units);
        QFETCH(QByteArray, csv);
        ViewerData data;
        Load(data, recording);
        (void)data.SetUpScale(Scale(scale));
        // SetUpScale's result is ignored above; what matters is that the chosen scale is in force
        // when ExportCsv reads the data.
        const QString path = PathOf(QStringLiteral("rows.csv"));
        // With no progress callback given, the export must neither fail nor report a cancel.
        const CsvExportResult result = ExportCsv(data, ViewerDose::Of(data, units), path);
        QVERIFY2(result.outcome.Succeeded(), qPrintable(result.outcome.Reason()));
        QVERIFY(!result.cancelled);
        QCOMPARE(ReadAll(path), csv);
    }

    // With a journal, each row ends in the time its entry's first record
    // began; where the journal cannot say, the column is there and empty.
    // Without one the export is as it was before journals.
    void timeColumn_data()
    {
        // A null array writes no journal file at all; an empty but non-null one would still write
        // one.
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QByteArray>("journal"); // null: none
        QTest::addColumn<int>("scale");
        QTest::addColumn<QByteArray>("csv");
        // A row's time is taken from the newest journal event at or before its record, plus one
        // period per record since. In the gap row, records 1 to 3 count on from 08:40:02, the stop
        // at record 4 changes nothing, and record 4 takes the resume's 08:40:12, so record 5 reads
        // 08:40:13.
        const QByteArray header = "index,start_s,counts,dose_mR_per_hr,time_utc\r\n";
        // Without a journal the header has no time_utc column at all, unlike the rows below whose
        // journal tells nothing usable and which keep an empty column.
        QTest::newRow("no journal") << RecordingText(1, {5, 6}) << QByteArray() << int(Scale::X1)
                                    << QByteArray("index,start_s,counts,dose_mR_per_hr\r\n0,0,5,0.26\r\n"
                                                  "1,1,6,0.312\r\n");
        // Stopped after record 3 and resumed ten seconds after its start:
        // start_s goes on counting periods, the time says when.
        QTest::newRow("journal with a gap")
            << RecordingText(1, {5, 6, 7, 8, 9})
            << JournalText(1, {{1, "start", "2026-12-13T08:40:02.000Z"},
                               {4, "stop", "2026-12-13T08:40:05.000Z"},
                               {4, "resume", "2026-12-13T08:40:12.000Z"}})
            << int(Scale::X1)
            << header + "0,0,5,0.26,2026-12-13T08:40:02.000Z\r\n1,1,6,0.312,2026-12-13T08:40:03.000Z\r\n"
                        "2,2,7,0.364,2026-12-13T08:40:04.000Z\r\n3,3,8,0.416,2026-12-13T08:40:12.000Z\r\n"
                        "4,4,9,0.468,2026-12-13T08:40:13.000Z\r\n";
        // Records kept from before the journal began have no time.
        QTest::newRow("times from record 2 on")
            << RecordingText(1, {5, 6, 7}) << JournalText(1, {{2, "continue", "2026-12-13T08:40:02.250Z"}})
            << int(Scale::X1)
            << header + "0,0,5,0.26,\r\n1,1,6,0.312,2026-12-13T08:40:02.250Z\r\n2,2,7,0.364,2026-12-13T08:40:03.250Z\r\n";
        // A journal that does not parse still turns the time column on, with every time in it
        // empty.
        QTest::newRow("journal not JSON")
            << RecordingText(1, {5, 6}) << QByteArray("PK\x03\x04 not a journal\n") << int(Scale::X1)
            << header + "0,0,5,0.26,\r\n1,1,6,0.312,\r\n";
        // Mode 2 is a Minute journal, which does not match this Second recording, so none of its
        // times are used.
        QTest::newRow("journal of another mode")
            << RecordingText(1, {5, 6}) << JournalText(2, {{1, "start", "2026-12-13T08:40:00.000Z"}})
            << int(Scale::X1) << header + "0,0,5,0.26,\r\n1,1,6,0.312,\r\n";
        // A journal with no event lines gives the column but no time for any record.
        QTest::newRow("journal with its header alone") << RecordingText(1, {5}) << JournalText(1, {}) << int(Scale::X1)
                                                       << header + "0,0,5,0.26,\r\n";
        // A power cut in the middle of the second line: the first still holds.
        QTest::newRow("journal cut short")
            << RecordingText(1, {5, 6})
            << JournalText(1, {{1, "start", "2026-12-13T08:40:02.000Z"}}) + "{\"record\":2,\"time\":\"2026-12-"
            << int(Scale::X1) << header + "0,0,5,0.26,2026-12-13T08:40:02.000Z\r\n1,1,6,0.312,2026-12-13T08:40:03.000Z\r\n";
        // A minute entry begins with its first record: the second one starts
        // after the gap before record 61, whatever happened within it later.
        QTest::newRow("60X entry times")
            << RecordingText(1, Values(150, [](int i) { return i <= 60 ? 20.0 : i <= 120 ? double(i % 2) : 5.0; }))
            << JournalText(1, {{1, "start", "2026-12-13T08:40:00.000Z"},
                               {61, "resume", "2026-12-13T09:00:00.000Z"},
                               {91, "anchor", "2026-12-13T09:00:31.000Z"}})
            << int(Scale::X60)
            << header + "0,0,20,1.04,2026-12-13T08:40:00.000Z\r\n1,60,0.5,0.026,2026-12-13T09:00:00.000Z\r\n";
        // An hour entry takes the time of its first record: record 3601 comes 3600 seconds after
        // the start, so the second row reads an hour after the first and rolls over into the next
        // year.
        QTest::newRow("3600X entry times")
            << RecordingText(1, Values(7200, [](int i) { return i <= 3600 ? 3.0 : 4.0; }))
            << JournalText(1, {{1, "start", "2026-12-31T23:30:00.000Z"}}) << int(Scale::X3600)
            << header + "0,0,3,0.156,2026-12-31T23:30:00.000Z\r\n1,3600,4,0.208,2027-01-01T00:30:00.000Z\r\n";
        // A Minute recording's records are a minute apart.
        QTest::newRow("minutes at 1X")
            << RecordingText(2, {120, 7}) << JournalText(2, {{1, "start", "2026-12-13T08:40:00.000Z"}})
            << int(Scale::X1)
            << QByteArray("index,start_s,counts,dose_uR_per_hr,time_utc\r\n0,0,120,104,2026-12-13T08:40:00.000Z\r\n"
                          "1,60,7,6.067,2026-12-13T08:41:00.000Z\r\n");
    }
    void timeColumn()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QByteArray, journal);
        QFETCH(int, scale);
        QFETCH(QByteArray, csv);
        ViewerData data;
        Load(data, recording, journal);
        (void)data.SetUpScale(Scale(scale));
        // CsvHasTimes follows only whether a journal file lies beside the recording, even when it
        // cannot be read or is of another mode, which is why those rows above still carry the
        // column.
        QCOMPARE(CsvHasTimes(data), !journal.isNull());
        const QString path = PathOf(QStringLiteral("times.csv"));
        const CsvExportResult result = ExportCsv(data, ViewerDose::Of(data, QStringLiteral("StandardUS")), path);
        QVERIFY2(result.outcome.Succeeded(), qPrintable(result.outcome.Reason()));
        QCOMPARE(ReadAll(path), csv);
    }

    // The times are written without QDateTime for speed: across leap days,
    // century years, year ends, times before 1970 and years past 9999 they
    // read exactly as the journal writes them.
    void timesReadAsTheJournalWrites_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("records");
        QTest::newRow("a leap day, by the second") << QByteArray("2028-02-28T23:59:58.250Z") << 1 << 5;
        QTest::newRow("2100 has no leap day") << QByteArray("2100-02-28T23:59:59.000Z") << 1 << 3;
        QTest::newRow("into 2000") << QByteArray("1999-12-31T23:59:59.999Z") << 1 << 3;
        QTest::newRow("across 1970") << QByteArray("1969-12-31T23:59:58.001Z") << 1 << 4;
        // 110 years of days: every month, 1900 and 2000 among them.
        QTest::newRow("days from 1890") << QByteArray("1890-01-01T12:34:56.789Z") << 4 << 40200;
        // Mode 3 steps by hours, so the later rows pass into a five-digit year and must still
        // match the journal's own text for it.
        QTest::newRow("hours into the year 10000") << QByteArray("9999-12-31T22:00:00.000Z") << 3 << 4;
        QTest::newRow("the first days") << QByteArray("0001-01-01T00:00:00.000Z") << 4 << 3;
    }
    void timesReadAsTheJournalWrites()
    {
        QFETCH(QByteArray, start);
        QFETCH(int, mode);
        QFETCH(int, records);
        const std::int64_t startMs = Ms(start.constData());
        // The journal's writer must give back the start text unchanged, so the rows can then be
        // checked against JournalTimeText rather than against fixed strings.
        QCOMPARE(JournalTimeText(startMs).toLatin1(), start);
        ViewerData data;
        Load(data, RecordingText(mode, Values(records, [](int i) { return double(i % 7); })),
             JournalText(mode, {{1, "start", start.constData()}}));
        (void)data.SetUpScale(Scale::X1);
        // WriteCsv writes to any open device; a QBuffer keeps the whole output in memory for
        // splitting into lines.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const CsvExportResult result = WriteCsv(data, ViewerDose::Of(data, QStringLiteral("SI")), out);
        QVERIFY2(result.outcome.Succeeded(), qPrintable(result.outcome.Reason()));
        // Split on LF, the output gives the header, one piece per record and an empty piece after
        // the last CR LF, hence records + 2.
        const QList<QByteArray> lines = out.data().split('\n');
        QCOMPARE(lines.size(), records + 2);
        // periodLength is in seconds while journal times are in milliseconds, so it is scaled by
        // 1000.
        const std::int64_t periodMs = std::int64_t(TimeModeByNumber(mode)->periodLength) * 1000;
        for (int i = 0; i < records; ++i) {
            const QByteArray row = lines[i + 1].chopped(1); // less its CR
            // With only a start event in the journal, record i+1 begins i whole periods after the
            // start.
            const QByteArray want = ',' + JournalTimeText(startMs + i * periodMs).toLatin1();
            if (!row.endsWith(want))
                QFAIL(qPrintable(QStringLiteral("row %1: %2, not ...%3")
                                     .arg(i)
                                     .arg(QString::fromLatin1(row), QString::fromLatin1(want))));
        }
    }

    // Written to any device, the rows are the file's, byte for byte, and the
    // progress is told as it goes.
    void writesToAnyDevice_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("1X") << int(Scale::X1);
        QTest::newRow("60X") << int(Scale::X60);
        QTest::newRow("3600X") << int(Scale::X3600);
    }
    void writesToAnyDevice()
    {
        QFETCH(int, scale);
        // Just over three times 61440 records, with a resume at record 70001, so the time column
        // takes a new source partway through the series.
        constexpr int kRecords = 3 * 61440 + 17;
        ViewerData data;
        Load(data, RecordingText(1, Values(kRecords, [](int i) { return double(i % 1000) / 4; })),
             JournalText(1, {{1, "start", "2026-12-13T08:40:02.000Z"}, {70001, "resume", "2026-12-15T00:00:00.000Z"}}));
        (void)data.SetUpScale(Scale(scale));
        const ViewerDose dose = ViewerDose::Of(data, QStringLiteral("StandardUS"));
        const QString path = PathOf(QStringLiteral("device.csv"));
        // The file export is the reference that the device output must match byte for byte.
        QVERIFY(ExportCsv(data, dose, path).outcome.Succeeded());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QList<std::int64_t> told;
        // The callback answers true only while the total it is told matches CsvRowCount; a wrong
        // total would cancel the write and fail the check on cancelled below.
        const CsvExportResult result = WriteCsv(data, dose, out, [&](std::int64_t rows, std::int64_t all) {
            told << rows;
            return all == CsvRowCount(data);
        });
        QVERIFY2(result.outcome.Succeeded(), qPrintable(result.outcome.Reason()));
        QVERIFY(!result.cancelled);
        QCOMPARE(out.data(), ReadAll(path));
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.back(), CsvRowCount(data));
        // At 1X every record is a row, enough that progress must be told more than once; at 60X
        // and 3600X the rows are few, so a final report alone is accepted.
        if (scale == int(Scale::X1))
            QVERIFY2(told.size() >= 3, "told only at the end");
    }

    // A device that takes no more, or a cancel, ends the writing with its
    // reason; what went out before stays.
    void writingToADeviceStops_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a full disk") << true << false << "No space left";
        QTest::newRow("cancelled") << false << true << "the export was cancelled";
    }
    void writingToADeviceStops()
    {
        QFETCH(bool, full);
        QFETCH(bool, cancelled);
        QFETCH(QString, reason);
        ViewerData data;
        Load(data, RecordingText(1, Values(200000, [](int i) { return double(i % 50); })),
             JournalText(1, {{1, "start", "2026-12-13T08:40:02.000Z"}}));
        const ViewerDose dose = ViewerDose::Of(data, QStringLiteral("SI"));
        // Writes to /dev/full fail with no space left; opened unbuffered, the failure shows at
        // each write itself rather than at a later flush.
        QFile devFull(QStringLiteral("/dev/full"));
        QBuffer buffer;
        // out points at the device under test; the buffer is opened and used only in the cancel
        // case.
        QIODevice* out = &buffer;
        if (full) {
            if (!devFull.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                QSKIP("no /dev/full here");
            out = &devFull;
        } else {
            buffer.open(QIODevice::WriteOnly);
        }
        int calls = 0;
        // In the cancel case the first progress call answers true and the second false (calls 1,
        // then 2), so some rows go out before the stop; otherwise the callback never cancels and
        // only the device's failure can end the write.
        const CsvExportResult result = WriteCsv(data, dose, *out, [&](std::int64_t, std::int64_t) {
            return !cancelled || ++calls < 2;
        });
        QVERIFY(result.outcome.Failed());
        QCOMPARE(result.cancelled, cancelled);
        QVERIFY2(result.outcome.Reason().contains(reason), qPrintable(result.outcome.Reason()));
        if (cancelled) {
            // Record 1 holds 1 % 50 = 1, which gives 0.001 under SI, so what went out begins with
            // the time header and that first row stamped with the journal's start.
            QVERIFY(buffer.data().startsWith(CsvHeader(dose, true) + "0,0,1,0.001,2026-12-13T08:40:02.000Z\r\n"));
            // A bound well under what all 200000 rows would take, showing that the write stopped
            // early.
            QVERIFY(buffer.data().size() < 200000 * 20);
        }
    }

    // A user whose numbers take a decimal comma still gets points.
    void decimalPointUnderAnyLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The C library's numeric locale is saved here so that it can be put back afterwards.
        const QByteArray numeric = std::setlocale(LC_NUMERIC, nullptr);
        // Both Qt's default locale and the C numeric locale are switched, so neither QLocale nor
        // C-style number formatting may bring in a comma.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        ViewerData data;
        Load(data, RecordingText(1, Values(60, [](int i) { return double(i % 3); })));
        (void)data.SetUpScale(Scale::X60);
        const QString path = PathOf(QStringLiteral("comma.csv"));
        const CsvExportResult result = ExportCsv(data, ViewerDose::Of(data, QStringLiteral("SI")), path);
        // Both are put back before any QVERIFY, since a failing check returns from the function
        // and would otherwise leave the German locales in force for every later case.
        std::setlocale(LC_NUMERIC, numeric.constData());
        QLocale::setDefault(before);
        QVERIFY(result.outcome.Succeeded());
        // At 60X the values 1, 2, 0 repeated over 60 records make one entry averaging 1.
        QCOMPARE(ReadAll(path), QByteArray("index,start_s,counts,dose_mSv_per_hr\r\n0,0,1,0.001\r\n"));
        const QString fractions = PathOf(QStringLiteral("fractions.csv"));
        // The second half switches only Qt's locale, and uses fractional counts, where a decimal
        // comma would show in both columns.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Load(data, RecordingText(1, {0.5, 1.25}));
        (void)data.SetUpScale(Scale::X1);
        const CsvExportResult again = ExportCsv(data, ViewerDose::Of(data, QStringLiteral("StandardUS")), fractions);
        QLocale::setDefault(before);
        QVERIFY(again.outcome.Succeeded());
        QCOMPARE(ReadAll(fractions), QByteArray("index,start_s,counts,dose_mR_per_hr\r\n0,0,0.5,0.026\r\n"
                                                "1,1,1.25,0.065\r\n"));
    }

    // A long series goes out a part at a time, each part told, and the file
    // holds every row in order.
    void longSeriesStreamsWithProgress()
    {
        constexpr int kRecords = 3 * 61440 + 17;
        ViewerData data;
        Load(data, RecordingText(1, Values(kRecords, [](int i) { return double(i % 1000); })));
        (void)data.SetUpScale(Scale::X1);
        // At 1X every record is one row.
        QCOMPARE(CsvRowCount(data), std::int64_t(kRecords));
        QList<std::int64_t> told;
        std::int64_t inAll = 0;
        const QString path = PathOf(QStringLiteral("long.csv"));
        // The callback keeps each count it is told and the last total, and always answers true so
        // the export runs to the end.
        const CsvExportResult result =
            ExportCsv(data, ViewerDose::Of(data, QStringLiteral("StandardUS")), path, [&](std::int64_t rows, std::int64_t all) {
                told << rows;
                inAll = all;
                return true;
            });
        QVERIFY2(result.outcome.Succeeded(), qPrintable(result.outcome.Reason()));
        QCOMPARE(inAll, std::int64_t(kRecords));
        QVERIFY2(told.size() >= 3, "told only at the end");
        // The counts told never go backwards.
        QVERIFY(std::is_sorted(told.begin(), told.end()));
        QCOMPARE(told.back(), std::int64_t(kRecords));
        const QByteArray csv = ReadAll(path);
        const QList<QByteArray> lines = csv.split('\n');
        QCOMPARE(lines.size(), kRecords + 2); // the header, the rows and the empty piece after the last line end
        QVERIFY(lines.last().isEmpty());
        // Every 997th row is checked, spread over the whole file, rather than every one.
        for (int i = 0; i < kRecords; i += 997) {
            // Row i comes from record i+1, whose value is (i+1) % 1000; at the 1-second period its
            // index and start_s are both i.
            const int value = (i + 1) % 1000;
            const QByteArray want = QByteArray::number(i) + ',' + QByteArray::number(i) + ','
                                    + QByteArray::number(value) + ','
                                    + NumberText(*ViewerDose(1, QStringLiteral("StandardUS")).Of(value), 3).toLatin1()
                                    + '\r';
            QCOMPARE(lines[i + 1], want);
        }
    }

    // Cancelled or failed, the export leaves the file as it was and nothing
    // beside it, and says why.
    void cancelledOrFailedLeavesNoFile_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("cancelAt"); // the progress call that answers false; 0: none
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        // cancelAt 2 lets the first progress call through, so some writing has happened before the
        // cancel.
        QTest::newRow("cancelled, new file") << false << 2 << "cancel.csv" << "the export was cancelled";
        QTest::newRow("cancelled at once, file kept") << true << 1 << "kept.csv" << "the export was cancelled";
        // The folder "missing" is never made, so the export fails on opening its output.
        QTest::newRow("no such folder") << false << 0 << "missing/x.csv" << "No such file or directory";
    }
    void cancelledOrFailedLeavesNoFile()
    {
        QFETCH(bool, existing);
        QFETCH(int, cancelAt);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        ViewerData data;
        Load(data, RecordingText(1, Values(200000, [](int i) { return double(i % 50); })));
        // A folder of its own, so that counting its entries at the end sees only what this export
        // left.
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(target);
        if (existing)
            QVERIFY(WriteText(path, "earlier\n"));
        int calls = 0;
        const CsvExportResult result =
            ExportCsv(data, ViewerDose::Of(data, QStringLiteral("SI")), path, [&](std::int64_t, std::int64_t) {
                // ++calls != cancelAt answers false exactly on call number cancelAt; with 0 it
                // never answers false.
                return ++calls != cancelAt;
            });
        QVERIFY(result.outcome.Failed());
        QCOMPARE(result.cancelled, cancelAt != 0);
        QVERIFY2(result.outcome.Reason().contains(reason), qPrintable(result.outcome.Reason()));
        // After the call that answered false the export asks no more.
        if (cancelAt != 0)
            QCOMPARE(calls, cancelAt);
        QCOMPARE(QFile::exists(path), existing);
        if (existing)
            QCOMPARE(ReadAll(path), QByteArray("earlier\n"));
        // Files | Hidden also catches a hidden temporary file left behind; the only entry allowed
        // is the file that was there before.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), existing ? 1 : 0);
    }

    // A disk that fills up: the reason says so.
    void fullDiskIsNamed()
    {
        // Without /dev/full nothing here can produce a full disk, so the case is skipped.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        ViewerData data;
        Load(data, RecordingText(1, Numbered(100)));
        // The export's own target is /dev/full, so its write fails with the system's no-space
        // reason, which must not be reported as a cancel.
        const CsvExportResult result =
            ExportCsv(data, ViewerDose::Of(data, QStringLiteral("SI")), QStringLiteral("/dev/full"));
        QVERIFY(result.outcome.Failed());
        QVERIFY(!result.cancelled);
        QVERIFY2(result.outcome.Reason().contains(QStringLiteral("No space left")), qPrintable(result.outcome.Reason()));
    }
};

// No widget is built in these cases, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
