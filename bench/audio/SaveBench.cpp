// Ctrl+S on a 10-minute 384 kHz mono 16-bit recording (460 MB) with one small edit in the middle,
// saved over its own path through the real command bridge and the atomic writer, against `cp` of the
// same file measured in the same run. Goals: save/cp wall time at most 3; peak resident memory during
// the save below 400 MiB (memory must not grow with the recording's length).
#include "audio/AudioDocument.h"
#include "audio/HostAudioFiles.h"
#include "audio/SequenceSaver.h"
#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/HostRecords.h"
#include "host/ScriptedDialogProvider.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace kolibra;

constexpr quint32 kRate = 384'000;
constexpr qint64 kFrames = qint64(kRate) * 600;

class NoUrls : public UrlLauncher {
public:
    Result launch(const QString&) override { return {}; }
};

void writeRecording(const QString& path) {
    bench::writeMonoPcm16(path, kRate, kFrames, [](qint64 first, std::span<qint16> block) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = qint16(8000 * std::sin(double(first + qint64(i)) * 0.37));
        }
    });
}

/** Starts the peak resident memory again from what the process holds now. */
void resetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        qFatal("cannot copy %s", qPrintable(from));
    }
}

QString g_source;
QString g_work;
QString g_copy;
double g_cpMs = 0;
double g_saveMs = 0;
qint64 g_peakKiB = 0;

void BM_Cp(benchmark::State& state) {
    for (auto _ : state) {
        QFile::remove(g_copy);
        QElapsedTimer timer;
        timer.start();
        QProcess cp;
        cp.start(QStringLiteral("cp"), {g_source, g_copy});
        cp.waitForFinished(-1);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        g_cpMs = g_cpMs == 0 ? ms : std::min(g_cpMs, ms);
    }
}

void BM_Save(benchmark::State& state) {
    NoUrls urls;
    ScriptedDialogProvider dialogs;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};
    HostClient host{bridge};
    HostAudioFiles files{host, dialogs};
    for (auto _ : state) {
        state.PauseTiming();
        copyFile(g_source, g_work);
        AudioDocument document{[&files](const QString& path, qint64 start, qint64 count) {
            return files.readFileRange(path, start, count);
        }};
        SequenceSaver saver{document, files};
        document.setActiveFile(std::make_shared<const FileEntry>(FileEntry::file(g_work)));
        const TimelinePtr opened = timelineFromFile(g_work, kRate, 1, double(kFrames));
        document.setTimeline(opened);
        // One small edit in the middle: 0.1 s replaced by silence, the opened file kept for undo.
        AudioSnapshot snapshot;
        snapshot.timeline = opened;
        document.setUndoHistory({snapshot});
        document.setTimeline(replaceTimelineRange(*opened, {kFrames / 2, kFrames / 2 + 38400},
                                                  {makeBufferSegment({SampleArray::zeros(38400)}, 1)}));
        document.setIsDirty(true);
        resetPeakResident();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        QFuture<bool> saved = saver.save();
        QEventLoop loop;
        while (!saved.isFinished()) {
            loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        if (!saved.result() || QFile(g_work).size() != 44 + kFrames * 2) {
            state.SkipWithError("the save failed");
            return;
        }
        g_saveMs = g_saveMs == 0 ? ms : std::min(g_saveMs, ms);
        g_peakKiB = std::max(g_peakKiB, bench::peakResidentKiB());
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Beside the build tree rather than in a memory-backed /tmp: the save is measured on a disk.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/save-bench-XXXXXX"));
    g_source = dir.filePath(QStringLiteral("long-384000-1-16.wav"));
    g_work = dir.filePath(QStringLiteral("work.wav"));
    g_copy = dir.filePath(QStringLiteral("copy.wav"));
    writeRecording(g_source);

    benchmark::RegisterBenchmark("cp", BM_Cp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("save", BM_Save)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("save %.0f ms vs cp %.0f ms (best of 3): ratio %.2f (goal <= 3)\n", g_saveMs, g_cpMs,
                g_saveMs / g_cpMs);
    std::printf("peak resident memory during the save: %.1f MiB (goal < 400; the file is %.0f MB)\n",
                double(g_peakKiB) / 1024, double(44 + kFrames * 2) / 1e6);
    return 0;
}
