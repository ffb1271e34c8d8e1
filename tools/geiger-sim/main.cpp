// geiger-sim: a Geiger counter on a pseudo-terminal.
//
// Opens a pseudo-terminal, prints the device a program should open on the
// first line of stdout, then sends one reading per interval the way the
// counter does: the counts of one second as two bytes, low byte first.
// Counts are Poisson-distributed around a rate, with optional bursts.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

volatile sig_atomic_t stopRequested = 0;

void RequestStop(int)
{
    stopRequested = 1;
}

struct Burst {
    std::uint64_t at = 0;      // first reading of the burst (counter seconds from the start)
    std::uint64_t seconds = 0; // how many readings it lasts
    double cps = 0.0;
};

struct Options {
    double cps = 0.4;
    std::optional<std::uint64_t> seed;
    std::vector<Burst> bursts;
    long intervalMs = 1000;
    std::optional<std::uint64_t> count;
    std::string link;
    bool echo = false;
};

constexpr const char* UsageText =
    "Usage: geiger-sim [options]\n"
    "\n"
    "Simulates a Geiger counter on a pseudo-terminal. The first line printed is the\n"
    "device to open (for Halvik: HALVIK_PORTS=<device> makes it COM1). Then one\n"
    "reading is sent per interval: the counts of one second as two bytes, low byte\n"
    "first, Poisson-distributed around the rate.\n"
    "\n"
    "Options:\n"
    "  --cps RATE             mean counts per second (default 0.4, a usual background)\n"
    "  --seed N               repeatable counts (default: a random seed)\n"
    "  --burst AT:SECONDS:CPS from reading AT on, for SECONDS readings, count around\n"
    "                         CPS instead (e.g. 30:10:80 trips a counts alarm); may be\n"
    "                         given more than once\n"
    "  --interval-ms N        time between readings (default 1000)\n"
    "  --count N              stop after N readings (default: run until stopped)\n"
    "  --link PATH            also make PATH a symbolic link to the device\n"
    "  --echo                 print each count sent on its own line after the device\n"
    "  --help                 show this text\n"
    "\n"
    "Stops cleanly on Ctrl+C (SIGINT) or SIGTERM.\n";

template <typename T>
bool ParseNumber(std::string_view text, T& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Rates are read with from_chars, never through the locale: "0.4" always.
bool ParseRate(std::string_view text, double& rate)
{
    return ParseNumber(text, rate) && std::isfinite(rate) && rate >= 0.0;
}

bool ParseBurst(std::string_view text, Burst& burst)
{
    const auto first = text.find(':');
    if (first == std::string_view::npos)
        return false;
    const auto second = text.find(':', first + 1);
    if (second == std::string_view::npos)
        return false;
    return ParseNumber(text.substr(0, first), burst.at)
        && ParseNumber(text.substr(first + 1, second - first - 1), burst.seconds)
        && ParseRate(text.substr(second + 1), burst.cps);
}

// Nothing to go on, or the exit code: 2 for a usage error, 0 after --help.
std::optional<int> ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view value;
        std::string_view name = arg;
        bool hasInlineValue = false;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasInlineValue = true;
        }
        const auto takeValue = [&]() -> bool {
            if (hasInlineValue)
                return true;
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        const auto fail = [&](const char* what) {
            std::fprintf(stderr, "geiger-sim: %s (got '%.*s')\n", what, static_cast<int>(value.size()), value.data());
            std::fprintf(stderr, "Try 'geiger-sim --help'.\n");
            return std::optional<int>(2);
        };

        if (name == "--help" || name == "-h") {
            std::fputs(UsageText, stdout);
            return 0;
        }
        if (name == "--echo") {
            options.echo = true;
        } else if (name == "--cps") {
            if (!takeValue() || !ParseRate(value, options.cps))
                return fail("--cps needs a rate of 0 or more");
        } else if (name == "--seed") {
            std::uint64_t seed = 0;
            if (!takeValue() || !ParseNumber(value, seed))
                return fail("--seed needs a whole number");
            options.seed = seed;
        } else if (name == "--burst") {
            Burst burst;
            if (!takeValue() || !ParseBurst(value, burst))
                return fail("--burst needs AT:SECONDS:CPS");
            options.bursts.push_back(burst);
        } else if (name == "--interval-ms") {
            if (!takeValue() || !ParseNumber(value, options.intervalMs) || options.intervalMs < 1)
                return fail("--interval-ms needs a whole number of 1 or more");
        } else if (name == "--count") {
            std::uint64_t count = 0;
            if (!takeValue() || !ParseNumber(value, count))
                return fail("--count needs a whole number");
            options.count = count;
        } else if (name == "--link") {
            if (!takeValue() || value.empty())
                return fail("--link needs a path");
            options.link = std::string(value);
        } else {
            value = arg;
            return fail("unknown option");
        }
    }
    return std::nullopt;
}

double RateAt(const Options& options, std::uint64_t reading)
{
    for (const Burst& burst : options.bursts) {
        if (reading >= burst.at && reading - burst.at < burst.seconds)
            return burst.cps;
    }
    return options.cps;
}

std::uint16_t DrawCount(std::mt19937_64& random, double rate)
{
    if (rate <= 0.0)
        return 0;
    // Far above what two bytes can carry the draw only needs to saturate.
    if (rate > 1.0e6)
        return 65535;
    std::poisson_distribution<std::int64_t> poisson(rate);
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(poisson(random), 0, 65535));
}

struct Pty {
    int master = -1;
    int slave = -1;
    std::string device;
};

std::optional<Pty> OpenPty()
{
    Pty pty;
    pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.master < 0) {
        std::perror("geiger-sim: posix_openpt");
        return std::nullopt;
    }
    char name[128] = {};
    if (grantpt(pty.master) != 0 || unlockpt(pty.master) != 0 || ptsname_r(pty.master, name, sizeof name) != 0) {
        std::perror("geiger-sim: pseudo-terminal");
        close(pty.master);
        return std::nullopt;
    }
    pty.device = name;
    // Kept open for the whole run: with no slave open, writes to the master
    // fail with EIO, and the device must be there before any reader comes.
    pty.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.slave < 0) {
        std::perror("geiger-sim: open slave");
        close(pty.master);
        return std::nullopt;
    }
    termios tio {};
    if (tcgetattr(pty.slave, &tio) != 0) {
        std::perror("geiger-sim: tcgetattr");
        return std::nullopt;
    }
    // Raw, so that no byte is translated (0x0D must not turn into 0x0A) and
    // nothing waits for an end of line.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (tcsetattr(pty.slave, TCSANOW, &tio) != 0) {
        std::perror("geiger-sim: tcsetattr");
        return std::nullopt;
    }
    // Never block on a full line: see SendReading.
    const int flags = fcntl(pty.master, F_GETFL);
    if (flags < 0 || fcntl(pty.master, F_SETFL, flags | O_NONBLOCK) != 0) {
        std::perror("geiger-sim: fcntl");
        return std::nullopt;
    }
    return pty;
}

// Sends one reading. When nobody reads, the terminal's input queue fills up;
// a real line would have dropped those bytes, so drop the stale ones and
// carry on rather than stall. The whole queue goes, so the two bytes of a
// reading are never split.
bool SendReading(const Pty& pty, std::uint16_t count)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(count & 0xFF),
                                    static_cast<unsigned char>(count >> 8)};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ssize_t written = write(pty.master, bytes, sizeof bytes);
        if (written == static_cast<ssize_t>(sizeof bytes))
            return true;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            std::perror("geiger-sim: write");
            return false;
        }
        tcflush(pty.slave, TCIFLUSH);
    }
    std::fprintf(stderr, "geiger-sim: the terminal takes no data\n");
    return false;
}

// After the last reading, give a reader the chance to take what is still
// queued: closing the master hangs the terminal up and throws it away.
void WaitForReader(const Pty& pty, long intervalMs)
{
    // Two empty looks in a row: a write can sit in the terminal's own
    // buffer for a moment before it shows up as queued.
    const long limitMs = std::max(200L, 2 * intervalMs);
    int emptyLooks = 0;
    for (long waited = 0; waited < limitMs && !stopRequested && emptyLooks < 2; waited += 10) {
        timespec pause {0, 10'000'000};
        nanosleep(&pause, nullptr);
        int queued = 0;
        if (ioctl(pty.slave, FIONREAD, &queued) != 0)
            return;
        emptyLooks = queued == 0 ? emptyLooks + 1 : 0;
    }
}

void AddMs(timespec& time, long ms)
{
    time.tv_sec += ms / 1000;
    time.tv_nsec += (ms % 1000) * 1'000'000L;
    if (time.tv_nsec >= 1'000'000'000L) {
        time.tv_nsec -= 1'000'000'000L;
        ++time.tv_sec;
    }
}

bool MakeLink(const std::string& link, const std::string& device)
{
    // Replace a link left by an earlier run, but never a real file.
    struct stat info {};
    if (lstat(link.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            std::fprintf(stderr, "geiger-sim: %s exists and is not a symbolic link\n", link.c_str());
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(device.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "geiger-sim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void RemoveLink(const std::string& link, const std::string& device)
{
    char target[256] = {};
    const ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
    if (size > 0 && device == std::string_view(target, static_cast<std::size_t>(size)))
        unlink(link.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const auto exitCode = ParseOptions(argc, argv, options))
        return *exitCode;

    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the sleep between readings must end on a signal.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Whoever started us may stop reading stdout after the first line.
    signal(SIGPIPE, SIG_IGN);

    const auto pty = OpenPty();
    if (!pty)
        return 1;
    if (!options.link.empty() && !MakeLink(options.link, pty->device))
        return 1;

    std::printf("%s\n", pty->device.c_str());
    std::fflush(stdout);
    if (!options.link.empty())
        std::fprintf(stderr, "geiger-sim: %s -> %s\n", options.link.c_str(), pty->device.c_str());

    std::mt19937_64 random(options.seed ? *options.seed : std::random_device {}());

    int exitCode = 0;
    timespec next {};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (std::uint64_t reading = 0; !stopRequested && (!options.count || reading < *options.count); ++reading) {
        // A counter reports at the end of the second it counted. Sleeping to
        // an absolute time keeps the rhythm from drifting.
        AddMs(next, options.intervalMs);
        while (!stopRequested && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        if (stopRequested)
            break;
        const std::uint16_t count = DrawCount(random, RateAt(options, reading));
        if (!SendReading(*pty, count)) {
            exitCode = 1;
            break;
        }
        if (options.echo) {
            std::printf("%u\n", static_cast<unsigned>(count));
            std::fflush(stdout);
        }
    }
    if (!stopRequested && exitCode == 0)
        WaitForReader(*pty, options.intervalMs);

    if (!options.link.empty())
        RemoveLink(options.link, pty->device);
    close(pty->master);
    close(pty->slave);
    return exitCode;
}
