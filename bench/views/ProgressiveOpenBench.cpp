// Opening a short and a long recording through the document, the real command bridge and the
// progressive spectrogram: time to the first published tile and to the whole visible range, at the
// start and in the middle of each file; then 50 half-width scroll steps in the long file, counting the
// tiles taken from the cache. Goals: long/short below 1.5; each step computes only newly exposed
// tiles; peak resident memory below 400 MiB.
#include "audio/AudioDocument.h"
#include "audio/HostFileRange.h"
#include "audio/OpeningRules.h"
#include "audio/Timeline.h"
#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/HostRecords.h"
#include "host/ScriptedDialogProvider.h"
#include "host/UrlLauncher.h"
#include "support/BenchSupport.h"
#include "views/spectral/SpectralEngine.h"
#include "views/tiles/ProgressiveSpectrogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

using namespace kolibra;

constexpr quint32 kRate = 384'000;
constexpr int kFftSize = 512;

class NoUrls : public UrlLauncher {
public:
    Result launch(const QString&) override { return {}; }
};

/** A mono 16-bit recording of noise and a sweeping tone, written in 1 M-sample blocks. */
void writeRecording(const QString& path, qint64 frames) {
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0F, 300.0F);
    bench::writeMonoPcm16(path, kRate, frames, [&](qint64 first, std::span<qint16> block) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            const double t = double(first + qint64(i)) / kRate;
            const double tone = 8000 * std::sin(2 * M_PI * (30000 + 20000 * std::fmod(t, 0.1)) * t);
            block[i] = qint16(std::clamp(tone + noise(random), -32768.0, 32767.0));
        }
    });
}

/** Everything the main window would hold for one open sequence. */
struct Session {
    NoUrls urls;
    ScriptedDialogProvider dialogs;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};
    HostClient host{bridge};
    AudioDocument document{makeFileRangeReader(host)};
    SpectralEngine engine;
    ProgressiveSpectrogram spectrogram{spectrogramComputer(engine), engine.workerCount()};

    /** Runs the event loop until `done` holds; a run that failed would otherwise wait forever. */
    template <typename Done> void runUntil(Done done) {
        QEventLoop loop;
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 120'000) {
                qFatal("no answer within two minutes");
            }
            loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }

    /** Opens `path` as the program does: header, file-backed timeline, then the preview it plans. */
    void open(const QString& path) {
        document.clearDocument();
        std::optional<Result<WavMetadata>> metadata;
        host.readWavMetadata(path).then(QtFuture::Launch::Sync,
                                        [&](Result<WavMetadata> answer) { metadata = std::move(answer); });
        runUntil([&] { return metadata.has_value(); });
        if (!metadata->ok()) {
            qFatal("%s", qPrintable(metadata->error()));
        }
        const WavMetadata m = metadata->value();
        document.setActiveFile(std::make_shared<const FileEntry>(FileEntry::file(path)));
        document.setWavMetadata(m);
        document.setSampleRate(m.sampleRate);
        document.setTimeline(timelineFromMetadata(path, m));
        document.setDuration(m.duration);
        QFuture<RangeResult> preview =
            readTimelineRange(document.state().timeline, 0, double(planOpening(m, 1000).previewSampleCount),
                              makeFileRangeReader(host));
        runUntil([&] { return preview.isFinished(); });
        document.setChannels(preview.result().channels);
    }

    SpectrogramInputs inputs(double viewStart, double viewDuration) const {
        const AudioDocumentState& s = document.state();
        SpectrogramInputs in;
        in.activeFilePath = s.activeFile->path;
        in.audioSourceKey = s.timeline->id;
        in.hasProgressiveSource = true;
        in.audioVersion = s.audioVersion;
        in.audioWindowStartSample = s.audioWindowStartSample;
        in.sampleRate = s.sampleRate;
        in.totalSamples = s.timeline->length;
        in.viewStart = viewStart;
        in.viewDuration = viewDuration;
        in.lanes = {{0, s.channels.front()}};
        in.fftSize = kFftSize;
        in.windowKind = QStringLiteral("hann");
        return in;
    }

    /** Reads and computes the two-second tile at `startSample` alone, outside any run and cache. */
    double oneTileMs(qint64 startSample, double viewDuration) {
        const SpectrogramInputs in = inputs(0, viewDuration);
        const double overlap = effectiveOverlap(0, in.boxWidth, in.sampleRate, viewDuration, kFftSize);
        const qint64 tile = tileSamples(in.sampleRate, kFftSize);
        QElapsedTimer timer;
        timer.start();
        QFuture<RangeResult> read = document.readAudioRange()(startSample - kFftSize, tile + 2 * kFftSize);
        runUntil([&] { return read.isFinished(); });
        const RangeResult audio = read.result();
        QFuture<SpectrogramFrames> frames =
            engine.computeSpectrogramSegment(audio.channels.front(), audio.startSample, startSample,
                                             startSample + tile, kFftSize, overlap, in.windowKind);
        runUntil([&] { return frames.isFinished(); });
        return double(timer.nsecsElapsed()) / 1e6;
    }

    /** Shows a view; answers (ms to the first tile, ms to the whole view). */
    std::pair<double, double> show(double viewStart, double viewDuration) {
        const SpectrogramInputs in = inputs(viewStart, viewDuration);
        const std::size_t expected = planSpectrogramRun(in).tasks.size();
        QElapsedTimer timer;
        timer.start();
        double first = -1;
        spectrogram.setInputs(in, document.readAudioRange());
        const auto published = [&] {
            const auto& lanes = spectrogram.spectrograms();
            const std::size_t tiles = lanes.empty() ? 0 : lanes.front().tiles.size();
            if (tiles > 0 && first < 0) {
                first = double(timer.nsecsElapsed()) / 1e6;
            }
            return tiles == expected;
        };
        runUntil(published);
        return {first, double(timer.nsecsElapsed()) / 1e6};
    }
};

struct Figures {
    double firstMs = 0;
    double wholeMs = 0;
};

/** Opens the file and shows one second at `position` (0 = start, 0.5 = middle). */
Figures openAndShow(Session& session, const QString& path, double position) {
    QElapsedTimer timer;
    timer.start();
    session.open(path);
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    const double duration = session.document.state().duration;
    const auto [first, whole] = session.show(std::max(0.0, duration * position - 0.5), 1.0);
    return {openMs + first, openMs + whole};
}

QString g_shortPath;
QString g_longPath;
std::map<std::string, Figures> g_figures;

void BM_OpenAndShow(benchmark::State& state, bool longFile, double position, const char* name) {
    std::vector<double> first;
    std::vector<double> whole;
    for (auto _ : state) {
        Session session; // fresh caches every time
        const Figures f = openAndShow(session, longFile ? g_longPath : g_shortPath, position);
        state.SetIterationTime(f.firstMs / 1000);
        first.push_back(f.firstMs);
        whole.push_back(f.wholeMs);
    }
    // Medians: a run that the scheduler happened to delay says nothing about the file's length.
    g_figures[name] = {bench::median(first), bench::median(whole)};
    state.counters["first_tile_ms"] = g_figures[name].firstMs;
    state.counters["whole_view_ms"] = g_figures[name].wholeMs;
}

void BM_Scroll(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        session.open(g_longPath);
        session.show(0, 1);

        // For scale: one two-second tile read and computed alone, as a run would for a 1 s view.
        const double oneTileMs = session.oneTileMs(qint64(kRate) * 300, 1.0);

        session.show(0, 1);
        qint64 fromCache = 0;
        qint64 computed = 0;
        qint64 worstStep = 0;
        double stepMs = 0;
        for (int step = 1; step <= 50; ++step) {
            const qint64 start = session.spectrogram.tileCache().computationsStarted();
            stepMs += session.show(step * 0.5, 1).second;
            const qint64 made = session.spectrogram.tileCache().computationsStarted() - start;
            const qint64 shown = qint64(session.spectrogram.spectrograms().front().tiles.size());
            computed += made;
            fromCache += shown - made;
            worstStep = std::max(worstStep, made);
        }
        state.SetIterationTime(stepMs / 1000);
        state.counters["tiles_from_cache"] = double(fromCache);
        state.counters["tiles_computed"] = double(computed);
        state.counters["most_tiles_in_a_step"] = double(worstStep);
        state.counters["step_per_tile"] = stepMs / 50 / oneTileMs;
        std::printf(
            "scroll: 50 steps of 0.5 s, %lld tiles from the cache, %lld computed, at most %lld per step; "
            "mean step %.2f ms = %.2f x one tile (%.2f ms)\n",
            static_cast<long long>(fromCache), static_cast<long long>(computed),
            static_cast<long long>(worstStep), stepMs / 50, stepMs / 50 / oneTileMs, oneTileMs);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_shortPath = dir.filePath(QStringLiteral("short-384000-1-16.wav"));
    g_longPath = dir.filePath(QStringLiteral("long-384000-1-16.wav"));
    writeRecording(g_shortPath, qint64(kRate) * 5);
    writeRecording(g_longPath, qint64(kRate) * 600);
    {
        // Costs paid once per process (transform plans, the files' first trip through the page cache)
        // are not the file's length: pay them before anything is measured.
        Session warmUp;
        openAndShow(warmUp, g_shortPath, 0.5);
        openAndShow(warmUp, g_longPath, 0.5);
    }

    benchmark::RegisterBenchmark("open/short/start", BM_OpenAndShow, false, 0.0, "short-start")
        ->UseManualTime()
        ->Iterations(7)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open/short/middle", BM_OpenAndShow, false, 0.5, "short-middle")
        ->UseManualTime()
        ->Iterations(7)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open/long/start", BM_OpenAndShow, true, 0.0, "long-start")
        ->UseManualTime()
        ->Iterations(7)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open/long/middle", BM_OpenAndShow, true, 0.5, "long-middle")
        ->UseManualTime()
        ->Iterations(7)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scroll/long", BM_Scroll)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const char* where : {"start", "middle"}) {
        const Figures a = g_figures[std::string("short-") + where];
        const Figures b = g_figures[std::string("long-") + where];
        std::printf(
            "%s: first tile %.1f ms (5 s) vs %.1f ms (10 min), ratio %.2f; whole view %.1f vs %.1f ms, "
            "ratio %.2f (goal < 1.5)\n",
            where, a.firstMs, b.firstMs, b.firstMs / a.firstMs, a.wholeMs, b.wholeMs, b.wholeMs / a.wholeMs);
    }
    std::printf("peak resident memory: %.1f MiB (goal < 400)\n", double(bench::peakResidentKiB()) / 1024);
    return 0;
}
