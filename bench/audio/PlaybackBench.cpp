// Rendering cost of the players as a real-time factor (seconds of sound made per second of one core),
// against plain linear interpolation of the same source measured in the same run; goal: every player at
// least 50 times real time. Then the delay from a play request to the first sound on a 10-minute
// 384,000 Hz file read through the command bridge, at its start and in its middle, in output blocks;
// goal: at most 2 blocks plus one chunk read.
#include "audio/AudioDocument.h"
#include "audio/BufferHeterodynePlayer.h"
#include "audio/HostFileRange.h"
#include "audio/MediaElementPlayer.h"
#include "audio/OfflineAudioOutput.h"
#include "audio/StreamingAudioPlayer.h"
#include "audio/StreamingHeterodynePlayer.h"
#include "audio/Timeline.h"
#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/ScriptedDialogProvider.h"
#include "host/UrlLauncher.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using namespace kolibra;

// At normal speed a player consumes 384000 / 48000 = 8 source samples for each output frame.
constexpr double kSourceRate = 384000;
constexpr double kOutputRate = 48000;

// Counts the CPU time of the calling thread only, so sleeping and work done on other threads do
// not enter the real-time factors. Only the difference of two calls is meaningful.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void spin(int ms = 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

// Tests `done` before handling events, so a condition that already holds returns at once. After
// 120 seconds qFatal ends the process.
template <typename Done> void runUntil(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 120'000) {
            qFatal("no answer within two minutes");
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

std::vector<float> sweep(double seconds) {
    std::vector<float> samples(std::size_t(seconds * kSourceRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kSourceRate;
        // The factor in front of `t` climbs from 30000 to just under 32000 within each 0.1 s and
        // then drops back; the peak amplitude is 0.5.
        samples[i] = float(0.5 * std::sin(2 * M_PI * (30000 + 20000 * std::fmod(t, 0.1)) * t));
    }
    return samples;
}

// The reader keeps a reference to `samples`, so the vector must outlive the reader and whatever
// source holds it.
AudioRangeReader memoryReader(const std::vector<float>& samples) {
    return [&samples](qint64 start, qint64 count) {
        // Clips a request that runs past the end: with 23,040,000 samples, 1,536,000 asked for at
        // 23,000,000 gives 40,000. `start` must not lie beyond the end, or the count turns
        // negative.
        const qint64 n = std::min<qint64>(count, qint64(samples.size()) - start);
        RangeResult range;
        range.channels.emplace_back(std::vector<float>(samples.begin() + start, samples.begin() + start + n));
        range.startSample = start;
        range.sampleCount = n;
        // The future is already finished when it is returned, so no file access enters the
        // rendering costs.
        return QtFuture::makeReadyFuture(range);
    };
}

/** Real-time factor of `seconds` of output taken from `output` in 4,096-frame pieces. */
double realTimeFactor(OfflineAudioOutput& output, double seconds) {
    // Rounds down to whole blocks: 20 s is 234.375 blocks, so 234 are taken. The result below
    // therefore uses the 19.968 s really rendered, not `seconds`.
    const auto blocks = qsizetype(seconds * kOutputRate / 4096);
    const double start = cpuSeconds();
    for (qsizetype i = 0; i < blocks; ++i) {
        output.takeMono(4096);
        // Lets events queued on this thread run between blocks; their CPU time counts towards the
        // player's cost.
        spin();
    }
    return double(blocks) * 4096 / kOutputRate / (cpuSeconds() - start);
}

/** Plain linear interpolation of the same source at `step`: the cost of reading without filtering. */
double interpolationFactor(const std::vector<float>& samples, double step, double seconds) {
    const auto frames = qsizetype(seconds * kOutputRate);
    std::vector<float> out(static_cast<std::size_t>(frames));
    const double start = cpuSeconds();
    double position = 0;
    // Resetting the position once it reaches the last index keeps `k + 1` inside the vector. The
    // source needs at least two samples, because the first frame reads `samples[1]` before any
    // check.
    const double end = double(samples.size() - 1);
    for (qsizetype i = 0; i < frames; ++i) {
        const auto k = std::size_t(position);
        const double f = position - double(k);
        out[std::size_t(i)] = float(samples[k] + (samples[k + 1] - samples[k]) * f);
        position += step;
        if (position >= end) {
            position = 0;
        }
    }
    const double used = cpuSeconds() - start;
    // The volatile store gives the output an observable use; without it the optimizer could drop
    // the whole loop and the time would mean nothing.
    volatile float sink = out[std::size_t(frames / 2)];
    (void)sink;
    return seconds / used;
}

// The ratio to interpolation is only printed: 200x against a reference of 400x shows 0.50. The
// verdict depends on the factor of 50 alone.
void report(const char* name, double factor, double reference) {
    std::printf("%-44s %8.1fx real time  (%5.2f of plain interpolation)  goal >= 50x: %s\n", name, factor,
                factor / reference, factor >= 50 ? "met" : "NOT MET");
}

void renderingCosts() {
    const std::vector<float> source = sweep(60.0);
    // `streamed` reads from the local `source`, so the players using it are confined to the scopes
    // below and are gone before the vector is.
    const auto streamed = std::make_shared<const StreamedSource>(
        StreamedSource{1, double(source.size()) / kSourceRate, memoryReader(source), kSourceRate});
    for (double rate : {1.0, 0.1, 10.0}) {
        OfflineAudioOutput output(kOutputRate);
        StreamingAudioPlayer player(output, {[] {}, [] {}, [] {}, [](double) {}});
        player.configure(streamed);
        player.setRate(rate);
        player.playFrom(0);
        // The clock starts only once the player is active, which keeps the start-up wait out of
        // the factor.
        runUntil([&] { return player.active(); });
        // At rate 10, 4 s of output use up 40 s of the 60 s source; 20 s would need 200 s and run
        // past its end.
        const double seconds = rate >= 10 ? 4.0 : 20.0;
        const double factor = realTimeFactor(output, seconds);
        char name[64];
        std::snprintf(name, sizeof name, "streamed, 384 kHz, rate %g", rate);
        // The step follows the playing rate: 8 source samples per frame at rate 1, 0.8 at 0.1 and
        // 80 at 10.
        report(name, factor, interpolationFactor(source, kSourceRate * rate / kOutputRate, seconds));
    }
    {
        OfflineAudioOutput output(kOutputRate);
        MediaElementPlayer player(output, {[] {}, [] {}, [] {}, [](double) {}});
        // Four seconds of source stretched tenfold last 40 s, enough for the 20 s measured.
        player.install(
            {SampleArray(std::vector<float>(source.begin(), source.begin() + qsizetype(kSourceRate * 4)))},
            kSourceRate, 0.1);
        player.playFrom(0);
        report("in memory, 384 kHz, time-stretched to 1/10", realTimeFactor(output, 20.0),
               interpolationFactor(source, kSourceRate * 0.1 / kOutputRate, 20.0));
    }
    {
        OfflineAudioOutput output(kOutputRate);
        BufferHeterodynePlayer player(output, {[] {}, [] {}});
        HeterodyneStart options;
        // The end lies well beyond the 20 s rendered, so the measurement does not reach it.
        options.endTime = 60.0;
        options.frequency = 40000;
        options.samples = SampleArray(source);
        options.sampleRate = kSourceRate;
        player.start(options);
        report("heterodyne in memory, 384 kHz", realTimeFactor(output, 20.0),
               interpolationFactor(source, kSourceRate / kOutputRate, 20.0));
    }
    {
        OfflineAudioOutput output(kOutputRate);
        StreamingHeterodynePlayer player(output, {[] {}, [] {}});
        HeterodyneStart options;
        options.endTime = 60.0;
        options.frequency = 40000;
        // Takes the shared streamed source in place of `samples`, hence the wait for `active()`
        // that the in-memory case does without.
        options.source = streamed;
        player.start(options);
        runUntil([&] { return player.active(); });
        report("heterodyne streamed, 384 kHz", realTimeFactor(output, 20.0),
               interpolationFactor(source, kSourceRate / kOutputRate, 20.0));
    }
}

class NoUrls : public UrlLauncher {
public:
    Result launch(const QString&) override { return {}; }
};

void writeRecording(const QString& path, qint64 frames) {
    bench::writeMonoPcm16(path, quint32(kSourceRate), frames, [](qint64 first, std::span<qint16> block) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            // The phase comes from the absolute sample index, so the 2000 Hz tone continues
            // unbroken across blocks. One period is 192 samples, so sound begins right after a
            // zero at both start positions tested.
            block[i] = qint16(8000 * std::sin(2 * M_PI * 2000 * double(first + qint64(i)) / kSourceRate));
        }
    });
}

void startDelays() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.wav"));
    const auto frames = qint64(600 * kSourceRate);
    writeRecording(path, frames);
    NoUrls urls;
    // The bridge is built on `dialogs` and `urls`, and the host on the bridge; declared in this
    // order, they are destroyed in reverse, each user before what it uses.
    ScriptedDialogProvider dialogs;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};
    HostClient host{bridge};
    const FileRangeReader readFile = makeFileRangeReader(host);
    const TimelinePtr timeline = timelineFromFile(path, kSourceRate, 1, double(frames));
    const auto source = std::make_shared<const StreamedSource>(
        StreamedSource{1, 600.0, makeAudioRangeReader(timeline, readFile), kSourceRate});
    // One block lasts 4096 / 48000 s, about 85.3 ms.
    const double blockMs = 4096 / kOutputRate * 1000;
    for (double at : {0.0, 300.0}) {
        // One chunk read alone, elsewhere in the file so that the page cache does not help the play below.
        QElapsedTimer timer;
        timer.start();
        // Reads 4 s, or 1,536,000 samples, at 100 s and at 400 s, while playback starts at 0 s and
        // 300 s.
        QFuture<RangeResult> read =
            source->readSampleRange(qint64((at + 100) * kSourceRate), qint64(4 * kSourceRate));
        runUntil([&] { return read.isFinished(); });
        const double chunkMs = double(timer.nsecsElapsed()) / 1e6;

        OfflineAudioOutput output(kOutputRate);
        StreamingAudioPlayer player(output, {[] {}, [] {}, [] {}, [](double) {}});
        player.configure(source);
        // Restarted after the player is built and configured, so the delay covers the play
        // request, the wait until it is active and the blocks up to the first sound.
        timer.restart();
        player.playFrom(at);
        runUntil([&] { return player.active(); });
        double firstMs = -1;
        while (firstMs < 0) {
            const auto block = output.takeMono(4096);
            // Blocks that are entirely zero count as silence; one non-zero sample ends the search.
            // Blocks are pulled without pacing, so the delay is computing and reading time, not
            // playing time.
            if (std::any_of(block.begin(), block.end(), [](float s) { return s != 0.0F; })) {
                firstMs = double(timer.nsecsElapsed()) / 1e6;
            }
            spin();
        }
        // With a chunk read of 40 ms the limit would be 2 * 85.3 + 40, about 210.7 ms.
        const double goalMs = 2 * blockMs + chunkMs;
        std::printf("first sound at %5.0f s of a 10-minute 384 kHz file: %7.1f ms = %5.2f blocks "
                    "(one chunk read %6.1f ms; goal <= %6.1f ms): %s\n",
                    at, firstMs, firstMs / blockMs, chunkMs, goalMs, firstMs <= goalMs ? "met" : "NOT MET");
    }
}

} // namespace

int main(int argc, char** argv) {
    // The application object must exist before either part runs, since both process events through
    // it. A missed goal is only printed; the exit code stays 0.
    QCoreApplication app(argc, argv);
    renderingCosts();
    startDelays();
    return 0;
}
