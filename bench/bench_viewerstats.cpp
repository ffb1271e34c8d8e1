// The viewer's whole-recording figures and its CSV export on a year of
// Second records, run by hand:
//
//   bench_viewerstats [FILE [CSV]]
//
// FILE is written first when it does not exist (a year of seconds); CSV
// (default FILE.csv) is written and removed. Prints the time of the figures
// at each scale (five runs, the median) and of one export.

#include "BenchSupport.h"

#include "viewer/CsvExport.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerStatistics.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using halvik::bench::Clock;
using halvik::bench::Median;
using halvik::bench::SecondsSince;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const std::string file = argc >= 2 ? argv[1] : "year.Rdx";
    const std::string csv = argc >= 3 ? argv[2] : file + ".csv";
    if (!QFile::exists(QString::fromStdString(file))
        && !halvik::bench::WriteRecording(file, halvik::bench::kYear, unsigned(halvik::bench::kYear))) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    halvik::ViewerData data;
    data.SetDataFile(QString::fromStdString(file));
    if (!data.LoadDataFile().read) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    std::printf("%d records\n", data.NumPoints());
    const halvik::ViewerDose dose = halvik::ViewerDose::Of(data, QStringLiteral("StandardUS"));
    for (const auto scale : {halvik::ViewerData::Scale::X1, halvik::ViewerData::Scale::X60,
                             halvik::ViewerData::Scale::X3600}) {
        const auto setup = data.SetUpScale(scale);
        std::vector<double> seconds;
        std::optional<halvik::SeriesStatistics> figures;
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            figures = halvik::RecordingStatistics(data, dose);
            seconds.push_back(SecondsSince(start));
        }
        std::printf("figures at %-18s %8.4f s  (%s)\n", qPrintable(setup.categoryTitle), Median(seconds),
                    qPrintable(halvik::StatisticsText(figures, dose, halvik::PeriodName(data))));
    }
    (void)data.SetUpScale(halvik::ViewerData::Scale::X1);
    const auto start = Clock::now();
    const halvik::CsvExportResult exported = halvik::ExportCsv(data, dose, QString::fromStdString(csv));
    const double took = SecondsSince(start);
    const qint64 bytes = QFile(QString::fromStdString(csv)).size();
    std::printf("CSV export at 1X        %8.4f s  (%lld bytes, %s)\n", took, static_cast<long long>(bytes),
                exported.outcome.Succeeded() ? "written" : qPrintable(exported.outcome.Reason()));
    QFile::remove(QString::fromStdString(csv));
    return exported.outcome.Succeeded() ? 0 : 1;
}
