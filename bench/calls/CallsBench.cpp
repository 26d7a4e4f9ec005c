// `kolibra-cli calls` over a 10-minute, 384,000 Hz mono recording: ten seconds of bat passes (calls of
// every shape at 10 to 30 dB over white noise, with echoes, clicks and bursts) written sixty times over.
// The detection runs on one core; its CPU time is set against the recording's length, and the child's
// peak resident memory is read from the system. Goals: at least 300 times faster than real time, peak
// memory under 200 MiB.
#include "CallScenarios.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr double kRate = 384'000;
constexpr int kPieceSeconds = 10;
constexpr int kRepeats = 60;
constexpr int kRuns = 3;

struct Usage {
    double cpu = 0;     // user + system seconds of the finished children
    qint64 peakKiB = 0; // the largest peak resident memory among them
};

Usage childUsage() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir directory;
    const QString wav = directory.filePath(QStringLiteral("passes-10min-384k.wav"));

    std::size_t placed = 0;
    {
        kolibra::test::PassOptions options;
        options.realRate = kRate;
        options.duration = kPieceSeconds;
        options.snrDb = 20;
        const kolibra::test::SyntheticRecording pass = kolibra::test::batPass(options);
        placed = pass.calls.size();
        const std::vector<float> piece = kolibra::test::synthesize(pass);
        kolibra::bench::writeMonoPcm16(
            wav, quint32(kRate), qint64(piece.size()) * kRepeats, [&](qint64 first, std::span<qint16> block) {
                for (std::size_t i = 0; i < block.size(); ++i) {
                    const float v = piece[std::size_t(first + qint64(i)) % piece.size()];
                    block[i] = qint16(std::clamp(v * 32768.0f, -32768.0f, 32767.0f));
                }
            });
    }

    std::vector<double> walls;
    std::vector<double> cpus;
    const QString csv = directory.filePath(QStringLiteral("calls.csv"));
    for (int run = 0; run < kRuns; ++run) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        const double cpuBefore = childUsage().cpu;
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral(KOLIBRA_CLI), {QStringLiteral("calls"), wav, QStringLiteral("-o"), csv});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "kolibra-cli calls failed: %s\n",
                         process.readAllStandardError().constData());
            return 1;
        }
        walls.push_back(double(timer.nsecsElapsed()) / 1e9);
        cpus.push_back(childUsage().cpu - cpuBefore);
    }
    QFile rows(csv);
    const qint64 found = rows.open(QIODevice::ReadOnly) ? rows.readAll().count("\r\n") : -1;

    const double seconds = double(kPieceSeconds) * kRepeats;
    const double cpu = kolibra::bench::median(cpus);
    const double wall = kolibra::bench::median(walls);
    std::printf("recording: %.0f s at %.0f Hz, %zu calls placed, %lld rows found\n", seconds, kRate,
                placed * kRepeats, static_cast<long long>(found));
    std::printf("kolibra-cli calls: %.3f s CPU, %.3f s wall (medians of %d)\n", cpu, wall, kRuns);
    std::printf("real time / CPU time: %.0fx (goal >= 300x); real time / wall time: %.0fx\n", seconds / cpu,
                seconds / wall);
    std::printf("peak resident memory: %.1f MiB (goal < 200)\n", double(childUsage().peakKiB) / 1024);
    return 0;
}
