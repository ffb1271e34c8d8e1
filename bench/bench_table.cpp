// The plot file and viewer figures in one table, each beside its goal.
//
//   bench_table [directory] [--repeat N] [--keep]
//
// Writes a year of Second records (31,536,000) into the directory (a
// temporary one by default), then N times in turn (5 by default) runs each
// step in a process of its own:
//   wc -l                 the file's lines counted, the scan limit
//   reference             getline and strtod into a vector of doubles
//   ReadPlotFile          the program's reader
//   viewer, first page    the viewer made on the file as the working
//                         recording, to its first page painted
// and prints the median of each step's own time (wc -l: its whole process),
// its ratio to the reference and to ReadPlotFile, the growth of the peak
// resident memory during the step and the peak of the whole process, per
// record. Last comes a check that the viewer's records, minute and hour
// series are the doubles of the double path, and the live chart's tick per
// chart type when bench_charttick is built beside this program. The file is
// deleted afterwards unless --keep is given. The exit status is 1 when a
// step fails or a check does not hold; a figure beside its goal is only
// reported.

#include "BenchSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using halvik::bench::Median;
using halvik::bench::Process;
using halvik::bench::RunProcess;

// The directory this program runs from: the others are built beside it.
std::string OwnDirectory()
{
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return ".";
    std::string own(path.data(), std::size_t(length));
    return own.substr(0, own.rfind('/'));
}

struct Step {
    Step(const char* stepName, std::vector<std::string> stepCommand, bool outside = false)
        : name(stepName)
        , command(std::move(stepCommand))
        , timedFromOutside(outside)
    {
    }
    const char* name;
    std::vector<std::string> command;
    bool timedFromOutside = false; // wc -l reports nothing of its own
    std::vector<double> seconds;
    long growthKiB = 0;   // the largest of the runs
    long processKiB = 0;  // the largest of the runs
    std::optional<double> sum;
    std::int64_t records = -1;
    bool failed = false;
};

double PerRecord(long kib, double records)
{
    return double(kib) * 1024.0 / records;
}

constexpr double kNone = std::numeric_limits<double>::quiet_NaN(); // no figure, no goal

// "  0.123", or "      -" for no figure.
std::string Figure(double value, const char* format = "%7.3f")
{
    if (std::isnan(value))
        return "      -";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "<= 0.30 met " or "<= 0.30 MISS"; blank without a goal.
std::string Goal(double value, double most)
{
    if (std::isnan(most))
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "<= %4.2f %s", most, value <= most ? "met" : "MISS");
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string directory;
    int repeat = 5;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--keep")
            keep = true;
        else
            directory = arg;
    }
    std::optional<QTemporaryDir> temporary;
    if (directory.empty()) {
        temporary.emplace();
        if (!temporary->isValid()) {
            std::fprintf(stderr, "cannot create a temporary directory\n");
            return 1;
        }
        directory = temporary->path().toStdString();
    }

    const std::string path = directory + "/year.Rdx";
    std::optional<double> written;
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        written = halvik::bench::WriteRecording(path, halvik::bench::kYear, unsigned(halvik::bench::kYear));
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string warmUp = halvik::bench::WarmUpFile(path);
    const std::string bin = OwnDirectory();
    std::printf("year of Second records: %lld records, %.1f MB, %d runs each, medians\n",
                static_cast<long long>(halvik::bench::kYear),
                double(QFileInfo(QString::fromStdString(path)).size()) / 1e6, repeat);
    std::fflush(stdout);

    Step steps[] = {
        {"wc -l", {"wc", "-l", path}, true},
        {"reference (getline, strtod)", {bin + "/bench_readplotfile", "--reference", path}},
        {"ReadPlotFile", {bin + "/bench_readplotfile", "--read", path}},
        {"viewer, first page", {bin + "/bench_viewerload", "--viewer", path}},
    };
    for (int r = 0; r < repeat; ++r) {
        for (Step& step : steps) {
            const Process process = RunProcess(step.command);
            if (!process.exited || (!step.timedFromOutside && (!process.run || !process.run->ok))) {
                step.failed = true;
                continue;
            }
            step.processKiB = std::max(step.processKiB, process.maxResidentKiB);
            if (step.timedFromOutside) {
                step.seconds.push_back(process.wallSeconds);
                step.records = std::atoll(process.output.c_str()) - 1; // the header line is no record
                continue;
            }
            step.seconds.push_back(process.run->seconds);
            step.growthKiB = std::max(step.growthKiB, process.run->peakGrowthKiB);
            step.records = process.run->records;
            if (process.run->sum != 0)
                step.sum = process.run->sum;
        }
    }
    const Process check = RunProcess({bin + "/bench_viewerload", "--check", path});

    Step& reference = steps[1];
    Step& read = steps[2];
    Step& viewer = steps[3];
    const double referenceSeconds = Median(reference.seconds);
    const double readSeconds = Median(read.seconds);
    const auto records = double(halvik::bench::kYear);

    std::printf("\n%-28s %7s %7s %-13s %7s %-13s %7s %-13s %7s %-13s %s\n", "step", "median", "x ref", "goal",
                "x read", "goal", "grows", "goal", "process", "goal", "check");
    std::printf("%-28s %7s %7s %-13s %7s %-13s %7s %-13s %7s %-13s %s\n", "", "s", "", "", "", "", "B/rec", "",
                "B/rec", "", "");
    bool allOk = true;
    for (Step& step : steps) {
        const bool counted = step.records == halvik::bench::kYear;
        std::string verdict = step.failed ? "FAILED" : counted ? "" : "WRONG COUNT";
        if (&step == &reference || &step == &read) {
            const bool agrees = step.sum && (written ? *step.sum == *written : *step.sum == reference.sum.value_or(-1));
            verdict += verdict.empty() ? "" : ", ";
            verdict += agrees ? "sum agrees" : "SUM DIFFERS";
            allOk = allOk && agrees;
        }
        if (&step == &viewer) {
            const bool same = check.exited && check.run && check.run->ok;
            verdict += verdict.empty() ? "" : ", ";
            verdict += same ? "records and series = double path"
                            : "SERIES DIFFER (" + (check.run ? check.run->note : std::string("no report")) + ")";
            allOk = allOk && same;
        }
        allOk = allOk && !step.failed && counted;

        const double median = step.seconds.empty() ? kNone : Median(step.seconds);
        const double toReference = referenceSeconds > 0 ? median / referenceSeconds : kNone;
        const double toRead = readSeconds > 0 ? median / readSeconds : kNone;
        const double grows = step.timedFromOutside ? kNone : PerRecord(step.growthKiB, records);
        const double process = PerRecord(step.processKiB, records);
        const bool isRead = &step == &read;
        const bool isViewer = &step == &viewer;
        std::printf("%-28s %7s %7s %-13s %7s %-13s %7s %-13s %7s %-13s %s\n", step.name, Figure(median).c_str(),
                    Figure(toReference, "%7.2f").c_str(), Goal(toReference, isRead ? 0.30 : kNone).c_str(),
                    Figure(toRead, "%7.2f").c_str(), Goal(toRead, isViewer ? 1.15 : kNone).c_str(),
                    Figure(grows, "%7.2f").c_str(), Goal(grows, isViewer ? 2.5 : kNone).c_str(),
                    Figure(process, "%7.2f").c_str(), Goal(process, isViewer ? 3.5 : kNone).c_str(),
                    verdict.c_str());
    }
    std::printf("(x ref, x read: median time over the reference's, over ReadPlotFile's; grows: the peak resident\n"
                " memory's growth during the step; process: the whole process's peak resident memory)\n");

    // The live chart's tick, per chart type, as bench_charttick measures it.
    const std::string chartTick = bin + "/bench_charttick";
    if (access(chartTick.c_str(), X_OK) == 0) {
        const Process ticks = RunProcess({chartTick});
        std::istringstream lines(ticks.output);
        std::string line;
        bool header = true;
        std::printf("\n%-28s %7s %7s %7s\n", "live chart tick", "median", "p90", "");
        std::printf("%-28s %7s %7s\n", "", "ms", "ms");
        while (std::getline(lines, line)) {
            char type[16];
            int count = 0;
            double median = 0;
            double mean = 0;
            double p90 = 0;
            if (header) { // the column titles
                header = false;
                continue;
            }
            if (std::sscanf(line.c_str(), "%15s %d %lf %lf %lf", type, &count, &median, &mean, &p90) == 5)
                std::printf("%-28s %7.3f %7.3f\n", ("tick, " + std::string(type)).c_str(), median, p90);
        }
        if (!ticks.exited)
            std::printf("(bench_charttick did not finish)\n");
    }

    if (!keep) {
        QFile::remove(QString::fromStdString(path));
        QFile::remove(QString::fromStdString(warmUp));
    }
    return allOk ? 0 : 1;
}
