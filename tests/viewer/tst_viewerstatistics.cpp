// The viewer's figures of the page on show and of the whole recording at the
// scale in force, the dose rate of an entry, and the words they are shown in.

#include "RecordingFiles.h"
#include "acquisition/DoseRate.h"
#include "viewer/ViewerStatistics.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

using namespace halvik;
using namespace halvik::testing;

namespace {

using Scale = ViewerData::Scale;

// Expected() turns this into an empty optional, so a table row cannot ask for a real figure of -1.
constexpr double kNone = -1; // a figure the table expects to be absent

// Within a few units in the last place of the larger.
bool Close(double a, double b)
{
    // The tolerance is relative to the larger magnitude but never below 1e-9 absolute. For
    // example, 1224 against 1224.0000001 differs by 1e-7, within 1.224e-6, so the two agree. Near
    // zero the floor of 1 keeps tiny rounding residues from failing.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Seventeen significant digits tell any two different doubles apart, so a failure message shows
// the exact values that disagreed.
QString Describe(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("none");
}

// The figures by the book, two passes over plain doubles: what the one-pass
// sums and the 16-bit table must agree with.
SeriesStatistics Plainly(const QList<double>& entries, int recordsPerEntry, const ViewerDose& dose)
{
    // For an empty list only points and recordsPerEntry are set, and every other figure keeps its
    // default.
    SeriesStatistics s;
    s.points = entries.size();
    s.recordsPerEntry = recordsPerEntry;
    if (entries.isEmpty())
        return s;
    double sum = 0;
    double doses = 0;
    bool everyDose = true;
    // Minimum and maximum start from the first entry rather than a sentinel, so all-negative or
    // all-huge series still come out right.
    s.minimum = entries.front();
    s.maximum = entries.front();
    for (const double x : entries) {
        sum += x;
        s.minimum = std::min(s.minimum, x);
        s.maximum = std::max(s.maximum, x);
        // One entry without a dose leaves meanDose unset for the whole series. The zero added in
        // its place is never used.
        const std::optional<double> d = dose.Of(x);
        everyDose = everyDose && d.has_value();
        doses += d.value_or(0);
    }
    s.mean = sum / double(entries.size());
    // A single entry has no standard deviation. Otherwise the divisor is n-1. For the table's page
    // of 36 twenties and 24 twenty-ones, the mean is 20.4, the squares sum to 36·0.16 + 24·0.36 =
    // 14.4, and the deviation is sqrt(14.4/59).
    if (entries.size() > 1) {
        double squares = 0;
        for (const double x : entries)
            squares += (x - s.mean) * (x - s.mean);
        s.standardDeviation = std::sqrt(squares / double(entries.size() - 1));
    }
    // Each entry is a per-record mean, so counts are the sum times records per entry. Two minute
    // entries of 10 and 30 give (10+30)·60 = 2400.
    s.totalCounts = sum * recordsPerEntry;
    // The uncertainty is the square root of the counts spread over every record behind the series.
    // With zero counts there is neither uncertainty nor percent, which the zero rows expect. For
    // 1224 counts over 60 records: sqrt(1224)/60 ≈ 0.583 and 100/sqrt(1224) ≈ 2.86.
    if (s.totalCounts > 0) {
        s.meanUncertainty = std::sqrt(s.totalCounts) / (double(entries.size()) * recordsPerEntry);
        s.meanUncertaintyPercent = 100 / std::sqrt(s.totalCounts);
    }
    if (everyDose)
        s.meanDose = doses / double(entries.size());
    return s;
}

// Returns every mismatch joined by semicolons. An empty string means the two sets of figures
// agree.
QString Differences(const SeriesStatistics& got, const SeriesStatistics& want)
{
    QStringList wrong;
    const auto check = [&](const char* name, const std::optional<double>& a, const std::optional<double>& b) {
        // One side absent and the other present counts as a mismatch, while both absent agree.
        if (a.has_value() != b.has_value() || (a && !Close(*a, *b)))
            wrong << QStringLiteral("%1 %2, not %3").arg(QLatin1String(name), Describe(a), Describe(b));
    };
    if (got.points != want.points)
        wrong << QStringLiteral("points %1, not %2").arg(got.points).arg(want.points);
    // Once either side has no points, nothing else is compared. That is why the empty rows' zeros
    // for mean, minimum, maximum and total are never checked.
    if (got.points == 0 || want.points == 0)
        return wrong.join(QStringLiteral("; "));
    check("mean", got.mean, want.mean);
    check("minimum", got.minimum, want.minimum);
    check("maximum", got.maximum, want.maximum);
    check("standard deviation", got.standardDeviation, want.standardDeviation);
    check("total", got.totalCounts, want.totalCounts);
    check("uncertainty", got.meanUncertainty, want.meanUncertainty);
    check("percent", got.meanUncertaintyPercent, want.meanUncertaintyPercent);
    check("dose", got.meanDose, want.meanDose);
    return wrong.join(QStringLiteral("; "));
}

std::optional<double> Expected(double value)
{
    return value == kNone ? std::nullopt : std::optional<double>(value);
}

} // namespace

class TestViewerStatistics : public QObject {
    Q_OBJECT

private:
    // Shared by every test function. Load always writes the same file name in it, so each load
    // overwrites the recording before.
    QTemporaryDir m_dir;

    // The scale is not touched here, so callers set it after loading.
    void Load(ViewerData& data, const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("recording.Rdx"));
        QVERIFY(WriteText(path, text));
        data.SetDataFile(path);
        QVERIFY(data.LoadDataFile().read);
    }

    // The entries of the series shown at the current scale.
    static QList<double> Series(const ViewerData& data)
    {
        // The scale's row names which series its entries come from. The copy lets the two-pass
        // figures slice it with mid().
        switch (ViewerData::RowOf(data.ScaleMode()).series) {
        case ViewerData::Series::Records:
            return QList<double>(data.RecordPoints().begin(), data.RecordPoints().end());
        case ViewerData::Series::Minutes:
            return QList<double>(data.MinutePoints().begin(), data.MinutePoints().end());
        case ViewerData::Series::Hours:
            return QList<double>(data.HourPoints().begin(), data.HourPoints().end());
        }
        // Reached only for a series value the switch does not list.
        return {};
    }

private slots:
    // Small recordings whose figures are known by hand.
    void figures_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("whole"); // the whole recording, or the first page
        QTest::addColumn<QString>("units");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("deviation");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("uncertainty");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("dose");

        const QString us = QStringLiteral("StandardUS");
        const QByteArray twenties = RecordingText(1, Values(60, [](int i) { return i <= 36 ? 20.0 : 21.0; }));
        // Dose per entry is 0.052 per count per second in mR/hr, so 20 gives 1.04 and 21 gives
        // 1.092. The mean of those over 60 entries is about 1.061.
        QTest::newRow("page of 60 around 20") << twenties << int(Scale::X1) << false << us << qint64(60) << 20.4
                                              << std::sqrt(14.4 / 59) << 20.0 << 21.0 << 1224.0
                                              << std::sqrt(1224.0) / 60 << 100 / std::sqrt(1224.0)
                                              << (36 * 1.04 + 24 * 1.092) / 60;
        // One point has no standard deviation. Its uncertainty is sqrt(37) over one record, and
        // its dose is 37·0.052.
        QTest::newRow("one point") << RecordingText(1, {37}) << int(Scale::X1) << false << us << qint64(1) << 37.0
                                   << kNone << 37.0 << 37.0 << 37.0 << std::sqrt(37.0) << 100 / std::sqrt(37.0)
                                   << 1.924;
        QTest::newRow("one point, whole") << RecordingText(1, {37}) << int(Scale::X1) << true << us << qint64(1)
                                          << 37.0 << kNone << 37.0 << 37.0 << 37.0 << std::sqrt(37.0)
                                          << 100 / std::sqrt(37.0) << 1.924;
        const QByteArray zeros = RecordingText(1, Values(60, [](int) { return 0.0; }));
        // The deviation is 0, but with zero counts there is no uncertainty or percent, while the
        // dose of 0 is still present.
        QTest::newRow("page of zeros") << zeros << int(Scale::X1) << false << us << qint64(60) << 0.0 << 0.0 << 0.0
                                       << 0.0 << 0.0 << kNone << kNone << 0.0;
        // At half scale the first page holds 30 of the 60 entries.
        QTest::newRow("half page of zeros") << zeros << int(Scale::HalfX) << false << us << qint64(30) << 0.0 << 0.0
                                            << 0.0 << 0.0 << 0.0 << kNone << kNone << 0.0;
        // 22673 mR/hr: the integer rule's answer for 65535 counts in a second.
        const QByteArray highest = RecordingText(1, Values(120, [](int) { return 65535.0; }));
        // 120 entries of 65535 make 7864200 counts.
        QTest::newRow("maximum values, whole") << highest << int(Scale::X1) << true << us << qint64(120) << 65535.0
                                               << 0.0 << 65535.0 << 65535.0 << 7864200.0
                                               << std::sqrt(7864200.0) / 120 << 100 / std::sqrt(7864200.0)
                                               << 22673.0;
        // The same values in SI give 226.73, a hundredth of the mR/hr figure above, over a
        // 60-point page of 3932100 counts.
        QTest::newRow("maximum values, SI page") << highest << int(Scale::X1) << false << QStringLiteral("SI")
                                                 << qint64(60) << 65535.0 << 0.0 << 65535.0 << 65535.0 << 3932100.0
                                                 << std::sqrt(3932100.0) / 60 << 100 / std::sqrt(3932100.0)
                                                 << 226.73;
        // A minute entry stands for 60 records: its counts are 60 times it,
        // and the mean's uncertainty spreads over all of them.
        const QByteArray twoMinutes = RecordingText(1, Values(120, [](int i) { return i <= 60 ? 10.0 : 30.0; }));
        // Records of 10 and 30 form minute entries 10 and 30. Their deviation is
        // sqrt((100+100)/1), and their doses are 10·0.052 and 30·0.052.
        QTest::newRow("minutes, whole") << twoMinutes << int(Scale::X60) << true << us << qint64(2) << 20.0
                                        << std::sqrt(200.0) << 10.0 << 30.0 << 2400.0 << std::sqrt(2400.0) / 120
                                        << 100 / std::sqrt(2400.0) << (0.52 + 1.56) / 2;
        // A Minute recording: micro-units, 0.052 per count per second.
        QTest::newRow("Minute recording in SI")
            << RecordingText(2, {120, 120}) << int(Scale::X1) << true << QStringLiteral("SI") << qint64(2) << 120.0
            << 0.0 << 120.0 << 120.0 << 240.0 << std::sqrt(240.0) / 2 << 100 / std::sqrt(240.0) << 1.04;
        // Shorter than an hour: 3600X has no entry to show.
        QTest::newRow("empty page") << twenties << int(Scale::X3600) << false << us << qint64(0) << 0.0 << kNone
                                    << 0.0 << 0.0 << 0.0 << kNone << kNone << kNone;
        QTest::newRow("empty scale, whole") << twenties << int(Scale::X3600) << true << us << qint64(0) << 0.0
                                            << kNone << 0.0 << 0.0 << 0.0 << kNone << kNone << kNone;
    }
    void figures()
    {
        QFETCH(QByteArray, recording);
        QFETCH(int, scale);
        QFETCH(bool, whole);
        QFETCH(QString, units);
        QFETCH(qint64, points);
        ViewerData data;
        Load(data, recording);
        (void)data.SetUpScale(Scale(scale));
        const ViewerDose rule = ViewerDose::Of(data, units);
        const std::optional<SeriesStatistics> figures =
            whole ? RecordingStatistics(data, rule) : PageStatistics(data, rule);
        // Every row here yields figures, even an empty scale. Only a recording without records
        // yields none.
        QVERIFY(figures);
        SeriesStatistics want;
        want.points = points;
        QFETCH(double, mean);
        QFETCH(double, deviation);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, total);
        QFETCH(double, uncertainty);
        QFETCH(double, percent);
        QFETCH(double, dose);
        // Mean, minimum, maximum and total are always expected. Only the four optional figures
        // pass through Expected.
        want.mean = mean;
        want.standardDeviation = Expected(deviation);
        want.minimum = minimum;
        want.maximum = maximum;
        want.totalCounts = total;
        want.meanUncertainty = Expected(uncertainty);
        want.meanUncertaintyPercent = Expected(percent);
        want.meanDose = Expected(dose);
        const QString wrong = Differences(*figures, want);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Without a record there is nothing to say, on the page or of the whole,
    // even where the averages of an earlier recording are still held.
    void noRecordsNoFigures()
    {
        // A ViewerData that never loaded a file already gives no figures.
        ViewerData data;
        QVERIFY(!PageStatistics(data, {}));
        QVERIFY(!RecordingStatistics(data, {}));
        // A full recording is loaded first and then a header-only one, so the check also covers
        // figures left over from the earlier load.
        Load(data, RecordingText(1, Numbered(7200)));
        Load(data, "1\r\n");
        QCOMPARE(data.NumPoints(), 0);
        for (const Scale scale : {Scale::X1, Scale::X60, Scale::X3600}) {
            (void)data.SetUpScale(scale);
            QVERIFY(!PageStatistics(data, {}));
            QVERIFY(!RecordingStatistics(data, {}));
        }
    }

    // Recordings of every width (16-bit, 32-bit, fractions) at every scale,
    // the whole and pages along it, against the figures by the book.
    void agreesWithTwoPasses_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QString>("units");
        // Each row seeds its own generator, so its recording is the same on every run.
        const auto drawn = [](int n, std::uint32_t seed, const std::function<double(std::mt19937&)>& draw) {
            std::mt19937 random(seed);
            return Values(n, [&](int) { return draw(random); });
        };
        // The 7400 Poisson(20) values, with a mean of 20, all fit 16 bits and stay far below the
        // dose rule's switch.
        QTest::newRow("counts, 16-bit") << RecordingText(1, drawn(7400, 1, [](std::mt19937& r) {
            return double(std::poisson_distribution<int>(20)(r));
        })) << QStringLiteral("StandardUS");
        QTest::newRow("bursts past 289, SI") << RecordingText(1, drawn(3700, 2, [](std::mt19937& r) {
            // About half the draws come from Poisson(900), which puts many entries above 289,
            // where the integer dose rule takes over. The r() % 2 draw is made before the branch
            // it chooses.
            return double(r() % 2 ? std::poisson_distribution<int>(20)(r) : std::poisson_distribution<int>(900)(r));
        })) << QStringLiteral("SI");
        QTest::newRow("32-bit, Minute") << RecordingText(2, drawn(7300, 3, [](std::mt19937& r) {
            // Values of 60000 to 79999 go past 65535 and need wider storage.
            return double(60000 + r() % 20000);
        })) << QStringLiteral("StandardUS");
        QTest::newRow("fractions, Day") << RecordingText(4, drawn(3650, 4, [](std::mt19937& r) {
            // Dividing by 8 gives eighths, entries that are not whole numbers.
            return double(r() % 100000) / 8;
        })) << QStringLiteral("StandardUS");
    }
    void agreesWithTwoPasses()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QString, units);
        ViewerData data;
        Load(data, recording);
        const ViewerDose dose = ViewerDose::Of(data, units);
        // Each scale is set up in turn, and the series and records per entry are re-read for it,
        // because both change with the scale.
        for (const Scale scale : {Scale::HalfX, Scale::X1, Scale::X60, Scale::X3600}) {
            const ViewerData::ScaleSetup setup = data.SetUpScale(scale);
            const QList<double> series = Series(data);
            const int perEntry = RecordsPerEntry(ViewerData::RowOf(scale).series);
            const std::optional<SeriesStatistics> whole = RecordingStatistics(data, dose);
            QVERIFY(whole);
            QString wrong = Differences(*whole, Plainly(series, perEntry, dose));
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 whole: %2").arg(setup.categoryTitle, wrong)));
            // The first page, an early inner page, the middle and the last page, where a page may
            // run short.
            for (const std::int32_t position : {0, 7, setup.sliderMaximum / 2, setup.sliderMaximum}) {
                (void)data.SetPosition(position);
                const ViewerData::Page page = *data.PageAt(data.Position());
                const std::optional<SeriesStatistics> shown = PageStatistics(data, dose);
                QVERIFY(shown);
                // The page's first entry and row count select the same entries out of the series
                // for the two-pass figures.
                wrong = Differences(*shown, Plainly(series.mid(page.first, qsizetype(page.rows.size())), perEntry, dose));
                QVERIFY2(wrong.isEmpty(),
                         qPrintable(QStringLiteral("%1 page %2: %3").arg(setup.categoryTitle, page.span, wrong)));
            }
        }
    }

    // The live monitor's rule on whole values; an average takes the linear
    // rule up to 289 and the integer rule at its nearest whole number above.
    void doseOfAnEntry_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("dose"); // kNone: no answer
        QTest::addColumn<QString>("unit");
        const QString us = QStringLiteral("StandardUS");
        const QString si = QStringLiteral("SI");
        QTest::newRow("second, 100") << 1 << us << 100.0 << 5.2 << "mR/hr";
        // 289·0.052 = 15.028, the last value on the linear rule.
        QTest::newRow("second, 289") << 1 << us << 289.0 << 15.028 << "mR/hr";
        // Just past the switch the integer rule gives 15.0, less than at 289, so the dose does not
        // rise monotonically there.
        QTest::newRow("second, 290") << 1 << us << 290.0 << 15.0 << "mR/hr";
        QTest::newRow("second, 1000, SI") << 1 << si << 1000.0 << 0.56 << "mSv/hr";
        QTest::newRow("second, average 20.5") << 1 << us << 20.5 << 20.5 * 0.052 << "mR/hr";
        // 289.4 rounds to 289 and takes 289·0.052, not 289.4·0.052 ≈ 15.049. 289.6 rounds to 290
        // and takes the integer rule's 15.0.
        QTest::newRow("second, average 289.4") << 1 << us << 289.4 << 15.028 << "mR/hr";
        QTest::newRow("second, average 289.6") << 1 << us << 289.6 << 15.0 << "mR/hr";
        // For a minute period, 120 counts per minute is 2 per second, given in micro-units.
        QTest::newRow("minute, 120") << 60 << us << 120.0 << 104.0 << "uR/hr";
        QTest::newRow("minute, 120, SI") << 60 << si << 120.0 << 1.04 << "uSv/hr";
        QTest::newRow("day, 86400") << 86400 << us << 86400.0 << 440.0 << "uR/hr";
        // An empty unit system gives sievert.
        QTest::newRow("no unit system: sievert") << 1 << QString() << 100.0 << 0.052 << "mSv/hr";
        // NaN and values too large for a 64-bit count give no dose at all.
        QTest::newRow("not a number") << 1 << us << std::nan("") << kNone << "mR/hr";
        QTest::newRow("beyond 64 bits") << 1 << us << 1e300 << kNone << "mR/hr";
    }
    void doseOfAnEntry()
    {
        QFETCH(int, period);
        QFETCH(QString, units);
        QFETCH(double, value);
        QFETCH(double, dose);
        QFETCH(QString, unit);
        // Built from the period and unit system directly, with no recording loaded.
        const ViewerDose rule(period, units);
        QCOMPARE(rule.Unit(), unit);
        const std::optional<double> got = rule.Of(value);
        // A dose of kNone stands for an expected empty result.
        QCOMPARE(got.has_value(), dose != kNone);
        if (got)
            QVERIFY2(Close(*got, dose), qPrintable(Describe(got)));
        // Whole values are the monitor's own numbers, bit for bit.
        if (got && value == std::floor(value))
            QCOMPARE(*got, *DoseOfPoint(std::int64_t(value), period, units));
    }

    // The figures in words.
    void inWords_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("text");
        const QString us = QStringLiteral("StandardUS");
        QTest::newRow("page of 60 around 20")
            << RecordingText(1, Values(60, [](int i) { return i <= 36 ? 20.0 : 21.0; })) << int(Scale::X1) << false
            << us
            << "60 points, mean 20.4 ± 0.6 counts per second (±2.9 %), standard deviation 0.49, minimum 20, "
               "maximum 21, 1224 counts, mean dose rate 1.061 mR/hr";
        // With no standard deviation, that part of the sentence is left out.
        QTest::newRow("one point") << RecordingText(1, {37}) << int(Scale::X1) << false << us
                                   << "1 point, mean 37 ± 6 counts per second (±16 %), minimum 37, maximum 37, "
                                      "37 counts, mean dose rate 1.924 mR/hr";
        // With zero counts there is no uncertainty, so "(no counts)" stands where the ± and
        // percent would be.
        QTest::newRow("page of zeros") << RecordingText(1, Values(60, [](int) { return 0.0; })) << int(Scale::X1)
                                       << false << us
                                       << "60 points, mean 0 counts per second (no counts), standard deviation 0, "
                                          "minimum 0, maximum 0, 0 counts, mean dose rate 0 mR/hr";
        // sqrt(7864200)/120 ≈ 23.4 is shown as 23, and 100/2804.3 ≈ 0.0357 % as 0.036 %.
        QTest::newRow("maximum values") << RecordingText(1, Values(120, [](int) { return 65535.0; }))
                                        << int(Scale::X1) << true << us
                                        << "120 points, mean 65535 ± 23 counts per second (±0.036 %), standard "
                                           "deviation 0, minimum 65535, maximum 65535, 7864200 counts, mean dose "
                                           "rate 22673 mR/hr";
        // sqrt(240)/2 ≈ 7.75 is shown as 8, and 100/sqrt(240) ≈ 6.45 % as 6.5 %.
        QTest::newRow("Minute recording in SI")
            << RecordingText(2, {120, 120}) << int(Scale::X1) << true << QStringLiteral("SI")
            << "2 points, mean 120 ± 8 counts per minute (±6.5 %), standard deviation 0, minimum 120, maximum 120, "
               "240 counts, mean dose rate 1.04 uSv/hr";
        // sqrt(86400) ≈ 293.9 is shown as 294, and the period name makes the unit counts per day.
        QTest::newRow("Day recording") << RecordingText(4, {86400}) << int(Scale::X1) << true << us
                                       << "1 point, mean 86400 ± 294 counts per day (±0.34 %), minimum 86400, "
                                          "maximum 86400, 86400 counts, mean dose rate 440 uR/hr";
        // A recording of 100 records has no hour entry, so the figures exist but hold no points.
        QTest::newRow("empty page") << RecordingText(1, Numbered(100)) << int(Scale::X3600) << false << us
                                    << "no points";
        // A header-only recording gives no figures at all, which reads differently from an empty
        // page.
        QTest::newRow("no records") << QByteArray("1\r\n") << int(Scale::X1) << false << us << "no records";
    }
    void inWords()
    {
        QFETCH(QByteArray, recording);
        QFETCH(int, scale);
        QFETCH(bool, whole);
        QFETCH(QString, units);
        QFETCH(QString, text);
        ViewerData data;
        // Uses its own file name in the shared directory, so it never overwrites the recording
        // that Load writes.
        const QString path = m_dir.filePath(QStringLiteral("words.Rdx"));
        QVERIFY(WriteText(path, recording));
        data.SetDataFile(path);
        QVERIFY(data.LoadDataFile().read);
        (void)data.SetUpScale(Scale(scale));
        const ViewerDose dose = ViewerDose::Of(data, units);
        const auto figures = whole ? RecordingStatistics(data, dose) : PageStatistics(data, dose);
        // The period name comes from the loaded recording, and gives the "per second", "per
        // minute" or "per day" in the text.
        QCOMPARE(StatisticsText(figures, dose, PeriodName(data)), text);
    }
};

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(TestViewerStatistics)
#include "tst_viewerstatistics.moc"
