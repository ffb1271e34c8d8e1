// The viewer's load, in this process, for the table that bench_table prints
// (bench/run):
//
//   bench_viewerload --viewer FILE          one viewer opening: from making
//       the window on FILE as the working recording to the first page
//       painted once its load is shown, after a warm-up opening on a small
//       recording beside FILE (the code, the fonts, the first paint); prints
//       its time, the growth of the peak resident memory and the records
//       loaded
//   bench_viewerload --check FILE           the records, minute and hour
//       series the viewer holds against the same series built from every
//       value as a double (the reference reader's), added one after the
//       other: prints "series=double-path" when every double is the same
//   bench_viewerload --write FILE [records] writes a recording (a year of
//       seconds by default)
//
// The viewer draws on the platform Qt picks; offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "BenchSupport.h"

#include "common/NumberText.h"
#include "platform/Platform.h"
#include "viewer/Reader.h"
#include "viewer/ViewerData.h"
#include "widgets/PlotFileDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using halvik::bench::Clock;
using halvik::bench::ResetPeakKiB;
using halvik::bench::Run;
using halvik::bench::SecondsSince;
using halvik::bench::StatusKiB;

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

// Opens the viewer on `path` as the main window would (shown, then asked
// for the load), and waits for the chart's first paint after the load is
// shown.
double OpenViewer(halvik::Platform& platform, halvik::ViewerData& data, halvik::PlotFileDialog& dialog,
                  const QString& path, QPointer<halvik::Reader>& viewer)
{
    QEventLoop loop;
    bool loaded = false;
    std::optional<double> painted;
    const auto start = Clock::now();
    viewer = new halvik::Reader(platform, data, dialog);
    auto* chart = viewer->findChild<halvik::Chart*>(QStringLiteral("Chart"));
    if (chart == nullptr)
        qFatal("bench_viewerload: the viewer has no chart");
    // The page shown is painted next (a recording that changed nothing on
    // the chart is painted all the same).
    QObject::connect(viewer, &halvik::Reader::Loaded, &loop, [&] {
        loaded = true;
        chart->update();
    });
    QObject::connect(chart, &halvik::Chart::PaintFinished, &loop, [&] {
        if (loaded && !painted) {
            painted = SecondsSince(start);
            loop.quit();
        }
    });
    viewer->show();
    data.SetDataFile(path);
    viewer->Load_Data();
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    return painted.value_or(-1);
}

Run ViewerOnce(int argc, char** argv, const std::string& path)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchPlatform platform;
    halvik::ViewerData data; // one per program, as the application keeps it
    halvik::PlotFileDialog dialog;
    Run run;
    {
        QPointer<halvik::Reader> warmUp;
        OpenViewer(platform, data, dialog, QString::fromStdString(halvik::bench::WarmUpFile(path)), warmUp);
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

// The averages with every value a double, one added after the other.
std::vector<double> DoubleAverages(const std::vector<double>& inputs, std::size_t entries)
{
    std::vector<double> result(entries);
    for (std::size_t k = 0; k < entries; ++k) {
        double sum = 0;
        for (std::size_t i = 60 * k; i < std::min(60 * k + 60, inputs.size()); ++i)
            sum += inputs[i];
        result[k] = halvik::RoundHalfEven(sum / 60, 3);
    }
    return result;
}

bool Same(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

Run CheckOnce(const std::string& path)
{
    Run run;
    run.note = "no-file";
    std::optional<halvik::bench::ReferenceData> reference = halvik::bench::ReferenceRead(path);
    if (!reference || reference->values.empty())
        return run;
    const std::vector<double>& values = reference->values;
    const std::vector<double> minutes = DoubleAverages(values, std::max<std::size_t>(values.size() / 60, 1));
    const std::vector<double> hours = DoubleAverages(minutes, minutes.size() / 60);

    halvik::ViewerData data;
    data.SetDataFile(QString::fromStdString(path));
    if (!data.LoadDataFile().read)
        return run;
    run.records = data.NumPoints();
    const auto differs = [&](const char* what, std::size_t at) {
        run.note = std::string("DIFFERENT:") + what + "@" + std::to_string(at);
        return run;
    };
    if (data.RecordPoints().size() != values.size())
        return differs("records", data.RecordPoints().size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!Same(data.RecordPoints()[i], values[i]))
            return differs("record", i);
    if (data.MinutePoints().size() != minutes.size())
        return differs("minutes", data.MinutePoints().size());
    for (std::size_t k = 0; k < minutes.size(); ++k)
        if (!Same(data.MinutePoints()[k], minutes[k]))
            return differs("minute", k);
    if (data.HourPoints().size() != hours.size())
        return differs("hours", data.HourPoints().size());
    for (std::size_t l = 0; l < hours.size(); ++l)
        if (!Same(data.HourPoints()[l], hours[l]))
            return differs("hour", l);
    run.ok = true;
    run.note = "series=double-path";
    for (const double v : values)
        run.sum += v;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
        const std::int64_t records = argc >= 4 ? std::atoll(argv[3]) : halvik::bench::kYear;
        return halvik::bench::WriteRecording(argv[2], records, unsigned(records)).has_value() ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--viewer") == 0) {
        const Run run = ViewerOnce(argc, argv, argv[2]);
        halvik::bench::Report(run);
        return run.ok ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--check") == 0) {
        const Run run = CheckOnce(argv[2]);
        halvik::bench::Report(run);
        return run.ok ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s --viewer FILE | --check FILE | --write FILE [records]\n", argv[0]);
    return 2;
}
