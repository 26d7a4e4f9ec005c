// `kolibra-cli filter` with order 8 against `sox IN OUT lowpass F lowpass F lowpass F lowpass F` on the
// same 60 s, 384,000 Hz mono recording: both run four second-order sections over every sample, read
// 16-bit PCM and write it back. Prints the median wall and CPU times and their ratio. Goal: Kolibra at
// least three times as fast.
#include "audio/WavCodec.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

// Synthesizes a recording, writes it to a temporary directory as a WAV file, and runs the two
// command-line programs on it one after the other. Each program is run several times as a child
// process, and the medians of its wall and CPU times are kept. The audio the programs write is
// never read back, so only speed is compared. A missed goal shows in the printed ratio alone and
// leaves the exit code at 0.
constexpr std::uint32_t kSampleRate = 384'000;
constexpr int kSeconds = 60;
constexpr int kRuns = 5;

// Bat-like downward sweeps over low-frequency rumble and faint noise (fixed seed).
std::vector<float> recording() {
    std::vector<float> samples(std::size_t(kSampleRate) * kSeconds);
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0F, 0.01F);
    double phase = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kSampleRate;
        // Position within a 50 ms cycle. The first 5 ms carry a sweep, which makes 20 sweeps a
        // second.
        const double inCall = std::fmod(t, 0.05);
        double value = 0.2 * std::sin(2 * M_PI * 40 * t) + double(noise(random));
        if (inCall < 0.005) {
            // The frequency falls linearly from 80 kHz at inCall = 0 to 40 kHz at 0.005 s (80,000
            // - 8,000,000 * 0.005). Adding up the phase sample by sample keeps the sine continuous
            // while its frequency changes.
            phase += 2 * M_PI * (80'000 - 8'000'000 * inCall) / kSampleRate;
            value += 0.5 * std::sin(phase);
        }
        samples[i] = float(value);
    }
    return samples;
}

struct Timing {
    double wall = -1; // seconds, median over the runs
    double cpu = -1;  // user + system seconds of the child, median over the runs
};

// The system adds up the usage of all children that have ended and been waited for, so one run's
// cost is the difference between two readings.
double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the program kRuns times in sequence. The first failed run ends the measurement and returns
// the -1 defaults, which main recognizes by a wall time that is not positive.
Timing measure(const QString& program, const QStringList& arguments) {
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int run = 0; run < kRuns; ++run) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        const double cpuBefore = childCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        // -1 waits without a time limit. Once this returns true the child has been reaped, so the
        // reading below includes its CPU time.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
            return {};
        }
        walls.push_back(double(timer.nsecsElapsed()) / 1e9);
        cpus.push_back(childCpuSeconds() - cpuBefore);
    }
    return {kolibra::bench::median(walls), kolibra::bench::median(cpus)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty()) {
        std::fputs("sox is not installed: nothing to compare with\n", stderr);
        return 1;
    }
    QTemporaryDir directory;
    const QString wav = directory.filePath(QStringLiteral("bats-60s-384k.wav"));
    {
        // This scope frees the samples and closes the file, flushing its buffer, before either
        // program reads it.
        const std::vector<float> samples = recording();
        const std::span<const float> channel(samples);
        const auto bytes = kolibra::encodeWavPcm16(std::span(&channel, 1), kSampleRate);
        QFile file(wav);
        if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) {
            std::fputs("cannot write the test recording\n", stderr);
            return 1;
        }
    }
    const QString cutoff = QStringLiteral("15000");
    const Timing kolibra =
        measure(QStringLiteral(KOLIBRA_CLI),
                {QStringLiteral("filter"), wav, QStringLiteral("-o"),
                 directory.filePath(QStringLiteral("k.wav")), QStringLiteral("--kind"),
                 QStringLiteral("lowpass"), QStringLiteral("--family"), QStringLiteral("butterworth"),
                 QStringLiteral("--order"), QStringLiteral("8"), QStringLiteral("--cutoff"), cutoff});
    QStringList soxArguments = {wav, directory.filePath(QStringLiteral("s.wav"))};
    // Four two-pole lowpasses in a row match the section count of one order 8 filter: 4 * 2 = 8.
    for (int section = 0; section < 4; ++section) {
        soxArguments << QStringLiteral("lowpass") << cutoff;
    }
    const Timing reference = measure(sox, soxArguments);
    if (kolibra.wall <= 0 || reference.wall <= 0) {
        return 1;
    }
    std::printf("kolibra-cli filter (order 8): %.3f s wall, %.3f s CPU (medians of %d)\n", kolibra.wall,
                kolibra.cpu, kRuns);
    std::printf("sox, four sections:           %.3f s wall, %.3f s CPU (medians of %d)\n", reference.wall,
                reference.cpu, kRuns);
    // Sox's time is the numerator, so 3 s against 1 s prints 3.00 and larger means Kolibra is
    // faster.
    std::printf("sox / kolibra-cli: %.2f wall (goal >= 3.00), %.2f CPU\n", reference.wall / kolibra.wall,
                reference.cpu / kolibra.cpu);
    return 0;
}
