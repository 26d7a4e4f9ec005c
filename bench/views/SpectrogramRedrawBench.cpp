// One redraw of a 1,000,000-pixel spectrogram from cached tiles, against a baseline loop that writes
// the same image with one colour-table lookup per pixel. Goal: the redraw costs at most twice the
// baseline.
#include "views/render/CanvasSize.h"
#include "views/render/SpectrogramPalette.h"
#include "views/render/SpectrogramRenderer.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kolibra;

constexpr double kSampleRate = 384'000;
constexpr int kFftSize = 512;
constexpr double kViewDuration = 10;

// tiles holds raw pointers into blocks, so blocks must reach its final size before tiles is filled
// and must not grow later. Moving a Scene keeps the pointers valid, as a moved vector hands over
// its storage; a copy would still point into the source.
struct Scene {
    std::vector<SpectrogramFrames> blocks;
    std::vector<SpectrogramTileView> tiles;
    SpectrogramRenderInput input;
    QSize size;
};

// Two-second tiles at overlap 0 over a 10 s view, filled with random dB values (fixed seed).
const Scene& scene() {
    static const Scene built = [] {
        Scene s;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> decibels(-120.0F, 0.0F);
        const auto tileSamples = static_cast<std::int64_t>(kSampleRate * 2);
        const int tileCount = static_cast<int>(kViewDuration / 2);
        s.blocks.resize(std::size_t(tileCount));
        for (int t = 0; t < tileCount; ++t) {
            SpectrogramFrames& block = s.blocks[std::size_t(t)];
            block.fftSize = kFftSize;
            block.hopSize = kFftSize;
            // Blocks after the first start one frame early, and the two extra frames below cover
            // both edges. Tile 1 spans samples 768,000 to 1,536,000; its block starts at 767,488
            // and holds 768,000 / 512 + 2 = 1,502 frames, ending at 1,536,512. For tile 0 the
            // early start would be negative, so it is clamped to 0.
            block.startSample = std::max<std::int64_t>(0, t * tileSamples - kFftSize);
            const auto frames = std::size_t(tileSamples / kFftSize + 2);
            block.frames.resize(frames * std::size_t(kFftSize / 2));
            for (float& value : block.frames) {
                value = decibels(random);
            }
        }
        for (int t = 0; t < tileCount; ++t) {
            s.tiles.push_back({t * tileSamples, (t + 1) * tileSamples, &s.blocks[std::size_t(t)]});
        }
        s.input.tiles = s.tiles;
        s.input.viewDuration = kViewDuration;
        s.input.sampleRate = kSampleRate;
        s.input.frequencyMax = kSampleRate / 2;
        s.input.palette = QStringLiteral("prism");
        // A 2000 x 1000 box, capped at 1,000,000 device pixels.
        s.size = canvasPixelSize(QSizeF(2000, 1000), 1, kSpectrogramPixelCap);
        return s;
    }();
    return built;
}

void spectrogramRedraw(benchmark::State& state) {
    const Scene& s = scene();
    QImage image;
    ensureCanvas(image, s.size);
    for (auto _ : state) {
        renderSpectrogram(image, s.input);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = double(s.size.width()) * s.size.height();
}

void colourTableBaseline(benchmark::State& state) {
    const Scene& s = scene();
    QImage image;
    ensureCanvas(image, s.size);
    const auto table = spectrogramColorTable(u"prism", 0);
    std::mt19937 random(11);
    // One random index per pixel is drawn before the timed loop, which leaves only the lookup and
    // the write to measure. Indices run from 0 to 255, so the table needs 256 entries.
    std::vector<std::uint8_t> indices(std::size_t(s.size.width()) * std::size_t(s.size.height()));
    for (auto& index : indices) {
        index = static_cast<std::uint8_t>(random());
    }
    for (auto _ : state) {
        const std::uint8_t* index = indices.data();
        for (int y = 0; y < image.height(); ++y) {
            // Each row is fetched through scanLine because rows may be padded; the cast needs a
            // 32-bit pixel format.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                line[x] = (*table)[*index++];
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

// MinTime adds /min_time:1.000 to the reported name, which main looks up literally, so the two
// must change together.
BENCHMARK(spectrogramRedraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(colourTableBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's time per iteration so that the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Times are per iteration in the benchmark's own unit; both registrations use
            // milliseconds, so their ratio has no unit. A later run of the same name replaces the
            // earlier one.
            times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }
    std::map<std::string, std::pair<double, double>> times; // real, CPU
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto redraw = reporter.times.find("spectrogramRedraw/min_time:1.000");
    const auto baseline = reporter.times.find("colourTableBaseline/min_time:1.000");
    // If a filter leaves out either benchmark, no ratio is printed. Otherwise 3 ms against 2 ms
    // gives 1.50.
    if (redraw != reporter.times.end() && baseline != reporter.times.end()) {
        std::printf("redraw / colour-table baseline: %.2f wall, %.2f CPU (goal <= 2.00)\n",
                    redraw->second.first / baseline->second.first,
                    redraw->second.second / baseline->second.second);
    }
    benchmark::Shutdown();
    return 0;
}
