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

#include "BenchSupport.h"

#include <QFile>
#include <QString>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using halvik::bench::Clock;
using halvik::bench::Run;
using halvik::bench::SecondsSince;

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
    halvik::bench::Options options = halvik::bench::ParseOptions(argc, argv, 3);
    std::optional<QTemporaryDir> temporary;
    if (!halvik::bench::EnsureDirectory(options, temporary))
        return 1;
    const std::string& directory = options.directory;

    struct Case {
        const char* name;
        std::int64_t records;
    };
    const Case cases[] = {{"year", 31'536'000}, {"1M", 1'000'000}};

    const std::string warmUpPath = directory + "/warm-up.Rdx";
    if (!halvik::bench::WriteRecording(warmUpPath, 1000, 1)) {
        std::fprintf(stderr, "cannot write %s\n", warmUpPath.c_str());
        return 1;
    }

    std::printf("%-5s %10s %9s %8s %12s %9s %8s %6s %s\n", "file", "records", "MB", "read s",
                "peak MiB", "B/value", "awk s", "ratio", "check");
    bool allOk = true;
    for (const Case& c : cases) {
        const std::string path = directory + "/" + c.name + ".Rdx";
        const auto written = halvik::bench::WriteRecording(path, c.records, unsigned(c.records));
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        const double megabytes = halvik::bench::MegabytesOf(path);

        Run best;
        best.seconds = 1e300;
        long peakKiB = 0;
        for (int r = 0; r < options.repeat; ++r) {
            const Run result = halvik::bench::InChild(
                [&] { return halvik::bench::ReadOnce(path, warmUpPath, halvik::bench::SumValues::Yes); });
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
        for (int r = 0; r < options.repeat; ++r) {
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
        if (!options.keep)
            QFile::remove(QString::fromStdString(path));
    }
    QFile::remove(QString::fromStdString(warmUpPath));
    return allOk ? 0 : 1;
}
