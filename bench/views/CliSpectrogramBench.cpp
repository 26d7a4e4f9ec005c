// `kolibra-cli spectrogram` against `sox FILE -n spectrogram` on the same 60 s, 384,000 Hz recording at
// 2000 x 512 pixels, N = 512, overlap 0: both compute about the same number of FFTs over the whole
// file. Prints the wall times and their ratio. Goal: Kolibra at least three times faster.
#include "audio/WavCodec.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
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

constexpr std::uint32_t kSampleRate = 384'000;
constexpr int kSeconds = 60;
constexpr int kRuns = 5;

// Twenty downward bat-like sweeps per second over faint noise (fixed seed).
std::vector<float> batRecording() {
    // This holds 384,000 x 60 = 23,040,000 samples, about 92 MB of floats.
    std::vector<float> samples(std::size_t(kSampleRate) * kSeconds);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0F, 0.002F);
    const double callSeconds = 0.005;
    double phase = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kSampleRate;
        // This is the time since the start of the current 50 ms slot. At t = 0.12 s it is 0.02 s,
        // past the 5 ms call, so that sample is noise alone.
        const double inCall = std::fmod(t, 0.05);
        float value = noise(random);
        if (inCall < callSeconds) {
            const double frequency = 80'000 - 40'000 * inCall / callSeconds;
            // The phase is summed sample by sample because the frequency keeps changing, from 80
            // kHz down through 60 kHz at 2.5 ms. Computing sin(2 pi f t) from the current
            // frequency would sweep over a different range.
            phase += 2 * M_PI * frequency / kSampleRate;
            // The second sine is the call's envelope: zero at the start, full at 2.5 ms and back
            // near zero at 5 ms, so calls begin and end without a click.
            value += float(0.6 * std::sin(phase) * std::sin(M_PI * inCall / callSeconds));
        }
        samples[i] = value;
    }
    return samples;
}

struct Timing {
    // The -1 defaults mark a failed measurement, which main detects through the wall time.
    double wall = -1; // seconds, median over the runs
    double cpu = -1;  // user + system seconds of the child, median over the runs
};

// RUSAGE_CHILDREN is a running total over children that have ended and been waited for, so one
// run's cost is the difference between two readings.
double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall and CPU time of a command over a few runs; negative when it fails.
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
        // The -1 removes the time limit. A program that cannot start, crashes or returns a nonzero
        // code ends the whole measurement, and the runs already timed are dropped.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
            return {};
        }
        walls.push_back(double(timer.nsecsElapsed()) / 1e9);
        // This reading must follow waitForFinished, since a child still running adds nothing to
        // the total.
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
        // The inner scope frees the samples and closes the file, flushing it to disk, before
        // either program is timed.
        const std::vector<float> samples = batRecording();
        const std::span<const float> channel(samples);
        // The one-element span over `channel` makes the recording mono.
        const auto bytes = kolibra::encodeWavPcm16(std::span(&channel, 1), kSampleRate);
        QFile file(wav);
        if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) {
            std::fputs("cannot write the test recording\n", stderr);
            return 1;
        }
    }

    const Timing kolibra = measure(QStringLiteral(KOLIBRA_CLI),
                                   {QStringLiteral("spectrogram"), wav, QStringLiteral("-o"),
                                    directory.filePath(QStringLiteral("k.png")), QStringLiteral("--width"),
                                    QStringLiteral("2000"), QStringLiteral("--height"), QStringLiteral("512"),
                                    QStringLiteral("--fft"), QStringLiteral("512"),
                                    QStringLiteral("--overlap"), QStringLiteral("0")});
    // With -n sox writes no audio, so its only product is the PNG.
    const Timing reference =
        measure(sox, {wav, QStringLiteral("-n"), QStringLiteral("spectrogram"), QStringLiteral("-x"),
                      QStringLiteral("2000"), QStringLiteral("-y"), QStringLiteral("513"),
                      QStringLiteral("-o"), directory.filePath(QStringLiteral("s.png"))});
    // Rejects the -1 of a failed measurement and keeps zero out of the wall ratio's divisor.
    if (kolibra.wall <= 0 || reference.wall <= 0) {
        return 1;
    }
    std::printf("kolibra-cli spectrogram: %.3f s wall, %.3f s CPU (medians of %d)\n", kolibra.wall,
                kolibra.cpu, kRuns);
    std::printf("sox spectrogram:         %.3f s wall, %.3f s CPU (medians of %d)\n", reference.wall,
                reference.cpu, kRuns);
    // Sox is the numerator, so higher is better: 6 s against 2 s prints 3.00 and just meets the
    // goal.
    std::printf("sox / kolibra-cli: %.2f wall (goal >= 3.00), %.2f CPU\n", reference.wall / kolibra.wall,
                reference.cpu / kolibra.cpu);
    // A missed goal shows only in the printed ratio; the exit code stays 0.
    return 0;
}
