// `kolibra-cli calls FOLDER` over 1,000 recordings of 5 s at 384,000 Hz (ten different bat passes, each
// written a hundred times), run with --jobs 1 and then --jobs 2 in the same run. Each batch is timed
// on the wall clock and set against the audio it holds (audio hours per hour); its peak resident
// memory is read from the system for that process alone and shared among its jobs. Goals: two jobs at
// least 1.8 times as fast as one, each job under 200 MiB. Both tables must be the same.
#include "CallScenarios.h"
#include "support/BenchSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr double kRate = 384'000;
constexpr int kSeconds = 5;
constexpr int kPasses = 10;
constexpr int kFiles = 1000;

struct Batch {
    double wall = -1; // seconds
    double cpu = -1;  // user + system seconds
    double peakMiB = -1;
    bool ok = false;
};

// Runs kolibra-cli with its outputs to /dev/null and measures that child alone (wait4).
Batch runCli(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(KOLIBRA_CLI)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    Batch batch;
    if (posix_spawn(&child, KOLIBRA_CLI, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) == child) {
            batch.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
            batch.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
            batch.peakMiB = double(usage.ru_maxrss) / 1024;
            batch.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return batch;
}

QByteArray wavBytes(const std::vector<float>& samples) {
    QByteArray bytes;
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("piece.wav"));
    kolibra::bench::writeMonoPcm16(path, quint32(kRate), qint64(samples.size()),
                                   [&](qint64 first, std::span<qint16> block) {
                                       for (std::size_t i = 0; i < block.size(); ++i) {
                                           const float v = samples[std::size_t(first) + i];
                                           block[i] = qint16(std::clamp(v * 32768.0f, -32768.0f, 32767.0f));
                                       }
                                   });
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

int main() {
    QTemporaryDir directory;
    const QString survey = directory.filePath(QStringLiteral("survey"));
    for (int pass = 0; pass < kPasses; ++pass) {
        kolibra::test::PassOptions options;
        options.realRate = kRate;
        options.duration = kSeconds;
        options.snrDb = 20;
        options.seed = std::uint64_t(pass + 1);
        const QByteArray bytes = wavBytes(kolibra::test::synthesize(kolibra::test::batPass(options)));
        for (int copy = pass; copy < kFiles; copy += kPasses) {
            // A hundred folders of ten, as recorders name their nights.
            const QString folder =
                survey + QStringLiteral("/night%1").arg(copy / 10, 3, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/rec%1.wav").arg(copy, 4, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write the recordings\n");
                return 1;
            }
        }
    }
    double startLoad = -1;
    getloadavg(&startLoad, 1);
    const std::string folder = survey.toStdString();
    const std::string table[2] = {directory.filePath(QStringLiteral("one.csv")).toStdString(),
                                  directory.filePath(QStringLiteral("two.csv")).toStdString()};
    // Written just now, the recordings are in the page cache for both batches alike.
    const Batch one = runCli({"calls", folder, "-o", table[0], "--jobs", "1"});
    const Batch two = runCli({"calls", folder, "-o", table[1], "--jobs", "2"});
    QFile a(QString::fromStdString(table[0]));
    QFile b(QString::fromStdString(table[1]));
    const bool same =
        a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    if (!one.ok || !two.ok || !same) {
        std::fprintf(stderr, "a batch failed, or the two tables differ\n");
        return 1;
    }
    const double audioHours = double(kFiles) * kSeconds / 3600;
    std::printf("survey: %d recordings of %d s at %.0f Hz (%.2f audio hours)\n", kFiles, kSeconds, kRate,
                audioHours);
    std::printf("--jobs 1: %.1f s wall, %.1f s CPU, %.0f audio h/h, peak %.1f MiB\n", one.wall, one.cpu,
                audioHours / (one.wall / 3600), one.peakMiB);
    std::printf("--jobs 2: %.1f s wall, %.1f s CPU, %.0f audio h/h, peak %.1f MiB (%.1f MiB per job)\n",
                two.wall, two.cpu, audioHours / (two.wall / 3600), two.peakMiB, two.peakMiB / 2);
    // The speed-up needs two free cores: on a machine busy with other work it falls short of the goal
    // while the CPU time per recording, printed beside it, shows whether the jobs themselves got slower.
    std::printf("load average before: %.2f; CPU time 2 jobs / 1 job: %.2f\n", startLoad, two.cpu / one.cpu);
    std::printf("2 jobs / 1 job: %.2fx (goal >= 1.8x); peak memory per job %.1f MiB (goal < 200)\n",
                one.wall / two.wall, std::max(one.peakMiB, two.peakMiB / 2));
    return 0;
}
