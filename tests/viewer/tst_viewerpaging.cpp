// The viewer's scales and paging, on the data alone: which series a scale
// shows, its total and slider range, the page's position and where the
// navigation buttons move it, and what a page at a position holds.

#include "RecordingFiles.h"
#include "viewer/ViewerData.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <set>

using namespace halvik;
using namespace halvik::testing;

using Scale = ViewerData::Scale;
// Registering Scale with the meta-type system lets it be a QTest data column and be read back with
// QFETCH, which both go through QVariant.
Q_DECLARE_METATYPE(ViewerData::Scale)

class TestViewerPaging : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves every test function and data row of this object, so files
    // written by one row are still there for the next unless removed.
    QTemporaryDir m_dir;

    // A Second recording of n records numbered 1..n, loaded and set to `scale`.
    ViewerData Loaded(int n, Scale scale)
    {
        // The name comes from n alone, so two calls with the same count rewrite the same file.
        const QString path = m_dir.filePath(QStringLiteral("n%1.Rdx").arg(n));
        if (!WriteText(path, RecordingText(1, Numbered(n))))
            qFatal("cannot write %s", qPrintable(path));
        ViewerData data;
        data.SetDataFile(path);
        // qFatal ends the run because QVERIFY returns from the enclosing function, which only
        // works in void functions and not in a helper that returns a ViewerData.
        if (!data.LoadDataFile().read)
            qFatal("cannot load %s", qPrintable(path));
        // The setup result is dropped here; scaleSetUp is the test that checks it.
        data.SetUpScale(scale);
        return data;
    }

private slots:
    void scaleSetUp_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<Scale>("scale");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("maximum");

        const Scale half = Scale::HalfX, one = Scale::X1, sixty = Scale::X60, hour = Scale::X3600;
        const QString halfTitle = QStringLiteral(".5X Compression"), oneTitle = QStringLiteral("1X Standard"),
                      sixtyTitle = QStringLiteral("60X Compression"), hourTitle = QStringLiteral("3600X Compression");
        // Rows read records, scale, page size, title, total, slider maximum. Above a page the
        // maximum is total minus page (100 at 1X: 100 - 60 = 40); at 1X and .5X a total equal to
        // the page gives 0 and a smaller total gives the total itself (45 at 1X gives 45).
        QTest::newRow("N=45 at 1X") << 45 << one << 60 << oneTitle << 45 << 45;
        QTest::newRow("N=45 at .5X") << 45 << half << 30 << halfTitle << 45 << 15;
        QTest::newRow("N=30 at .5X: no paging") << 30 << half << 30 << halfTitle << 30 << 0;
        QTest::newRow("N=29 at .5X") << 29 << half << 30 << halfTitle << 29 << 29;
        QTest::newRow("N=60 at 1X: no paging") << 60 << one << 60 << oneTitle << 60 << 0;
        QTest::newRow("N=61 at 1X") << 61 << one << 60 << oneTitle << 61 << 1;
        QTest::newRow("N=100 at 1X") << 100 << one << 60 << oneTitle << 100 << 40;
        QTest::newRow("N=100 at .5X") << 100 << half << 30 << halfTitle << 100 << 70;
        // At 60X the total counts minutes: 100 records give 1, under the page of 60, so the
        // maximum is 1.
        QTest::newRow("N=100 at 60X: one minute") << 100 << sixty << 60 << sixtyTitle << 1 << 1;
        // 3600 records give 60 minutes, equal to the page, yet the maximum is 60, where 60 records
        // at 1X give 0.
        QTest::newRow("M=60 at 60X: maximum is the count") << 3600 << sixty << 60 << sixtyTitle << 60 << 60;
        // 3660 records give 61 minutes: 61 - 60 = 1.
        QTest::newRow("M=61 at 60X") << 3660 << sixty << 60 << sixtyTitle << 61 << 1;
        // 100 records make no whole hour, so both total and maximum are 0.
        QTest::newRow("H=0 at 3600X") << 100 << hour << 24 << hourTitle << 0 << 0;
        QTest::newRow("H=2 at 3600X") << 7200 << hour << 24 << hourTitle << 2 << 2;
        QTest::newRow("H=24 at 3600X: maximum is the count") << 86400 << hour << 24 << hourTitle << 24 << 24;
        QTest::newRow("H=25 at 3600X") << 90000 << hour << 24 << hourTitle << 25 << 1;
    }

    void scaleSetUp()
    {
        QFETCH(int, records);
        QFETCH(Scale, scale);
        QFETCH(int, pageSize);
        QFETCH(QString, title);
        QFETCH(int, total);
        QFETCH(int, maximum);

        // Loading at 1X and moving to the last page first shows that setting a scale resets the
        // position; MoveLast returns false when the series fits in one page, hence the
        // alternative.
        ViewerData data = Loaded(records, Scale::X1);
        QVERIFY(data.MoveLast() || data.Total() <= data.PageSize());
        const auto setup = data.SetUpScale(scale);
        QCOMPARE(int(setup.pageSize), pageSize);
        QCOMPARE(int(data.PageSize()), pageSize);
        QCOMPARE(data.ScaleMode(), scale);
        QCOMPARE(setup.categoryTitle, title);
        QCOMPARE(setup.total, total);
        QCOMPARE(data.Total(), total);
        QCOMPARE(setup.sliderMaximum, maximum);
        QCOMPARE(data.SliderMaximum(), maximum);
        // A scale always opens at its first page.
        QCOMPARE(data.Position(), 0);
    }

    // One row per scale, each scale once, numbered as ScaleMode numbers them;
    // the records scales show the records, the others the averages.
    void scaleTable()
    {
        const auto scales = ViewerData::Scales();
        QCOMPARE(scales.size(), std::size_t(4));
        std::set<int> numbers;
        for (const auto& row : scales) {
            numbers.insert(int(row.scale));
            // Comparing addresses checks that RowOf hands back the very entry in the table, not a
            // copy.
            QCOMPARE(&ViewerData::RowOf(row.scale), &row);
        }
        QCOMPARE(numbers, (std::set<int>{1, 2, 3, 4}));
        // The enum numbers do not follow the table order: the table starts at .5X and ends at
        // 3600X, while X3600 is numbered 2.
        QCOMPARE(int(Scale::HalfX), 1);
        QCOMPARE(int(Scale::X3600), 2);
        QCOMPARE(int(Scale::X1), 3);
        QCOMPARE(int(Scale::X60), 4);
        QCOMPARE(QLatin1String(scales[0].caption), QLatin1String(".5 X"));
        QCOMPARE(QLatin1String(scales[3].caption), QLatin1String("3600 X"));

        // 7200 records: 120 minute and 2 hour entries, each scale its own count.
        ViewerData data = Loaded(7200, Scale::X1);
        // 7200 records make 7200 / 60 = 120 minutes and 7200 / 3600 = 2 hours, while both records
        // scales show all 7200.
        const std::pair<Scale, int> totals[] = {{Scale::HalfX, 7200}, {Scale::X1, 7200}, {Scale::X60, 120},
                                                {Scale::X3600, 2}};
        // One loaded data is switched through every scale, so Total follows the scale last set,
        // not the load.
        for (const auto& [scale, total] : totals) {
            data.SetUpScale(scale);
            QCOMPARE(data.Total(), total);
            QCOMPARE(data.ScaleMode(), scale);
        }
    }

    // Moves: F, P, N, L press First, Previous, Next, Last; "=k" drags the
    // slider to k. Rows hold the texts of the first and last filled rows.
    void paging_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<Scale>("scale");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("span");
        QTest::addColumn<int>("filledRows");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QString>("lastRow");

        const Scale half = Scale::HalfX, one = Scale::X1, sixty = Scale::X60, hour = Scale::X3600;
        // At 1X rows are record numbers, so the first row's text is the position plus one:
        // position 10 shows 11 to 70.
        QTest::newRow("N=100 1X first page") << 100 << one << "" << 0 << "0-60" << 60 << "1" << "60";
        QTest::newRow("N=100 1X Next") << 100 << one << "N" << 10 << "10-70" << 60 << "11" << "70";
        QTest::newRow("N=100 1X Last") << 100 << one << "L" << 40 << "40-100" << 60 << "41" << "100";
        QTest::newRow("N=100 1X Next after Last") << 100 << one << "LN" << 40 << "40-100" << 60 << "41" << "100";
        QTest::newRow("N=100 1X Next steps to the end") << 100 << one << "NNNNN" << 40 << "40-100" << 60 << "41"
                                                        << "100";
        QTest::newRow("N=100 1X First after Last") << 100 << one << "LF" << 0 << "0-60" << 60 << "1" << "60";
        // At .5X the page is 30 and the maximum 70; Next from 65 would pass 70 and is held there.
        QTest::newRow("N=100 .5X Next from 65 stops at 70")
            << 100 << half << "=65N" << 70 << "70-100" << 30 << "71" << "100";
        QTest::newRow("Previous from 7 goes to 0") << 100 << one << "=7P" << 0 << "0-60" << 60 << "1" << "60";
        QTest::newRow("Previous from 0 stays") << 100 << one << "P" << 0 << "0-60" << 60 << "1" << "60";
        // Previous steps back 10: 25 becomes 15.
        QTest::newRow("Previous from 25") << 100 << one << "=25P" << 15 << "15-75" << 60 << "16" << "75";
        QTest::newRow("N=45 1X") << 45 << one << "" << 0 << "0-45" << 45 << "1" << "45";
        QTest::newRow("N=45 1X Next and Last do nothing") << 45 << one << "NL" << 0 << "0-45" << 45 << "1" << "45";
        QTest::newRow("N=45 1X slider at 5") << 45 << one << "=5" << 5 << "5-45" << 40 << "6" << "45";
        QTest::newRow("N=45 1X Last at 5 stays") << 45 << one << "=5L" << 5 << "5-45" << 40 << "6" << "45";
        QTest::newRow("N=60 1X") << 60 << one << "" << 0 << "0-0" << 60 << "1" << "60";
        // With a maximum of 0 the slider is held at 0, so SetPosition reports no move.
        QTest::newRow("N=60 1X slider held at 0") << 60 << one << "=3" << 0 << "0-0" << 60 << "1" << "60";
        // Minute k of records 1..n averages 60k+1 .. 60k+60: 60k + 30.5.
        QTest::newRow("M=61 60X first page") << 3660 << sixty << "" << 0 << "0-60" << 60 << "30.5" << "3570.5";
        // Last moves to minute 1, which averages records 61 to 120: 90.5; the page ends at minute
        // 60: 3630.5.
        QTest::newRow("M=61 60X Last") << 3660 << sixty << "L" << 1 << "1-61" << 60 << "90.5" << "3630.5";
        // Position 60 of 60 minutes is allowed yet leaves an empty page.
        QTest::newRow("M=60 60X slider at 60")
            << 3600 << sixty << "=60" << 60 << "60-60" << 0 << "" << "";
        // Only minute 59 remains: 60 × 59 + 30.5 = 3570.5.
        QTest::newRow("M=60 60X slider at 59") << 3600 << sixty << "=59" << 59 << "59-60" << 1 << "3570.5"
                                               << "3570.5";
        QTest::newRow("100 records at 60X: one point") << 100 << sixty << "" << 0 << "0-1" << 1 << "30.5" << "30.5";
        // With no hours the span is "0" and no row is filled.
        QTest::newRow("H=0 3600X: nothing drawn") << 100 << hour << "NL" << 0 << "0" << 0 << "" << "";
        // Hour k averages records 3600k+1 to 3600k+3600, so hour 0 gives 1800.5 and hour 1 gives
        // 5400.5.
        QTest::newRow("H=2 3600X") << 7200 << hour << "" << 0 << "0-2" << 2 << "1800.5" << "5400.5";
        QTest::newRow("H=2 3600X slider at 1") << 7200 << hour << "=1" << 1 << "1-2" << 1 << "5400.5" << "5400.5";
        // A slider value of 500 is held at the maximum of 40.
        QTest::newRow("slider beyond the maximum is held")
            << 100 << one << "=500" << 40 << "40-100" << 60 << "41" << "100";
    }

    void paging()
    {
        QFETCH(int, records);
        QFETCH(Scale, scale);
        QFETCH(QString, moves);
        QFETCH(int, position);
        QFETCH(QString, span);
        QFETCH(int, filledRows);
        QFETCH(QString, firstRow);
        QFETCH(QString, lastRow);

        ViewerData data = Loaded(records, scale);
        QCOMPARE(data.Position(), 0);
        // Letters act one at a time; an '=' consumes the digits after it as a single move.
        for (qsizetype i = 0; i < moves.size(); ++i) {
            const std::int32_t before = data.Position();
            bool moved = false;
            switch (moves[i].toLatin1()) {
            case 'F':
                moved = data.MoveFirst();
                break;
            case 'P':
                moved = data.MovePrevious();
                break;
            case 'N':
                moved = data.MoveNext();
                break;
            case 'L':
                moved = data.MoveLast();
                break;
            case '=': {
                qsizetype end = i + 1;
                while (end < moves.size() && moves[end].isDigit())
                    ++end;
                // An '=' without digits asks for position 0, since toInt on an empty string gives
                // 0.
                moved = data.SetPosition(moves.mid(i + 1, end - i - 1).toInt());
                // Setting i to the last digit makes the loop's ++i resume just after the number.
                i = end - 1;
                break;
            }
            default:
                QFAIL("unknown move");
            }
            // A move says whether it moved: the window draws only then.
            QCOMPARE(moved, data.Position() != before);
            // The upper bound is taken as at least 0 so the range check is never empty.
            QVERIFY(data.Position() >= 0 && data.Position() <= std::max(data.SliderMaximum(), 0));
        }
        QCOMPARE(data.Position(), position);
        const auto page = data.PageAt(data.Position());
        QVERIFY(page);
        QCOMPARE(page->span, span);
        // A page begins at the position it was asked for.
        QCOMPARE(page->first, position);
        QCOMPARE(int(page->rows.size()), filledRows);
        QCOMPARE(page->rows.empty() ? QString() : page->rows.front(), firstRow);
        QCOMPARE(page->rows.empty() ? QString() : page->rows.back(), lastRow);
    }

    // The steps from any position, the extreme ones included: none
    // overflows, Previous holds at 0, Next and Last at the end of a long
    // series, and the page itself stays within 0..maximum wherever it is put.
    void stepsFromAnyPosition_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("held"); // where SetPosition(position) leaves the page

        // The extreme 32-bit values check that no step overflows: Next from the lowest adds 10
        // unclamped, Previous from the highest subtracts 10, and Next from the highest falls to
        // the maximum.
        constexpr int lowest = std::numeric_limits<std::int32_t>::min();
        constexpr int highest = std::numeric_limits<std::int32_t>::max();
        // N = 100 at 1X: the maximum is 40.
        QTest::newRow("lowest") << 100 << lowest << 0 << lowest + 10 << 40 << 0;
        QTest::newRow("lowest + 9") << 100 << lowest + 9 << 0 << lowest + 19 << 40 << 0;
        QTest::newRow("-1") << 100 << -1 << 0 << 9 << 40 << 0;
        QTest::newRow("0") << 100 << 0 << 0 << 10 << 40 << 0;
        QTest::newRow("7") << 100 << 7 << 0 << 17 << 40 << 7;
        QTest::newRow("10") << 100 << 10 << 0 << 20 << 40 << 10;
        QTest::newRow("35") << 100 << 35 << 25 << 40 << 40 << 35;
        QTest::newRow("highest - 5") << 100 << highest - 5 << highest - 15 << 40 << 40 << 40;
        QTest::newRow("highest") << 100 << highest << highest - 10 << 40 << 40 << 40;
        // N = 45 at 1X: not longer than a page, so Next and Last stay.
        QTest::newRow("short, highest") << 45 << highest << highest - 10 << highest << highest << 45;
        QTest::newRow("short, lowest") << 45 << lowest << 0 << lowest << lowest << 0;
    }

    void stepsFromAnyPosition()
    {
        QFETCH(int, records);
        QFETCH(int, position);
        QFETCH(int, previous);
        QFETCH(int, next);
        QFETCH(int, last);
        QFETCH(int, held);

        ViewerData data = Loaded(records, Scale::X1);
        QCOMPARE(data.PreviousPosition(position), previous);
        QCOMPARE(data.NextPosition(position), next);
        QCOMPARE(data.LastPosition(position), last);
        // The page starts at 0, so SetPosition reports a move exactly when the held position
        // differs from 0.
        QCOMPARE(data.SetPosition(position), held != 0);
        QCOMPARE(data.Position(), held);
        // From there the moves stay in range too.
        data.MovePrevious();
        // Previous from the held page steps back 10 and stops at 0: 35 gives 25, 7 gives 0.
        QCOMPARE(data.Position(), std::max(held - 10, 0));
        data.MoveNext();
        QVERIFY(data.Position() >= 0 && data.Position() <= std::max(data.SliderMaximum(), 0));
    }

    // A load keeps the page where it can and holds it within the new
    // recording's range; a file that cannot be read moves nothing.
    void positionAcrossLoads_data()
    {
        QTest::addColumn<QByteArray>("next"); // "" for a file that cannot be opened
        QTest::addColumn<int>("position");

        // From position 40: 200 records raise the maximum to 140, keeping 40; 70 records give a
        // maximum of 10, so the page is held at 10.
        QTest::newRow("a longer recording keeps the page") << RecordingText(1, Numbered(200)) << 40;
        QTest::newRow("a shorter one holds it at its end") << RecordingText(1, Numbered(70)) << 10;
        QTest::newRow("one no longer than a page returns to 0") << RecordingText(1, Numbered(60)) << 0;
        // A file holding only its first line loads but has no records.
        QTest::newRow("one without records returns to 0") << QByteArray("1\r\n") << 0;
        QTest::newRow("an unreadable file moves nothing") << QByteArray() << 40;
    }

    void positionAcrossLoads()
    {
        QFETCH(QByteArray, next);
        QFETCH(int, position);

        ViewerData data = Loaded(100, Scale::X1);
        QVERIFY(data.MoveLast());
        QCOMPARE(data.Position(), 40);
        const QString path = m_dir.filePath(QStringLiteral("next.Rdx"));
        // Removing the file first keeps a previous row's next.Rdx in the shared directory from
        // being read in the unreadable case.
        QFile::remove(path);
        if (!next.isEmpty())
            QVERIFY(WriteText(path, next));
        data.SetDataFile(path);
        QCOMPARE(data.LoadDataFile().read, !next.isEmpty());
        // A load, even a failed one, keeps the scale that was set.
        QCOMPARE(data.ScaleMode(), Scale::X1);
        QCOMPARE(data.Position(), position);
    }

    // Whatever the buttons or the slider do, a file without records draws
    // nothing, at any scale.
    void noRecordsDrawsNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("header.Rdx"));
        QVERIFY(WriteText(path, "1\r\n"));
        ViewerData data;
        data.SetDataFile(path);
        QVERIFY(data.LoadDataFile().read);
        // Every scale in the table is tried, so the rules hold for records and averages alike.
        for (const auto& scale : ViewerData::Scales()) {
            data.SetUpScale(scale.scale);
            QCOMPARE(data.SliderMaximum(), 0);
            QVERIFY(!data.MoveFirst());
            QVERIFY(!data.MovePrevious());
            QVERIFY(!data.MoveNext());
            QVERIFY(!data.MoveLast());
            QVERIFY(!data.SetPosition(5));
            QCOMPARE(data.Position(), 0);
            // No page exists at any position the steps could produce, nor at an arbitrary one.
            for (const std::int32_t p : {data.PreviousPosition(0), data.NextPosition(0), data.LastPosition(0), 5})
                QVERIFY(!data.PageAt(p));
        }
    }

    // Entries are shown as plain decimals: whole records without a point,
    // fractions without an exponent, whatever the file's spelling.
    void entryTexts_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << QByteArray("37") << QStringLiteral("37");
        QTest::newRow("zero") << QByteArray("0") << QStringLiteral("0");
        QTest::newRow("a fraction without its zero") << QByteArray(".052") << QStringLiteral("0.052");
        QTest::newRow("negative") << QByteArray("-2.5") << QStringLiteral("-2.5");
        QTest::newRow("exponent") << QByteArray("1.5E3") << QStringLiteral("1500");
        QTest::newRow("small") << QByteArray("1E-7") << QStringLiteral("0.0000001");
        QTest::newRow("large fraction") << QByteArray("12345678.5") << QStringLiteral("12345678.5");
        // Rounding to 15 significant digits cuts 0.1234567890123456789 after ...2345, and the next
        // digit 6 rounds it up to ...2346.
        QTest::newRow("15 significant digits") << QByteArray("0.1234567890123456789")
                                               << QStringLiteral("0.123456789012346");
    }

    void entryTexts()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        const QString path = m_dir.filePath(QStringLiteral("entry.Rdx"));
        // The field is the first value of the single record after the header line.
        QVERIFY(WriteText(path, "1\r\n" + field + ",0\r\n"));
        ViewerData data;
        data.SetDataFile(path);
        QVERIFY(data.LoadDataFile().read);
        data.SetUpScale(Scale::X1);
        const auto page = data.PageAt(0);
        QVERIFY(page);
        // One record gives exactly one row, whose text is the formatted field.
        QCOMPARE(page->rows, std::vector<QString>{text});
    }
};

// The test runs under a QCoreApplication without any window; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestViewerPaging)
#include "tst_viewerpaging.moc"
