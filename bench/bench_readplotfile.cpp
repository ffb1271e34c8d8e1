// ReadPlotFile on a year of seconds and on a million records, beside awk.
//
//   bench_readplotfile [directory] [--repeat N] [--keep]
//
// Writes the two recordings into the directory (a temporary one by default),
// then for each file reports ReadPlotFile's wall time and the growth of peak
// resident memory during the read, and the wall time of
//   awk -F, 'NR>1{s+=$1} END{print s}' file
// on the same file, with the ratio. Each read runs in a forked child so that
// the peak memory is the read's own; the best of N runs counts (the files sit
// in the page cache either way). The files are deleted afterwards unless
// --keep is given.

#include "common/NumberText.h"
#include "plotfile/PlotFile.h"
#include "plotfile/PlotNumberText.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A recording of the Second mode: counts around 25 a second, each with the
// dose text the main window would show (0.052 per count, 3 decimals).
// Returns the sum of the counts.
std::optional<double> WriteRecording(const std::string& path, std::int64_t records, unsigned seed)
{
    if (halvik::WritePlotHeader(QString::fromStdString(path), 1))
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

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

struct ReadResult {
    double seconds = 0;
    long peakGrowthKiB = 0;
    std::int64_t records = 0;
    double sum = 0;
    bool ok = false;
};

// One ReadPlotFile in a forked child; the peak memory mark is reset just before.
// A first read of a small file faults in the code the read runs, which the
// child shares with every other process and which is no memory of the read.
ReadResult ReadInChild(const std::string& path, const std::string& warmUpPath)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        ReadResult result;
        [[maybe_unused]] const auto warmUp = halvik::ReadPlotFile(QString::fromStdString(warmUpPath));
        std::ofstream("/proc/self/clear_refs") << "5"; // peak RSS := current RSS
        const long before = StatusKiB("VmRSS");
        const auto start = Clock::now();
        const auto data = halvik::ReadPlotFile(QString::fromStdString(path));
        result.seconds = SecondsSince(start);
        result.peakGrowthKiB = StatusKiB("VmHWM") - before;
        if (data) {
            result.ok = true;
            result.records = data->recordCount;
            for (const double v : data->values)
                result.sum += v;
        }
        [[maybe_unused]] const auto written = write(pipeEnds[1], &result, sizeof result);
        _exit(0);
    }
    close(pipeEnds[1]);
    ReadResult result;
    if (child < 0 || read(pipeEnds[0], &result, sizeof result) != sizeof result)
        result.ok = false;
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return result;
}

struct AwkResult {
    double seconds = 0;
    std::string output;
    bool ok = false;
};

AwkResult RunAwk(const std::string& path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execlp("awk", "awk", "-F,", "NR>1{s+=$1} END{print s}", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    AwkResult result;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        result.output.append(chunk, std::size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child)
        result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.seconds = SecondsSince(start);
    while (!result.output.empty() && (result.output.back() == '\n' || result.output.back() == '\r'))
        result.output.pop_back();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::string directory;
    int repeat = 3;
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

    struct Case {
        const char* name;
        std::int64_t records;
    };
    const Case cases[] = {{"year", 31'536'000}, {"1M", 1'000'000}};

    const std::string warmUpPath = directory + "/warm-up.Rdx";
    if (!WriteRecording(warmUpPath, 1000, 1)) {
        std::fprintf(stderr, "cannot write %s\n", warmUpPath.c_str());
        return 1;
    }

    std::printf("%-5s %10s %9s %8s %12s %9s %8s %6s %s\n", "file", "records", "MB", "read s",
                "peak MiB", "B/value", "awk s", "ratio", "check");
    bool allOk = true;
    for (const Case& c : cases) {
        const std::string path = directory + "/" + c.name + ".Rdx";
        const auto written = WriteRecording(path, c.records, unsigned(c.records));
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        const double megabytes = double(QFileInfo(QString::fromStdString(path)).size()) / 1e6;

        ReadResult best;
        best.seconds = 1e300;
        long peakKiB = 0;
        for (int r = 0; r < repeat; ++r) {
            const ReadResult result = ReadInChild(path, warmUpPath);
            if (!result.ok) {
                best.ok = false;
                break;
            }
            peakKiB = std::max(peakKiB, result.peakGrowthKiB);
            if (result.seconds < best.seconds)
                best = result;
        }
        AwkResult awk;
        awk.seconds = 1e300;
        for (int r = 0; r < repeat; ++r) {
            const AwkResult result = RunAwk(path);
            if (result.seconds < awk.seconds)
                awk = result;
        }

        const bool sumsAgree = best.ok && awk.ok && best.records == c.records
            && best.sum == *written && std::strtod(awk.output.c_str(), nullptr) == *written;
        allOk = allOk && sumsAgree;
        const double bytesPerValue = double(peakKiB) * 1024.0 / double(c.records);
        std::printf("%-5s %10lld %9.1f %8.3f %12.1f %9.2f %8.3f %6.3f %s\n", c.name,
                    static_cast<long long>(c.records), megabytes, best.seconds, peakKiB / 1024.0,
                    bytesPerValue, awk.seconds, best.seconds / awk.seconds,
                    sumsAgree ? "sums agree" : "MISMATCH");
        std::fflush(stdout);
        if (!keep)
            QFile::remove(QString::fromStdString(path));
    }
    QFile::remove(QString::fromStdString(warmUpPath));
    return allOk ? 0 : 1;
}
