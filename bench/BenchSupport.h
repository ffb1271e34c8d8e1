#pragma once

// What the plot file and viewer benchmarks share: the recording they read,
// a plain reference reader, one measured step in a process of its own, and
// the line that step reports to the table (bench_table) that ran it.

#include "common/NumberText.h"
#include "plotfile/PlotFile.h"
#include "plotfile/PlotNumberText.h"

#include <QFileInfo>
#include <QString>

#include <sys/resource.h>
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
#include <vector>

namespace halvik::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr std::int64_t kYear = 31'536'000;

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

// The small recording a measured step reads first, beside `path`: it loads
// the code the step runs (and, for the viewer, the fonts and the first
// paint), which is no part of the step. Written when it is missing.
inline std::string WarmUpFile(const std::string& path)
{
    const std::string warmUp = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/warm-up.Rdx";
    if (!QFileInfo::exists(QString::fromStdString(warmUp)) && !WriteRecording(warmUp, 5000, 1))
        std::fprintf(stderr, "cannot write %s\n", warmUp.c_str());
    return warmUp;
}

// The reader anyone would write first: a line at a time with getline, its
// value with strtod, into a growing vector of doubles. It knows nothing of
// quotes, blank lines or records split over lines, so it is a yardstick for
// well-formed files only.
struct ReferenceData {
    double header = 0;
    std::vector<double> values;
};

inline std::optional<ReferenceData> ReferenceRead(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    ReferenceData data;
    std::string line;
    if (std::getline(file, line))
        data.header = std::strtod(line.c_str(), nullptr);
    while (std::getline(file, line))
        data.values.push_back(std::strtod(line.c_str(), nullptr));
    return data;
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

// One measured step, as a process reports it: the step's own time, the
// growth of the peak resident memory from just before it, the records it
// read and their sum (where it reads values), and a word on its result.
struct Run {
    double seconds = 0;
    long peakGrowthKiB = 0;
    std::int64_t records = 0;
    double sum = 0;
    bool ok = false;
    std::string note;
};

// The one line a measured process prints for the table.
inline void Report(const Run& run)
{
    std::printf("seconds=%.6f growth=%ld records=%lld sum=%.17g ok=%d note=%s\n", run.seconds, run.peakGrowthKiB,
                static_cast<long long>(run.records), run.sum, run.ok ? 1 : 0, run.note.c_str());
    std::fflush(stdout);
}

inline std::optional<Run> ParseReport(const std::string& output)
{
    const std::size_t at = output.rfind("seconds=");
    if (at == std::string::npos)
        return std::nullopt;
    Run run;
    long long records = 0;
    int ok = 0;
    int noteAt = 0;
    if (std::sscanf(output.c_str() + at, "seconds=%lf growth=%ld records=%lld sum=%lf ok=%d note=%n", &run.seconds,
                    &run.peakGrowthKiB, &records, &run.sum, &ok, &noteAt)
        != 5)
        return std::nullopt;
    run.records = records;
    run.ok = ok == 1;
    run.note = output.substr(at + std::size_t(noteAt));
    while (!run.note.empty() && (run.note.back() == '\n' || run.note.back() == '\r'))
        run.note.pop_back();
    return run;
}

// ReadPlotFile once, after the warm-up read, in this process.
inline Run ReadOnce(const std::string& path)
{
    Run run;
    [[maybe_unused]] const auto warmUp = halvik::ReadPlotFile(QString::fromStdString(WarmUpFile(path)));
    const long before = ResetPeakKiB();
    const auto start = Clock::now();
    const auto data = halvik::ReadPlotFile(QString::fromStdString(path));
    run.seconds = SecondsSince(start);
    run.peakGrowthKiB = StatusKiB("VmHWM") - before;
    if (data) {
        run.ok = true;
        run.records = data->recordCount;
        // After the measurement: a process timed from outside would pay for it.
        data->values.ForEachBlock([&run](auto block) {
            for (const auto v : block)
                run.sum += double(v);
        });
    }
    return run;
}

// The reference reader once, after the same warm-up, in this process.
inline Run ReferenceOnce(const std::string& path)
{
    Run run;
    [[maybe_unused]] const auto warmUp = ReferenceRead(WarmUpFile(path));
    const long before = ResetPeakKiB();
    const auto start = Clock::now();
    const auto data = ReferenceRead(path);
    run.seconds = SecondsSince(start);
    run.peakGrowthKiB = StatusKiB("VmHWM") - before;
    if (data) {
        run.ok = true;
        run.records = std::int64_t(data->values.size());
        for (const double v : data->values)
            run.sum += v;
    }
    return run;
}

// What a process started by the table came to: its report (when it gave
// one), its wall time from outside, and the peak resident memory of the
// whole process.
struct Process {
    std::optional<Run> run;
    std::string output;
    double wallSeconds = 0;
    long maxResidentKiB = 0;
    bool exited = false; // with status 0
};

inline Process RunProcess(const std::vector<std::string>& command)
{
    Process process;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return process;
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> args;
        for (const std::string& arg : command)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        process.output.append(chunk, std::size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        process.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        process.maxResidentKiB = usage.ru_maxrss; // KiB on Linux
    }
    process.wallSeconds = SecondsSince(start);
    process.run = ParseReport(process.output);
    return process;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace halvik::bench
