// Reviewing a batch of 20-second recordings at 384 kHz. Measures, from the key press that moves to the
// next row, the time to the first spectrogram tile of its recording: opened through the command bridge
// as the main window opens it, once with the recording read ahead while the previous one was shown and
// once without (the reference, in the same run). Goal: <= 100 ms with read-ahead. Then counts the key
// presses a review takes per recording for a label and the move, with and without advance after
// labelling (goal: <= 2).
#include "audio/AudioDocument.h"
#include "audio/HostAudioFiles.h"
#include "audio/OpeningRules.h"
#include "audio/ReadAheadFiles.h"
#include "audio/Timeline.h"
#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/KvStoreFile.h"
#include "host/ScriptedDialogProvider.h"
#include "host/UrlLauncher.h"
#include "review/LabelWriter.h"
#include "review/ReviewController.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "support/BenchSupport.h"
#include "table/FileMatching.h"
#include "table/HostTableFiles.h"
#include "table/TableModel.h"
#include "views/spectral/SpectralEngine.h"
#include "views/tiles/ProgressiveSpectrogram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace kolibra;

constexpr quint32 kRate = 384'000;
constexpr int kFftSize = 512;
constexpr int kRecordings = 6;

class NoUrls : public UrlLauncher {
public:
    Result launch(const QString&) override { return {}; }
};

void writeRecording(const QString& path, int seed) {
    std::mt19937 random{std::uint32_t(seed)};
    std::normal_distribution<float> noise(0.0F, 300.0F);
    bench::writeMonoPcm16(path, kRate, qint64(kRate) * 20, [&](qint64 first, std::span<qint16> block) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            const double t = double(first + qint64(i)) / kRate;
            const double call = std::fmod(t, 0.1) < 0.005 ? 9000 * std::sin(2 * M_PI * 45000 * t) : 0.0;
            block[i] = qint16(std::clamp(call + noise(random), -32768.0, 32767.0));
        }
    });
}

template <typename Done> void runUntil(Done done) {
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 120'000) {
            qFatal("no answer within two minutes");
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

template <typename T> T await(QFuture<T> future) {
    runUntil([&] { return future.isFinished(); });
    return future.result();
}

/** The main window's side of one review: the bridge, the file access with its read-ahead, the views. */
struct Session {
    NoUrls urls;
    ScriptedDialogProvider dialogs;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};
    HostClient host{bridge};
    HostAudioFiles plain{host, dialogs};
    ReadAheadFiles ahead{plain};
    AudioFileAccess* files = &plain;
    AudioDocument document{[this](const QString& path, qint64 start, qint64 count) {
        return files->readFileRange(path, start, count);
    }};
    SpectralEngine engine;
    ProgressiveSpectrogram spectrogram{spectrogramComputer(engine), engine.workerCount()};

    /** Opens `path` as the loader does (header, chunks, preview) and answers the ms to the first tile. */
    double openToFirstTile(const QString& path) {
        QElapsedTimer timer;
        timer.start();
        const Result<WavMetadata> metadata = await(files->readWavMetadata(path));
        if (!metadata.ok() || !await(files->readWavChunks(path)).ok()) {
            qFatal("the recording did not open");
        }
        const WavMetadata& m = metadata.value();
        const OpeningPlan plan = planOpening(m, 1000);
        document.clearDocument();
        document.setActiveFile(std::make_shared<const FileEntry>(FileEntry::file(path)));
        document.setWavMetadata(m);
        document.setSampleRate(m.sampleRate);
        document.setTimeline(timelineFromMetadata(path, m));
        document.setDuration(m.duration);
        document.setChannels(await(files->readFileRange(path, 0, plan.previewSampleCount)).channels);

        const AudioDocumentState& s = document.state();
        SpectrogramInputs in;
        in.activeFilePath = path;
        in.audioSourceKey = s.timeline->id;
        in.hasProgressiveSource = true;
        in.audioVersion = s.audioVersion;
        in.sampleRate = s.sampleRate;
        in.totalSamples = s.timeline->length;
        in.viewStart = 0;
        in.viewDuration = plan.initialViewDuration;
        in.lanes = {{0, s.channels.front()}};
        in.fftSize = kFftSize;
        in.windowKind = QStringLiteral("hann");
        spectrogram.setInputs(in, document.readAudioRange());
        runUntil([&] {
            const auto& lanes = spectrogram.spectrograms();
            return !lanes.empty() && !lanes.front().tiles.empty();
        });
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

std::vector<QString> g_paths;
double g_plainMs = 0;
double g_aheadMs = 0;

/** Steps through the recordings; with read-ahead, each next one is read while the current is shown. */
void BM_KeyToFirstPicture(benchmark::State& state, bool readAhead) {
    std::vector<double> times;
    for (auto _ : state) {
        Session session;
        session.files = readAhead ? static_cast<AudioFileAccess*>(&session.ahead) : &session.plain;
        for (std::size_t i = 0; i < g_paths.size(); ++i) {
            if (readAhead) {
                // The reviewer looks at recording i - 1 meanwhile: a second is plenty to read it.
                session.ahead.readAhead(g_paths[i]);
                runUntil([&] { return session.ahead.holds(g_paths[i]); });
            }
            times.push_back(session.openToFirstTile(g_paths[i]));
        }
        state.SetIterationTime(times.back() / 1000);
    }
    (readAhead ? g_aheadMs : g_plainMs) = bench::median(times);
    state.counters["first_picture_ms"] = bench::median(times);
}

/** Never asked: no scan runs in the key count. */
class NoTableFiles : public TableFileAccess {
public:
    QFuture<Result<std::optional<CsvFile>>> selectCsvFile() override { return {}; }
    QFuture<Result<QString>> saveCsvFile(const std::optional<QString>&, const QString&, bool,
                                         TextEncoding) override {
        return {};
    }
    QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() override { return {}; }
    QFuture<Result<QList<WavMatch>>> scanWavMatches(const QString&, const QStringList&) override {
        return {};
    }
};

class NoRecordings : public RecordingChunkAccess {
public:
    QFuture<Result<WavChunkList>> readWavChunks(const QString&) override { return {}; }
    QFuture<Result<std::monostate>> writeWavChunk(const QString&, const QByteArray&,
                                                  const QByteArray&) override {
        return {};
    }
};

/**
 * Labels every row of a 50-row table by key presses, as a reviewer does: the value's digit, then Enter
 * when the label did not move on. Answers the presses per row.
 */
double keyPressesPerRecording(bool advance) {
    QTemporaryDir dir;
    KvStore store(std::make_unique<KvStoreFile>(dir.filePath(QStringLiteral("store.json"))));
    EventBus bus;
    NoTableFiles tableFiles;
    NoRecordings recordings;
    TableModel table;
    TableRows rows;
    for (int i = 0; i < 50; ++i) {
        rows.append({QStringLiteral("r%1.wav").arg(i), QString()});
    }
    table.commitGrid({QStringLiteral("file"), QStringLiteral("validated")}, rows, false);
    FileMatcher matcher(table, tableFiles, store, bus);
    LabelWriter writer(recordings);
    ReviewController review(table, matcher, bus, writer);
    review.session().setColumn(1);
    review.session().setValues({QStringLiteral("Myotis"), QStringLiteral("Nyctalus")});
    review.session().setAdvance(advance);
    review.session().start();
    const auto press = [&review](int key) {
        if (const ReviewAction* action = reviewActionForKey({key, false, false})) {
            review.trigger(*action);
        }
    };
    int presses = 0;
    for (int row = 0; row < rows.size(); ++row) {
        press(Qt::Key_1 + row % 2);
        ++presses;
        if (table.selection().active.row == row && row + 1 < rows.size()) {
            press(Qt::Key_Return);
            ++presses;
        }
    }
    const ReviewCounts counts = review.counts();
    if (counts.labelled != rows.size() || table.selection().active.row != rows.size() - 1) {
        qFatal("the review did not label every row");
    }
    return double(presses) / double(rows.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    for (int i = 0; i < kRecordings; ++i) {
        g_paths.push_back(dir.filePath(QStringLiteral("r%1-384000-1-16.wav").arg(i)));
        writeRecording(g_paths.back(), i);
    }
    {
        // Transform plans and the files' first trip through the page cache are paid before measuring.
        Session warmUp;
        for (const QString& path : g_paths) {
            warmUp.openToFirstTile(path);
        }
    }
    benchmark::RegisterBenchmark("review/next/without-read-ahead", BM_KeyToFirstPicture, false)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("review/next/read-ahead", BM_KeyToFirstPicture, true)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("key to first picture, 20 s at 384 kHz: %.1f ms with read-ahead, %.1f ms without, "
                "ratio %.2f (goal <= 100 ms with read-ahead)\n",
                g_aheadMs, g_plainMs, g_aheadMs / g_plainMs);
    std::printf("key presses per recording for a label and the move: %.2f with advance after labelling, "
                "%.2f without (goal <= 2)\n",
                keyPressesPerRecording(true), keyPressesPerRecording(false));
    std::printf("peak resident memory: %.1f MiB\n", double(bench::peakResidentKiB()) / 1024);
    return 0;
}
