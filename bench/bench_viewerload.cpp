// The viewer's load against ReadPlotFile alone, on a year of seconds.
//
//   bench_viewerload [directory] [--repeat N] [--keep]
//       writes the year recording into the directory (a temporary one by
//       default), then in turn, N times each in forked children:
//         read:   ReadPlotFile alone;
//         viewer: from opening the viewer on the file as the working
//                 recording to the first page painted;
//       and reports the medians, their ratio and the viewer's peak memory
//       per record. The file is deleted afterwards unless --keep is given.
//   bench_viewerload --write FILE [records]   only writes a recording
//   bench_viewerload --read FILE              one read, in this process
//   bench_viewerload --viewer FILE            one viewer opening, in this process
//
// The single runs exist to time whole processes from outside (with
// /usr/bin/time -v, say). Peak memory is the growth of the resident set's
// high-water mark from just before the measured step, after a warm-up on a
// small file has loaded the code, the fonts and the window's first paint.
// The viewer draws on the platform Qt picks; offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "BenchSupport.h"

#include "platform/Platform.h"
#include "viewer/Reader.h"
#include "viewer/ViewerData.h"
#include "widgets/PlotFileDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using halvik::bench::Clock;
using halvik::bench::InChild;
using halvik::bench::ReadOnce;
using halvik::bench::ResetPeakKiB;
using halvik::bench::Run;
using halvik::bench::SecondsSince;
using halvik::bench::StatusKiB;
using halvik::bench::SumValues;
using halvik::bench::WriteRecording;

constexpr std::int64_t kYear = 31'536'000;

// The viewer needs a machine; it asks it for nothing while it loads and
// draws.
class BenchPlatform : public halvik::Platform {
public:
    QString ProgramDirectory() const override { return QStringLiteral("."); }
    std::unique_ptr<halvik::SerialPort> CreateSerialPort() override { return nullptr; }
    std::unique_ptr<halvik::SoundPlayer> CreateSoundPlayer() override { return nullptr; }
    halvik::MessageAnswer ShowMessage(QWidget*, const QString&, const QString&, halvik::MessageButtons,
                                      halvik::MessageIcon) override
    {
        return halvik::MessageAnswer::Ok;
    }
    std::optional<QString> GetSaveFileName(QWidget*, const halvik::SaveFileRequest&) override { return {}; }
    std::optional<QString> GetOpenFileName(QWidget*, const halvik::OpenFileRequest&) override { return {}; }
    std::optional<std::int32_t> ChooseColor(QWidget*, std::int32_t) override { return {}; }
    void SetClipboardImage(const QImage& image) override { m_clipboard = image; }
    QImage ClipboardImage() const override { return m_clipboard; }
    std::unique_ptr<QPrinter> ChoosePrinter(QWidget*) override { return nullptr; }

private:
    QImage m_clipboard;
};

// Opens the viewer on `path` as the main window would, and waits for the
// chart's first paint.
double OpenViewer(halvik::Platform& platform, halvik::ViewerData& data, halvik::PlotFileDialog& dialog,
                  const QString& path, QPointer<halvik::Reader>& viewer)
{
    QEventLoop loop;
    std::optional<double> painted;
    const auto start = Clock::now();
    viewer = new halvik::Reader(platform, data, dialog, path);
    QObject::connect(viewer->Chart, &halvik::Chart::PaintFinished, &loop, [&] {
        if (!painted) {
            painted = SecondsSince(start);
            loop.quit();
        }
    });
    viewer->show();
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    return painted.value_or(-1);
}

Run ViewerOnce(int argc, char** argv, const std::string& path, const std::string& warmUpPath)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchPlatform platform;
    halvik::ViewerData data; // one per program, as the main window keeps it
    halvik::PlotFileDialog dialog;
    Run run;
    {
        QPointer<halvik::Reader> warmUp;
        OpenViewer(platform, data, dialog, QString::fromStdString(warmUpPath), warmUp);
        delete warmUp.data();
    }
    const long before = ResetPeakKiB();
    QPointer<halvik::Reader> viewer;
    run.seconds = OpenViewer(platform, data, dialog, QString::fromStdString(path), viewer);
    run.peakGrowthKiB = StatusKiB("VmHWM") - before;
    run.records = data.NumPoints();
    run.ok = run.seconds >= 0;
    delete viewer.data();
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintRun(const char* what, const Run& run)
{
    std::printf("%s: %.3f s, peak growth %.1f MiB, %lld records, %.2f bytes/record%s\n", what, run.seconds,
                run.peakGrowthKiB / 1024.0, static_cast<long long>(run.records),
                run.records ? run.peakGrowthKiB * 1024.0 / double(run.records) : 0.0, run.ok ? "" : " FAILED");
}

std::string WarmUpFile(const std::string& directory)
{
    const std::string path = directory + "/warm-up.Rdx";
    if (!QFileInfo::exists(QString::fromStdString(path)) && !WriteRecording(path, 5000, 1).has_value())
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return path;
}

std::string DirectoryOf(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
        const std::int64_t records = argc >= 4 ? std::atoll(argv[3]) : kYear;
        return WriteRecording(argv[2], records, unsigned(records)).has_value() ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--read") == 0) {
        const Run run = ReadOnce(argv[2], WarmUpFile(DirectoryOf(argv[2])), SumValues::No);
        PrintRun("read", run);
        return run.ok ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--viewer") == 0) {
        const std::string warmUp = WarmUpFile(DirectoryOf(argv[2]));
        const Run run = ViewerOnce(argc, argv, argv[2], warmUp);
        PrintRun("viewer", run);
        return run.ok ? 0 : 1;
    }

    halvik::bench::Options options = halvik::bench::ParseOptions(argc, argv, 5);
    std::optional<QTemporaryDir> temporary;
    if (!halvik::bench::EnsureDirectory(options, temporary))
        return 1;
    const std::string& directory = options.directory;
    const std::string path = directory + "/year.Rdx";
    if (!QFileInfo::exists(QString::fromStdString(path))
        && !WriteRecording(path, kYear, unsigned(kYear)).has_value()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const std::string warmUp = WarmUpFile(directory);
    std::printf("year file: %lld records, %.1f MB\n", static_cast<long long>(kYear),
                halvik::bench::MegabytesOf(path));

    std::vector<double> readSeconds, viewerSeconds, ratios;
    long readPeak = 0, viewerPeak = 0;
    bool ok = true;
    for (int r = 0; r < options.repeat; ++r) {
        const Run read = InChild([&] { return ReadOnce(path, warmUp, SumValues::No); });
        const Run viewer = InChild([&] { return ViewerOnce(argc, argv, path, warmUp); });
        ok = ok && read.ok && viewer.ok && read.records == kYear && viewer.records == kYear;
        readSeconds.push_back(read.seconds);
        viewerSeconds.push_back(viewer.seconds);
        ratios.push_back(viewer.seconds / read.seconds);
        readPeak = std::max(readPeak, read.peakGrowthKiB);
        viewerPeak = std::max(viewerPeak, viewer.peakGrowthKiB);
        std::printf("run %d: read %.3f s, viewer %.3f s, ratio %.3f; peak growth read %.1f MiB, viewer %.1f MiB\n",
                    r + 1, read.seconds, viewer.seconds, viewer.seconds / read.seconds,
                    read.peakGrowthKiB / 1024.0, viewer.peakGrowthKiB / 1024.0);
        std::fflush(stdout);
    }
    std::printf("median: read %.3f s, viewer to first page %.3f s, ratio %.3f (median of pairs %.3f)\n",
                Median(readSeconds), Median(viewerSeconds), Median(viewerSeconds) / Median(readSeconds),
                Median(ratios));
    std::printf("largest peak growth: read %.2f bytes/record, viewer %.2f bytes/record%s\n",
                readPeak * 1024.0 / double(kYear), viewerPeak * 1024.0 / double(kYear), ok ? "" : "  (a run FAILED)");
    if (!options.keep) {
        QFile::remove(QString::fromStdString(path));
        QFile::remove(QString::fromStdString(warmUp));
    }
    return ok ? 0 : 1;
}
