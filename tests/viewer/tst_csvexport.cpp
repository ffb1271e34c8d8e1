// The viewer's series written as comma-separated values: the header and its
// dose unit, the rows at each scale, "." under any locale, a long series
// streamed with its progress, a cancelled export and a failed write.

#include "RecordingFiles.h"
#include "common/NumberText.h"
#include "viewer/CsvExport.h"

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

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

class TestCsvExport : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    void Load(ViewerData& data, const QByteArray& text)
    {
        const QString path = PathOf(QStringLiteral("recording.Rdx"));
        QVERIFY(WriteText(path, text));
        data.SetDataFile(path);
        QVERIFY(data.LoadDataFile().read);
    }

private slots:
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
        QCOMPARE(CsvHeader(ViewerDose(period, units)), header);
    }

    // Whole files: the series at the scale in force, where each entry
    // starts, and its dose.
    void rows_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("seconds at 1X")
            << RecordingText(1, {37, 1, 290, 0}) << int(Scale::X1) << "StandardUS"
            << QByteArray("index,start_s,counts,dose_mR_per_hr\r\n0,0,37,1.924\r\n1,1,1,0.052\r\n2,2,290,15\r\n"
                          "3,3,0,0\r\n");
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
        QTest::newRow("days, 5 decimals") << RecordingText(4, {86400, 1}) << int(Scale::X1) << "StandardUS"
                                          << QByteArray("index,start_s,counts,dose_uR_per_hr\r\n0,0,86400,440\r\n"
                                                        "1,86400,1,0.0006\r\n");
        QTest::newRow("fractions and large values")
            << RecordingText(1, {2.5, 123456789012.0, 70000}) << int(Scale::X1) << "StandardUS"
            << QByteArray("index,start_s,counts,dose_mR_per_hr\r\n0,0,2.5,0.13\r\n1,1,123456789012,")
                   + NumberText(*ViewerDose(1, QStringLiteral("StandardUS")).Of(123456789012.0), 3).toLatin1()
                   + "\r\n2,2,70000," + NumberText(*ViewerDose(1, QStringLiteral("StandardUS")).Of(70000), 3).toLatin1()
                   + "\r\n";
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
        const QString path = PathOf(QStringLiteral("rows.csv"));
        const CsvExportResult result = ExportCsv(data, ViewerDose::Of(data, units), path);
        QVERIFY2(result.outcome.Succeeded(), qPrintable(result.outcome.Reason()));
        QVERIFY(!result.cancelled);
        QCOMPARE(ReadAll(path), csv);
    }

    // A user whose numbers take a decimal comma still gets points.
    void decimalPointUnderAnyLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QByteArray numeric = std::setlocale(LC_NUMERIC, nullptr);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        ViewerData data;
        Load(data, RecordingText(1, Values(60, [](int i) { return double(i % 3); })));
        (void)data.SetUpScale(Scale::X60);
        const QString path = PathOf(QStringLiteral("comma.csv"));
        const CsvExportResult result = ExportCsv(data, ViewerDose::Of(data, QStringLiteral("SI")), path);
        std::setlocale(LC_NUMERIC, numeric.constData());
        QLocale::setDefault(before);
        QVERIFY(result.outcome.Succeeded());
        QCOMPARE(ReadAll(path), QByteArray("index,start_s,counts,dose_mSv_per_hr\r\n0,0,1,0.001\r\n"));
        const QString fractions = PathOf(QStringLiteral("fractions.csv"));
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
        QCOMPARE(CsvRowCount(data), std::int64_t(kRecords));
        QList<std::int64_t> told;
        std::int64_t inAll = 0;
        const QString path = PathOf(QStringLiteral("long.csv"));
        const CsvExportResult result =
            ExportCsv(data, ViewerDose::Of(data, QStringLiteral("StandardUS")), path, [&](std::int64_t rows, std::int64_t all) {
                told << rows;
                inAll = all;
                return true;
            });
        QVERIFY2(result.outcome.Succeeded(), qPrintable(result.outcome.Reason()));
        QCOMPARE(inAll, std::int64_t(kRecords));
        QVERIFY2(told.size() >= 3, "told only at the end");
        QVERIFY(std::is_sorted(told.begin(), told.end()));
        QCOMPARE(told.back(), std::int64_t(kRecords));
        const QByteArray csv = ReadAll(path);
        const QList<QByteArray> lines = csv.split('\n');
        QCOMPARE(lines.size(), kRecords + 2); // the header, the rows and the empty piece after the last line end
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < kRecords; i += 997) {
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
        QTest::newRow("cancelled, new file") << false << 2 << "cancel.csv" << "the export was cancelled";
        QTest::newRow("cancelled at once, file kept") << true << 1 << "kept.csv" << "the export was cancelled";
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
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(target);
        if (existing)
            QVERIFY(WriteText(path, "earlier\n"));
        int calls = 0;
        const CsvExportResult result =
            ExportCsv(data, ViewerDose::Of(data, QStringLiteral("SI")), path, [&](std::int64_t, std::int64_t) {
                return ++calls != cancelAt;
            });
        QVERIFY(result.outcome.Failed());
        QCOMPARE(result.cancelled, cancelAt != 0);
        QVERIFY2(result.outcome.Reason().contains(reason), qPrintable(result.outcome.Reason()));
        if (cancelAt != 0)
            QCOMPARE(calls, cancelAt);
        QCOMPARE(QFile::exists(path), existing);
        if (existing)
            QCOMPARE(ReadAll(path), QByteArray("earlier\n"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), existing ? 1 : 0);
    }

    // A disk that fills up: the reason says so.
    void fullDiskIsNamed()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        ViewerData data;
        Load(data, RecordingText(1, Numbered(100)));
        const CsvExportResult result =
            ExportCsv(data, ViewerDose::Of(data, QStringLiteral("SI")), QStringLiteral("/dev/full"));
        QVERIFY(result.outcome.Failed());
        QVERIFY(!result.cancelled);
        QVERIFY2(result.outcome.Reason().contains(QStringLiteral("No space left")), qPrintable(result.outcome.Reason()));
    }
};

QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
