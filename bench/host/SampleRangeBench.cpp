// read_wav_sample_range_f32 for 2,000,000 frames of a 16-bit mono and of a 24-bit stereo file already in
// the page cache, against plainly reading the same bytes into a reused buffer in the same run. The
// "fresh" variant gives every call a new reader, so each answer lands in memory never touched before.

#include "host/SampleRangeReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr std::uint64_t frames = 2'000'000;
// The range covers frames 1,000 to 2,000,999 of the 2,002,000 that writeFile produces, so it
// touches neither end of the data.
constexpr std::uint64_t start = 1'000;

struct BenchFile {
    QString path;
    std::uint16_t blockAlign;
    std::uint64_t dataOffset;
};

std::unique_ptr<QTemporaryDir> directory;
std::map<int, BenchFile> files; // 0: 16-bit mono, 1: 24-bit stereo

// Appends the lowest bytes of value, least significant first, as RIFF fields are stored: 384,000
// (0x5DC00) in 4 bytes becomes 00 DC 05 00.
void put(QByteArray& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

BenchFile writeFile(const QString& name, std::uint16_t channels, std::uint16_t bits) {
    const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    const std::uint64_t dataSize = (frames + 2 * start) * blockAlign;
    QByteArray header = "RIFF";
    // The RIFF size leaves out the 8 bytes of the tag and of the size itself: 44 header bytes less
    // 8 are 36, plus the samples.
    put(header, 36 + dataSize, 4);
    header += "WAVEfmt ";
    put(header, 16, 4);
    put(header, 1, 2);
    put(header, channels, 2);
    put(header, 384000, 4);
    put(header, 384000U * blockAlign, 4);
    put(header, blockAlign, 2);
    put(header, bits, 2);
    header += "data";
    put(header, dataSize, 4);
    QByteArray data(static_cast<qsizetype>(dataSize), Qt::Uninitialized);
    std::uint32_t state = 12345;
    for (char& byte : data) {
        // Unsigned arithmetic wraps at 32 bits, and the fixed start value yields the same bytes on
        // each run. The top byte is taken because the low bits of such a generator repeat after
        // short periods.
        state = state * 1664525U + 1013904223U;
        byte = static_cast<char>(state >> 24);
    }
    const QString path = directory->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header + data) != header.size() + data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return {path, blockAlign, static_cast<std::uint64_t>(header.size())};
}

void plainRead(benchmark::State& state) {
    const BenchFile& f = files.at(static_cast<int>(state.range(0)));
    // Allocated once, outside the timed loop, so that after the first iteration the reads land in
    // pages already touched. Opening and seeking are timed with each read.
    QByteArray buffer(static_cast<qsizetype>(frames * f.blockAlign), Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(f.path);
        // Unbuffered lets the read go straight into the buffer, without a pass through QFile's
        // own. For the stereo file it starts at byte 44 + 1,000 * 6 = 6,044.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            !file.seek(static_cast<qint64>(f.dataOffset + start * f.blockAlign)) ||
            file.read(buffer.data(), buffer.size()) != buffer.size()) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}

void sampleRange(benchmark::State& state) {
    const BenchFile& f = files.at(static_cast<int>(state.range(0)));
    // One reader serves all iterations, so whatever it keeps from a call is there for the next;
    // sampleRangeFresh builds and destroys its reader inside the timed loop.
    kolibra::SampleRangeReader reader;
    for (auto _ : state) {
        const auto response = reader.read(f.path, start, frames);
        if (!response) {
            state.SkipWithError("range failed");
            break;
        }
        benchmark::DoNotOptimize(response->constData());
    }
}

void sampleRangeFresh(benchmark::State& state) {
    const BenchFile& f = files.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kolibra::SampleRangeReader reader;
        const auto response = reader.read(f.path, start, frames);
        if (!response) {
            state.SkipWithError("range failed");
            break;
        }
        benchmark::DoNotOptimize(response->constData());
    }
}

// Keeps the fastest repetition of each benchmark in CPU seconds per call (other builds may share the
// machine).
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library also reports mean, median and deviation as aggregate
            // runs; those are not single timings and are passed over. The check for zero
            // iterations guards the division below.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) {
                continue;
            }
            const double perCall = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            // Gives keys such as plainRead/0, which summarise puts together again from function
            // name and file number; both must change together.
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const auto found = best.find(name);
            if (found == best.end() || perCall < found->second) {
                best[name] = perCall;
            }
        }
    }
    std::map<std::string, double> best;
};

void summarise(const Collector& collector) {
    const auto best = [&](const char* name, int file) {
        const auto found = collector.best.find(std::string(name) + "/" + std::to_string(file));
        // A benchmark left out by a filter on the command line has no entry and prints as nan.
        // Times are kept in seconds and shown in milliseconds.
        return found == collector.best.end() ? std::nan("") : found->second * 1e3;
    };
    std::printf("\n2,000,000 frames          plain read ms  range ms  ratio  fresh-answer range ms  ratio\n");
    for (const auto& [file, label] : {std::pair{0, "16-bit mono"}, std::pair{1, "24-bit stereo"}}) {
        const double plain = best("plainRead", file);
        const double pooled = best("sampleRange", file);
        const double fresh = best("sampleRangeFresh", file);
        std::printf("%-24s %14.2f %9.2f %5.2fx %22.2f %5.2fx\n", label, plain, pooled, pooled / plain, fresh,
                    fresh / plain);
    }
}

} // namespace

BENCHMARK(plainRead)->Arg(0)->Arg(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(sampleRange)->Arg(0)->Arg(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(sampleRangeFresh)->Arg(0)->Arg(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    directory = std::make_unique<QTemporaryDir>();
    files[0] = writeFile(QStringLiteral("mono16.wav"), 1, 16);
    files[1] = writeFile(QStringLiteral("stereo24.wav"), 2, 24);
    Collector collector;
    // The collector takes the place of the default console reporter, and prints the usual lines
    // through its base class.
    benchmark::RunSpecifiedBenchmarks(&collector);
    summarise(collector);
    benchmark::Shutdown();
    // Deletes the files while the application object still exists, not during the destruction of
    // globals.
    directory.reset();
    return 0;
}
