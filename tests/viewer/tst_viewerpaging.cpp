// The viewer's scales and paging, on the data alone: which series a scale
// shows, its total and slider range, where the navigation buttons move, and
// what a page at a position holds.

#include "RecordingFiles.h"
#include "viewer/ViewerData.h"

#include <QTemporaryDir>
#include <QTest>

using namespace halvik;
using namespace halvik::testing;

class TestViewerPaging : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A Second recording of n records numbered 1..n, loaded and set to `scale`.
    ViewerData Loaded(int n, std::int16_t scale)
    {
        const QString path = m_dir.filePath(QStringLiteral("n%1.Rdx").arg(n));
        if (!WriteText(path, RecordingText(1, Numbered(n))))
            qFatal("cannot write %s", qPrintable(path));
        ViewerData data;
        data.SetDataFile(path);
        if (!data.LoadDataFile().read || !data.SetUpScale(scale))
            qFatal("cannot load %s", qPrintable(path));
        return data;
    }

private slots:
    void scaleSetUp_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("maximum");

        const int half = ViewerData::kHalfX, one = ViewerData::k1X, sixty = ViewerData::k60X,
                  hour = ViewerData::k3600X;
        const QString halfTitle = QStringLiteral(".5X Compression"), oneTitle = QStringLiteral("1X Standard"),
                      sixtyTitle = QStringLiteral("60X Compression"), hourTitle = QStringLiteral("3600X Compression");
        QTest::newRow("N=45 at 1X") << 45 << one << 60 << oneTitle << 45 << 45;
        QTest::newRow("N=45 at .5X") << 45 << half << 30 << halfTitle << 45 << 15;
        QTest::newRow("N=30 at .5X: no paging") << 30 << half << 30 << halfTitle << 30 << 0;
        QTest::newRow("N=29 at .5X") << 29 << half << 30 << halfTitle << 29 << 29;
        QTest::newRow("N=60 at 1X: no paging") << 60 << one << 60 << oneTitle << 60 << 0;
        QTest::newRow("N=61 at 1X") << 61 << one << 60 << oneTitle << 61 << 1;
        QTest::newRow("N=100 at 1X") << 100 << one << 60 << oneTitle << 100 << 40;
        QTest::newRow("N=100 at .5X") << 100 << half << 30 << halfTitle << 100 << 70;
        QTest::newRow("N=100 at 60X: one minute") << 100 << sixty << 60 << sixtyTitle << 1 << 1;
        QTest::newRow("M=60 at 60X: maximum is the count") << 3600 << sixty << 60 << sixtyTitle << 60 << 60;
        QTest::newRow("M=61 at 60X") << 3660 << sixty << 60 << sixtyTitle << 61 << 1;
        QTest::newRow("H=0 at 3600X") << 100 << hour << 24 << hourTitle << 0 << 0;
        QTest::newRow("H=2 at 3600X") << 7200 << hour << 24 << hourTitle << 2 << 2;
        QTest::newRow("H=24 at 3600X: maximum is the count") << 86400 << hour << 24 << hourTitle << 24 << 24;
        QTest::newRow("H=25 at 3600X") << 90000 << hour << 24 << hourTitle << 25 << 1;
    }

    void scaleSetUp()
    {
        QFETCH(int, records);
        QFETCH(int, scale);
        QFETCH(int, pageSize);
        QFETCH(QString, title);
        QFETCH(int, total);
        QFETCH(int, maximum);

        ViewerData data = Loaded(records, ViewerData::k1X);
        const auto setup = data.SetUpScale(std::int16_t(scale));
        QVERIFY(setup);
        QCOMPARE(int(setup->pageSize), pageSize);
        QCOMPARE(int(data.PageSize()), pageSize);
        QCOMPARE(int(data.ScaleMode()), scale);
        QCOMPARE(setup->categoryTitle, title);
        QCOMPARE(setup->total, total);
        QCOMPARE(setup->sliderMaximum, maximum);
        QCOMPARE(data.SliderMaximum(), maximum);
    }

    // Moves: F, P, N, L press First, Previous, Next, Last; "=k" drags the
    // slider to k. Rows hold the texts of the first and last filled rows.
    void paging_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("span");
        QTest::addColumn<int>("filledRows");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QString>("lastRow");

        const int half = ViewerData::kHalfX, one = ViewerData::k1X, sixty = ViewerData::k60X,
                  hour = ViewerData::k3600X;
        QTest::newRow("N=100 1X first page") << 100 << one << "" << 0 << "0-60" << 60 << "1" << "60";
        QTest::newRow("N=100 1X Next") << 100 << one << "N" << 10 << "10-70" << 60 << "11" << "70";
        QTest::newRow("N=100 1X Last") << 100 << one << "L" << 40 << "40-100" << 60 << "41" << "100";
        QTest::newRow("N=100 1X Next after Last") << 100 << one << "LN" << 40 << "40-100" << 60 << "41" << "100";
        QTest::newRow("N=100 1X Next steps to the end") << 100 << one << "NNNNN" << 40 << "40-100" << 60 << "41"
                                                        << "100";
        QTest::newRow("N=100 1X First after Last") << 100 << one << "LF" << 0 << "0-60" << 60 << "1" << "60";
        QTest::newRow("N=100 .5X Next from 65 stops at 70")
            << 100 << half << "=65N" << 70 << "70-100" << 30 << "71" << "100";
        QTest::newRow("Previous from 7 goes to 0") << 100 << one << "=7P" << 0 << "0-60" << 60 << "1" << "60";
        QTest::newRow("Previous from 0 stays") << 100 << one << "P" << 0 << "0-60" << 60 << "1" << "60";
        QTest::newRow("Previous from 25") << 100 << one << "=25P" << 15 << "15-75" << 60 << "16" << "75";
        QTest::newRow("N=45 1X") << 45 << one << "" << 0 << "0-45" << 45 << "1" << "45";
        QTest::newRow("N=45 1X Next and Last do nothing") << 45 << one << "NL" << 0 << "0-45" << 45 << "1" << "45";
        QTest::newRow("N=45 1X slider at 5") << 45 << one << "=5" << 5 << "5-45" << 40 << "6" << "45";
        QTest::newRow("N=45 1X Last at 5 stays") << 45 << one << "=5L" << 5 << "5-45" << 40 << "6" << "45";
        QTest::newRow("N=60 1X") << 60 << one << "" << 0 << "0-0" << 60 << "1" << "60";
        QTest::newRow("N=60 1X slider held at 0") << 60 << one << "=3" << 0 << "0-0" << 60 << "1" << "60";
        // Minute k of records 1..n averages 60k+1 .. 60k+60: 60k + 30.5.
        QTest::newRow("M=61 60X first page") << 3660 << sixty << "" << 0 << "0-60" << 60 << "30.5" << "3570.5";
        QTest::newRow("M=61 60X Last") << 3660 << sixty << "L" << 1 << "1-61" << 60 << "90.5" << "3630.5";
        QTest::newRow("M=60 60X slider at 60")
            << 3600 << sixty << "=60" << 60 << "60-60" << 0 << "" << "";
        QTest::newRow("M=60 60X slider at 59") << 3600 << sixty << "=59" << 59 << "59-60" << 1 << "3570.5"
                                               << "3570.5";
        QTest::newRow("100 records at 60X: one point") << 100 << sixty << "" << 0 << "0-1" << 1 << "30.5" << "30.5";
        QTest::newRow("H=0 3600X: nothing drawn") << 100 << hour << "NL" << 0 << "0" << 0 << "" << "";
        QTest::newRow("H=2 3600X") << 7200 << hour << "" << 0 << "0-2" << 2 << "1800.5" << "5400.5";
        QTest::newRow("H=2 3600X slider at 1") << 7200 << hour << "=1" << 1 << "1-2" << 1 << "5400.5" << "5400.5";
        QTest::newRow("slider beyond the maximum is held")
            << 100 << one << "=500" << 40 << "40-100" << 60 << "41" << "100";
    }

    void paging()
    {
        QFETCH(int, records);
        QFETCH(int, scale);
        QFETCH(QString, moves);
        QFETCH(int, position);
        QFETCH(QString, span);
        QFETCH(int, filledRows);
        QFETCH(QString, firstRow);
        QFETCH(QString, lastRow);

        const ViewerData data = Loaded(records, std::int16_t(scale));
        // The slider holds its position within 0..maximum, as the window's does.
        const auto hold = [&](std::int64_t p) { return std::int32_t(std::clamp<std::int64_t>(p, 0, data.SliderMaximum())); };
        std::int32_t p = 0;
        for (qsizetype i = 0; i < moves.size(); ++i) {
            switch (moves[i].toLatin1()) {
            case 'F':
                p = hold(data.FirstPosition());
                break;
            case 'P':
                p = hold(data.PreviousPosition(p));
                break;
            case 'N':
                p = hold(data.NextPosition(p));
                break;
            case 'L':
                p = hold(data.LastPosition(p));
                break;
            case '=': {
                qsizetype end = i + 1;
                while (end < moves.size() && moves[end].isDigit())
                    ++end;
                p = hold(moves.mid(i + 1, end - i - 1).toInt());
                i = end - 1;
                break;
            }
            default:
                QFAIL("unknown move");
            }
        }
        QCOMPARE(p, position);
        const auto page = data.PageAt(p);
        QVERIFY(page);
        QCOMPARE(page->span, span);
        QCOMPARE(page->first, position);
        QCOMPARE(int(page->rows.size()), filledRows);
        QCOMPARE(page->rows.empty() ? QString() : page->rows.front(), firstRow);
        QCOMPARE(page->rows.empty() ? QString() : page->rows.back(), lastRow);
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
        for (const auto& scale : ViewerData::Scales()) {
            QVERIFY(data.SetUpScale(scale.scaleMode));
            QCOMPARE(data.SliderMaximum(), 0);
            for (const std::int32_t p : {data.FirstPosition(), data.PreviousPosition(0), data.NextPosition(0),
                                         data.LastPosition(0), 5})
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
        QTest::newRow("15 significant digits") << QByteArray("0.1234567890123456789")
                                               << QStringLiteral("0.123456789012346");
    }

    void entryTexts()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        const QString path = m_dir.filePath(QStringLiteral("entry.Rdx"));
        QVERIFY(WriteText(path, "1\r\n" + field + ",0\r\n"));
        ViewerData data;
        data.SetDataFile(path);
        QVERIFY(data.LoadDataFile().read);
        QVERIFY(data.SetUpScale(ViewerData::k1X));
        const auto page = data.PageAt(0);
        QVERIFY(page);
        QCOMPARE(page->rows, std::vector<QString>{text});
    }
};

QTEST_GUILESS_MAIN(TestViewerPaging)
#include "tst_viewerpaging.moc"
