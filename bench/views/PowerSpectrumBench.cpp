#include "support/BenchSupport.h"
#include "views/power/PowerSpectrumRun.h"
#include "views/spectral/SpectralEngine.h"
#include "views/spectral/SpectrogramComputation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFuture>
#include <cmath>
#include <cstdio>
#include <random>

// The power spectrum of a 10-minute 384,000 Hz selection, streamed through the power worker in
// pieces, against the spectral engine's pure frame computation (spectrogram frames at the same FFT
// size and 75 % overlap) over the same samples; and the peak resident memory of the whole run.
// Goals: ratio <= 1.5, peak < 400 MiB. The samples come from one 2,000,000-sample piece handed out
// again for every piece, so that neither side pays for making them.

namespace {

using namespace kolibra;

constexpr double sampleRate = 384000;
constexpr qint64 totalSamples = qint64(600 * sampleRate);
constexpr int fftSize = 512;

SampleArray piece() {
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<float> samples(std::size_t(PowerSpectrumRun::maxChunkSamples));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / sampleRate;
        samples[i] = float(0.3 * std::sin(2 * M_PI * 42000 * t) * (0.5 + 0.5 * std::sin(2 * M_PI * 12 * t))) +
                     noise(random);
    }
    return SampleArray(std::move(samples));
}

double powerSpectrumSeconds(SpectralEngine& engine, const SampleArray& samples, std::size_t& points) {
    PowerSpectrumJob job;
    job.firstSample = 0;
    job.sampleCount = totalSamples;
    job.fftSize = fftSize;
    job.windowKind = QStringLiteral("hann");
    job.sampleRate = sampleRate;
    job.read = [samples](qint64 start, qint64 count) {
        RangeResult result;
        result.startSample = start;
        result.sampleCount = count;
        result.channels = {samples.mid(0, count)};
        return QtFuture::makeReadyFuture(std::move(result));
    };
    PowerSpectrumRun run(engine, std::move(job));
    QEventLoop loop;
    QObject::connect(&run, &PowerSpectrumRun::finished, &loop,
                     [&](std::optional<std::vector<PowerSpectrumPoint>> result) {
                         points = result ? result->size() : 0;
                         loop.quit();
                     });
    QElapsedTimer timer;
    timer.start();
    run.start();
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e9;
}

double frameSeconds(const SampleArray& samples) {
    QElapsedTimer timer;
    timer.start();
    std::size_t frames = 0;
    for (qint64 start = 0; start < totalSamples; start += PowerSpectrumRun::maxChunkSamples) {
        const qint64 count = std::min(PowerSpectrumRun::maxChunkSamples, totalSamples - start);
        SpectrogramRequest request;
        request.samples = samples.mid(0, count);
        request.endSample = count;
        request.fftSize = fftSize;
        request.overlap = 75;
        request.windowKind = QStringLiteral("hann");
        frames += computeSpectrogramFrames(request).frames.size();
    }
    std::printf("reference frames: %zu\n", frames);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const SampleArray samples = piece();
    SpectralEngine engine(1);
    std::size_t points = 0;
    {
        // Plans the transform size before either side is timed.
        SpectrogramRequest plan;
        plan.samples = samples.mid(0, 4096);
        plan.endSample = 4096;
        plan.fftSize = fftSize;
        plan.windowKind = QStringLiteral("hann");
        computeSpectrogramFrames(plan);
    }
    const double power = powerSpectrumSeconds(engine, samples, points);
    const qint64 peakAfterPower = bench::peakResidentKiB();
    const double reference = frameSeconds(samples);
    std::printf("power spectrum of %lld samples (FFT %d): %.2f s, %zu points\n",
                static_cast<long long>(totalSamples), fftSize, power, points);
    std::printf("pure frame computation over the same samples: %.2f s\n", reference);
    std::printf("ratio power / frames: %.2f (goal <= 1.5)\n", power / reference);
    std::printf("peak resident memory after the power spectrum: %.1f MiB (goal < 400)\n",
                double(peakAfterPower) / 1024);
    return 0;
}
