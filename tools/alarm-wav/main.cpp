// Writes Alarm.Wav: a short two-tone beeping alarm as a 16-bit PCM mono WAV.
//
//   alarm-wav <output file>
//
// The tone is computed, so the repository needs no binary sound file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 44100;
constexpr int BeepCount = 6;          // high, low, high, low, high, low
constexpr double BeepSeconds = 0.2;   // 6 x 0.25 s = 1.5 s in all
constexpr double GapSeconds = 0.05;
constexpr double FadeSeconds = 0.008; // long enough that the edges do not click
constexpr double HighHz = 1320.0;
constexpr double LowHz = 880.0;       // a fifth below: easy to tell apart, never harsh
// A little third harmonic carries the tone on small laptop speakers; this
// weak, it adds no zero crossings, so the pitch stays the fundamental's.
constexpr double ThirdHarmonic = 0.25;
constexpr double PeakLevel = 0.5;     // -6 dBFS: clearly audible, far from clipping

std::vector<std::int16_t> MakeSamples()
{
    const auto beepLength = static_cast<int>(std::lround(BeepSeconds * SampleRate));
    const auto gapLength = static_cast<int>(std::lround(GapSeconds * SampleRate));
    const auto fadeLength = static_cast<int>(std::lround(FadeSeconds * SampleRate));

    std::vector<double> wave;
    wave.reserve(static_cast<std::size_t>(BeepCount * (beepLength + gapLength)));
    for (int beep = 0; beep < BeepCount; ++beep) {
        const double frequency = beep % 2 == 0 ? HighHz : LowHz;
        for (int i = 0; i < beepLength; ++i) {
            const double phase = 2.0 * std::numbers::pi * frequency * i / SampleRate;
            double value = std::sin(phase) + ThirdHarmonic * std::sin(3.0 * phase);
            const int fromEdge = std::min(i, beepLength - 1 - i);
            if (fromEdge < fadeLength) {
                // Raised cosine: starts and ends at exactly zero with zero slope.
                value *= 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / fadeLength);
            }
            wave.push_back(value);
        }
        wave.insert(wave.end(), static_cast<std::size_t>(gapLength), 0.0);
    }

    // The harmonic moves the crest away from the fundamental's, so the level
    // is set from the wave as computed.
    double crest = 0.0;
    for (const double value : wave)
        crest = std::max(crest, std::abs(value));
    std::vector<std::int16_t> samples;
    samples.reserve(wave.size());
    for (const double value : wave)
        samples.push_back(static_cast<std::int16_t>(std::lround(value / crest * PeakLevel * 32767.0)));
    return samples;
}

// WAV is little-endian whatever the machine is.
void PutU16(std::string& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFFu));
    out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

void PutU32(std::string& out, std::uint32_t value)
{
    PutU16(out, static_cast<std::uint16_t>(value & 0xFFFFu));
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

std::string MakeWav(const std::vector<std::int16_t>& samples)
{
    constexpr std::uint16_t Channels = 1;
    constexpr std::uint16_t BitsPerSample = 16;
    constexpr std::uint16_t BlockAlign = Channels * BitsPerSample / 8;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * BlockAlign);

    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutU32(out, 36 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, Channels);
    PutU32(out, SampleRate);
    PutU32(out, SampleRate * BlockAlign);
    PutU16(out, BlockAlign);
    PutU16(out, BitsPerSample);
    out += "data";
    PutU32(out, dataBytes);
    for (const std::int16_t sample : samples)
        PutU16(out, static_cast<std::uint16_t>(sample));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }
    const std::string wav = MakeWav(MakeSamples());
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(wav.data(), static_cast<std::streamsize>(wav.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        std::remove(argv[1]); // no half-written file that the build would take as up to date
        return 1;
    }
    return 0;
}
