// Exporting a 6000 x 2800 PNG of an oscillogram and a spectrogram redrawn from cached tiles, against
// encoding the same number of pixels as a PNG from a plain image, in the same run. Goal: the export
// costs at most twice the plain encoding.
#include "support/BenchSupport.h"
#include "views/export/ExportComposer.h"
#include "views/export/ExportEncoding.h"
#include "views/export/ExportPanels.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace kolibra;

constexpr double kSampleRate = 384'000;
constexpr int kFftSize = 512;
constexpr double kViewDuration = 4;
const QSize kOutput(6000, 2800);

// Two-second tiles of random levels (fixed seed) and a noisy tone as the audio window.
std::vector<ExportPanel> panels(GraphChromeView& view, AppliedSettings& settings) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> decibels(-120.0F, 0.0F);
    LaneSpectrogram lane;
    lane.viewDuration = kViewDuration;
    const auto tileSamples = static_cast<qint64>(kSampleRate * 2);
    for (int t = 0; t < int(kViewDuration / 2); ++t) {
        auto block = std::make_shared<SpectrogramFrames>();
        block->fftSize = kFftSize;
        block->hopSize = kFftSize;
        block->startSample = std::max<qint64>(0, t * tileSamples - kFftSize);
        block->frames.resize(std::size_t(tileSamples / kFftSize + 2) * std::size_t(kFftSize / 2));
        for (float& value : block->frames) {
            value = decibels(random);
        }
        lane.tiles.push_back({t * tileSamples, (t + 1) * tileSamples, block});
    }
    std::vector<float> samples(std::size_t(kSampleRate * kViewDuration));
    std::normal_distribution<float> noise(0, 0.05F);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = float(0.4 * std::sin(2 * M_PI * 40000 * double(i) / kSampleRate)) + noise(random);
    }
    view.viewDuration = kViewDuration;
    view.visibleEnd = kViewDuration;
    view.frequencyMax = kSampleRate / 2;
    return {oscillogramExportPanel(QStringLiteral("OSCILLOGRAM"), {1300, 200},
                                   {SampleArray(std::move(samples)), 0, kSampleRate, 0, kViewDuration, 0},
                                   settings, false, view),
            spectrogramExportPanel(QStringLiteral("SPECTROGRAM"), {1300, 400}, std::move(lane), kSampleRate,
                                   settings, view)};
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    GraphChromeView view;
    AppliedSettings settings;
    const std::vector<ExportPanel> shown = panels(view, settings);
    const ExportFrame frame = exportFrame(settings, view);

    QImage composed;
    const double exportTime = bench::medianSeconds(3, [&] {
        composed = composeCanvasExport(shown, frame, kOutput, true);
        encodeCanvasExport(composed, QStringLiteral("png"));
    });
    // The same pixels, already composed: only the encoding is left.
    const QImage plain = composed.copy();
    const double plainTime =
        bench::medianSeconds(3, [&] { encodeCanvasExport(plain, QStringLiteral("png")); });
    std::printf("export of a %d x %d PNG from cached tiles: %.3f s\n", kOutput.width(), kOutput.height(),
                exportTime);
    std::printf("the same pixels written as a PNG from a plain image: %.3f s\n", plainTime);
    std::printf("ratio %.2f (goal <= 2)\n", exportTime / plainTime);
    return 0;
}
