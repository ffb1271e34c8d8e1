#pragma once

// What the benchmarks share: their command line, the directory for the big
// files, the recording they read, and a ReadPlotFile measured in a child
// process so that the peak memory is the measured step's own.

#include "common/NumberText.h"
#include "plotfile/PlotFile.h"
#include "plotfile/PlotNumberText.h"

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace halvik::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// [directory] [--repeat N] [--keep]; anything else is taken as the directory.
struct Options {
    std::string directory;
    int repeat = 1;
    bool keep = false;
};

inline Options ParseOptions(int argc, char** argv, int defaultRepeat)
{
    Options options;
    options.repeat = defaultRepeat;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc)
            options.repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--keep")
            options.keep = true;
        else
            options.directory = arg;
    }
    return options;
}

// Without a directory on the command line the files go into `temporary`,
// made here, and vanish with it. False, said on stderr, when it cannot be made.
[[nodiscard]] inline bool EnsureDirectory(Options& options, std::optional<QTemporaryDir>& temporary)
{
    if (!options.directory.empty())
        return true;
    temporary.emplace();
    if (!temporary->isValid()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return false;
    }
    options.directory = temporary->path().toStdString();
    return true;
}

inline double MegabytesOf(const std::string& path)
{
    return double(QFileInfo(QString::fromStdString(path)).size()) / 1e6;
}

// A recording of the Second mode: counts around 25 a second, each with the
// dose text the main window would show (0.052 per count, 3 decimals). The
// seed decides the counts, so equal arguments write equal files. Returns the
// sum of the counts.
inline std::optional<double> WriteRecording(const std::string& path, std::int64_t records, unsigned seed)
{
    if (halvik::WritePlotHeader(QString::fromStdString(path), 1).Failed())
        return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return std::nullopt;
    std::vector<char> buffer(std::size_t(1) << 22);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());

    std::mt19937_64 random(seed);
    std::poisson_distribution<int> counts(25.0);
    std::map<int, std::string> recordText; // one text per count, from the writer's number text
    double sum = 0;
    for (std::int64_t i = 0; i < records; ++i) {
        const int count = counts(random);
        auto it = recordText.find(count);
        if (it == recordText.end()) {
            const double dose = halvik::RoundHalfEven(count * 0.052, 3);
            it = recordText
                     .emplace(count, halvik::PlotNumberText(count) + ',' + halvik::PlotNumberText(dose)
                                         + "\r\n")
                     .first;
        }
        std::fwrite(it->second.data(), 1, it->second.size(), file);
        sum += count;
    }
    if (std::fclose(file) != 0)
        return std::nullopt;
    return sum;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
inline long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

// Resets the high-water mark to the current resident set; returns that.
inline long ResetPeakKiB()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKiB("VmRSS");
}

// One measured step. It crosses a pipe from a forked child as raw bytes, so
// it holds nothing but plain values.
struct Run {
    double seconds = 0;
    long peakGrowthKiB = 0;
    std::int64_t records = 0;
    double sum = 0; // of the values read, where the step reads any
    bool ok = false;
};
static_assert(std::is_trivially_copyable_v<Run>);

enum class SumValues { No, Yes };

// One ReadPlotFile, with the growth of the peak resident memory from just
// before it. A first read of a small file faults in the code the read runs,
// which the process shares with every other process and which is no memory
// of the read. The sum comes after the measurement but still costs a pass over
// the values, which a process timed from outside would count.
inline Run ReadOnce(const std::string& path, const std::string& warmUpPath, SumValues sumValues)
{
    Run run;
    [[maybe_unused]] const auto warmUp = halvik::ReadPlotFile(QString::fromStdString(warmUpPath));
    const long before = ResetPeakKiB();
    const auto start = Clock::now();
    const auto data = halvik::ReadPlotFile(QString::fromStdString(path));
    run.seconds = SecondsSince(start);
    run.peakGrowthKiB = StatusKiB("VmHWM") - before;
    if (data) {
        run.ok = true;
        run.records = data->recordCount;
        if (sumValues == SumValues::Yes)
            for (const double v : data->values)
                run.sum += v;
    }
    return run;
}

// body() in a forked child, whose peak memory starts from this process's and
// is the child's own to reset. A child that fails to report gives ok false.
template <typename F>
Run InChild(F&& body)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const Run run = body();
        [[maybe_unused]] const auto written = write(pipeEnds[1], &run, sizeof run);
        _exit(0);
    }
    close(pipeEnds[1]);
    Run run;
    if (child < 0 || read(pipeEnds[0], &run, sizeof run) != sizeof run)
        run.ok = false;
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return run;
}

} // namespace halvik::bench
