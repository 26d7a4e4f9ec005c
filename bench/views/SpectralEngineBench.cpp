/*
 * Measures what turning noise samples into spectrogram frames costs, then prints a comparison.
 * Three registered benchmarks draw on the same cached input, and each publishes how many samples
 * one iteration stands for. Collector divides by that count as the library reports runs, and keeps
 * the lowest figure under a name/size/overlap key. summarise reads those keys, so it has to run
 * after the benchmarks; it then times the worker pool itself by wall clock, outside the benchmark
 * library.
 */
#include "ReferenceSpectrum.h"
#include "views/spectral/SpectralEngine.h"
#include "views/spectral/SpectrogramComputation.h"
#include "views/spectral/WindowFunction.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fftw3.h>
#include <limits>
#include <map>
#include <random>
#include <string>

// Spectrogram cost per input sample of the engine on one thread, against the textbook radix-2
// transform with a scalar log10 per bin, and against FFTW's transform alone (so the remainder is
// windowing, magnitudes and dB); then the whole pool with two workers against one.

namespace {

using namespace kolibra;

std::vector<float> noise(std::size_t count) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& v : samples)
        v = uniform(random);
    return samples;
}

// Built on the first call and shared by the three benchmarks. Each calls it ahead of its timed
// loop, so generating the 1,048,576 values is not measured.
const std::vector<float>& input() {
    static const std::vector<float> samples = noise(std::size_t{1} << 20);
    return samples;
}

// Counts only windows that fit whole: 1,048,576 samples with size 512 and hop 128 give 1,048,064 /
// 128 + 1 = 8,189. The subtraction is unsigned, so samples must be at least size.
std::size_t frameCount(std::size_t samples, int size, int hop) {
    return (samples - size) / hop + 1;
}

void setSamples(benchmark::State& state, std::size_t samples) {
    state.counters["samples"] = static_cast<double>(samples);
}

void engine(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const double overlap = static_cast<double>(state.range(1));
    SpectrogramRequest request;
    request.samples = SampleArray(input());
    request.endSample = static_cast<std::int64_t>(request.samples.size());
    request.fftSize = size;
    request.overlap = overlap;
    request.windowKind = QStringLiteral("hann");
    computeSpectrogramFrames(request); // plans the size before timing
    for (auto _ : state)
        benchmark::DoNotOptimize(computeSpectrogramFrames(request));
    setSamples(state, request.samples.size());
}

void textbook(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int hop = spectrogramHopSize(size, static_cast<double>(state.range(1)));
    const auto window = windowCoefficients(WindowKind::Hann, size);
    // The reference covers an eighth of the input, 131,072 samples. Its figure stays comparable
    // because this smaller count is the one passed to setSamples.
    const std::size_t samples = std::size_t{1} << 17;
    const auto& data = input();
    for (auto _ : state) {
        std::vector<std::vector<float>> frames;
        for (std::size_t c = 0; c + size <= samples; c += hop) {
            std::vector<float> frame(static_cast<std::size_t>(size));
            for (int i = 0; i < size; ++i)
                frame[i] = data[c + i] * window[i];
            const auto levels = reference::decibels(reference::magnitudes(frame), 1e-8, -120.0);
            frames.emplace_back(levels.begin(), levels.end());
        }
        benchmark::DoNotOptimize(frames.data());
    }
    setSamples(state, samples);
}

void fftwOnly(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int hop = spectrogramHopSize(size, static_cast<double>(state.range(1)));
    const auto& data = input();
    double* in = fftw_alloc_real(static_cast<std::size_t>(size));
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
    const fftw_plan plan = fftw_plan_dft_r2c_1d(size, in, out, FFTW_MEASURE);
    // Filled only after planning, since FFTW_MEASURE overwrites both arrays while it tries out
    // plans.
    for (int i = 0; i < size; ++i)
        in[i] = data[static_cast<std::size_t>(i)];
    const std::size_t frames = frameCount(data.size(), size, hop);
    for (auto _ : state) {
        // The same block is transformed once per frame, which keeps copying and windowing out of
        // the figure.
        for (std::size_t f = 0; f < frames; ++f) {
            fftw_execute(plan);
            benchmark::DoNotOptimize(out[0][0]);
        }
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
    setSamples(state, data.size());
}

// A long range cut into tile-sized jobs, submitted at once; timed until the last result arrives.
double poolSeconds(const SampleArray& channel, int workers) {
    SpectralEngine pool(workers);
    const std::int64_t job = 1 << 16;
    const auto start = std::chrono::steady_clock::now();
    int remaining = 0;
    QEventLoop loop;
    for (std::int64_t s = 0; s < static_cast<std::int64_t>(channel.size()); s += job) {
        ++remaining;
        // Continuations run on this thread because loop is their context, so the plain counter
        // needs no lock. Both remaining and loop are captured by reference and outlive the wait,
        // as the function returns only after exec() does. The channel must not be empty: quit() is
        // reached only from a finished job.
        pool.computeSpectrogramSegment(channel, 0, s, s + job, 512, 75, QStringLiteral("hann"))
            .then(&loop, [&](const QFuture<SpectrogramFrames>&) {
                if (--remaining == 0)
                    loop.quit();
            });
    }
    loop.exec();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the fastest repetition of each benchmark, in CPU ns per input sample: CPU time, because
// other builds may share the machine while this runs.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Skips the mean, median and similar rows that repetitions add, and runs without
            // iterations, which would divide by zero.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // The accumulated time is in seconds over all iterations: 2 s over 100 iterations is
            // 20,000,000 ns each, or about 19.07 ns per sample for 1,048,576 samples. at() throws
            // if a benchmark did not call setSamples.
            const double perSample = run.cpu_accumulated_time * 1e9 / static_cast<double>(run.iterations) /
                                     run.counters.at("samples");
            // Function name and arguments alone give engine/512/75, without the repeats suffix, so
            // the three repetitions compete for one entry. The keys in summarise must keep this
            // form.
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            auto found = best.find(name);
            if (found == best.end() || perSample < found->second)
                best[name] = perSample;
        }
    }
    std::map<std::string, double> best;
};

void summarise(const Collector& collector) {
    std::printf("\nN     overlap  engine ns/sample  reference ns/sample  speed-up  transform ns/sample  "
                "outside ns/sample  outside/transform\n");
    for (int size : {256, 512, 2048, 8192}) {
        for (int overlap : {0, 75}) {
            const auto best = [&](const char* name) {
                char key[64];
                std::snprintf(key, sizeof key, "%s/%d/%d", name, size, overlap);
                const auto found = collector.best.find(key);
                // A benchmark left out by a command-line filter has no entry; NaN then carries
                // through the ratios and is printed in its columns.
                return found == collector.best.end() ? std::nan("") : found->second;
            };
            const double fast = best("engine");
            const double slow = best("textbook");
            const double fft = best("fftwOnly");
            std::printf("%-5d %3d %%     %16.2f  %19.2f  %7.1fx  %19.2f  %17.2f  %17.2f\n", size, overlap,
                        fast, slow, slow / fast, fft, fast - fft, (fast - fft) / fft);
        }
    }
    char key[] = "engine/512/75";
    const auto picture = collector.best.find(key);
    if (picture != collector.best.end())
        std::printf("\npicture, N = 512, 75 %%: %.2f ns per input sample (goal <= 4)\n", picture->second);
    // Alternated and the best of five kept: the first runs also pay for planning and for the
    // first touch of the memory that the jobs' buffers reuse later. A range long enough to take a
    // few hundred milliseconds keeps the scheduler's hiccups small beside it.
    const SampleArray channel(noise(std::size_t{1} << 25));
    double one = std::numeric_limits<double>::infinity();
    double two = one;
    for (int run = 0; run < 5; ++run) {
        one = std::min(one, poolSeconds(channel, 1));
        two = std::min(two, poolSeconds(channel, 2));
    }
    // The sample and job counts in this text are literals: 2^25 samples in jobs of 2^16 make 512.
    // Change them together with the channel length or the job size.
    std::printf("\npool, N = 512, 75 %%, 33,554,432 samples in 512 jobs: 1 worker %.3f s, 2 workers %.3f s, "
                "speed-up %.2fx (goal >= 1.6)\n",
                one, two, one / two);
}

} // namespace

// The sizes and overlaps of the three registrations match the loops in summarise; a value added
// only here is measured but missing from the table.
BENCHMARK(engine)
    ->ArgsProduct({{256, 512, 2048, 8192}, {0, 75}})
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(textbook)
    ->ArgsProduct({{256, 512, 2048, 8192}, {0, 75}})
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fftwOnly)
    ->ArgsProduct({{256, 512, 2048, 8192}, {0, 75}})
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Has to exist before summarise runs, because the QEventLoop in poolSeconds relies on an
    // application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    summarise(collector);
    benchmark::Shutdown();
    return 0;
}
