// Ctrl+S on a 10-minute 384 kHz mono recording with one cut of 0.1 s in the middle, saved over its own
// path through the real command bridge and the atomic writer, once from a 16-bit source (461 MB) and
// once from a 24-bit one (691 MB, written as 16-bit). The reference is a durable copy of the bytes the
// save wrote (`cp` of the saved file, then fsync), measured in the same run between the saves, so both
// pay the same disk and the same load. Goals: save / durable copy at most 1.5 for the 16-bit source and
// 3 for the 24-bit one; peak resident memory during a save below 100 MiB (memory must not grow with the
// recording's length).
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
#include <QFutureWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

using namespace kolibra;

constexpr quint32 kRate = 384'000;
constexpr qint64 kFrames = qint64(kRate) * 600;
constexpr qint64 kCut = kRate / 10;
constexpr int kRuns = 3;

class NoUrls : public UrlLauncher {
public:
    Result launch(const QString&) override { return {}; }
};

double sampleAt(qint64 index) {
    return std::sin(double(index) * 0.37) * 0.25;
}

void write16(const QString& path) {
    bench::writeMonoPcm16(path, kRate, kFrames, [](qint64 first, std::span<qint16> block) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = qint16(32768 * sampleAt(first + qint64(i)));
        }
    });
}

/** A mono 24-bit PCM WAV file of the same signal, written a million samples at a time. */
void write24(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    QByteArray header(44, '\0');
    char* h = header.data();
    std::memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(quint32(36 + kFrames * 3), h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(1, h + 22);
    qToLittleEndian<quint32>(kRate, h + 24);
    qToLittleEndian<quint32>(kRate * 3, h + 28);
    qToLittleEndian<quint16>(3, h + 32);
    qToLittleEndian<quint16>(24, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(quint32(kFrames * 3), h + 40);
    file.write(header);
    std::vector<char> block(3 << 20);
    for (qint64 done = 0; done < kFrames;) {
        const qint64 n = std::min<qint64>(1 << 20, kFrames - done);
        for (qint64 i = 0; i < n; ++i) {
            const auto v = qint32(8388608 * sampleAt(done + i));
            std::memcpy(block.data() + 3 * i, &v, 3);
        }
        file.write(block.data(), n * 3);
        done += n;
    }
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

/** `cp from to`, then fsync of the copy: the bytes made durable as plainly as the system can. */
double durableCopyMs(const QString& from, const QString& to) {
    QFile::remove(to);
    ::sync();
    QElapsedTimer timer;
    timer.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), {from, to});
    cp.waitForFinished(-1);
    QFile copy(to);
    if (cp.exitCode() != 0 || !copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0) {
        qFatal("cannot copy %s", qPrintable(from));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Saving {
    NoUrls urls;
    ScriptedDialogProvider dialogs;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};
    HostClient host{bridge};
    HostAudioFiles files{host, dialogs};

    /** Saves `work` over itself after the cut; answers the wall time, the peak memory in `peakKiB`. */
    double saveMs(const QString& work, qint64& peakKiB) {
        AudioDocument document{[this](const QString& path, qint64 start, qint64 count) {
            return files.readFileRange(path, start, count);
        }};
        SequenceSaver saver{document, files};
        document.setActiveFile(std::make_shared<const FileEntry>(FileEntry::file(work)));
        const TimelinePtr opened = timelineFromFile(work, kRate, 1, double(kFrames));
        document.setTimeline(opened);
        // The cut as the editor makes it: the opened file kept for undo.
        AudioSnapshot snapshot;
        snapshot.timeline = opened;
        document.setUndoHistory({snapshot});
        document.setTimeline(replaceTimelineRange(*opened, {kFrames / 2, kFrames / 2 + kCut}, {}));
        document.setIsDirty(true);
        ::sync();
        resetPeakResident();

        QElapsedTimer timer;
        timer.start();
        QFuture<bool> saved = saver.save();
        // The event loop sleeps between events, as the window's does.
        QFutureWatcher<bool> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(saved);
        if (!saved.isFinished()) {
            loop.exec();
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!saved.result() || QFile(work).size() != 44 + (kFrames - kCut) * 2) {
            qFatal("the save of %s failed", qPrintable(work));
        }
        peakKiB = std::max(peakKiB, bench::peakResidentKiB());
        return ms;
    }
};

struct Figures {
    double saveMs = 0;
    double copyMs = 0;
};

/** Best of kRuns saves of `source` and of kRuns durable copies of what they wrote, taken in turn. */
Figures measure(Saving& saving, const QString& source, const QString& work, const QString& copy,
                qint64& peakKiB) {
    Figures best{1e300, 1e300};
    for (int run = 0; run < kRuns; ++run) {
        copyFile(source, work);
        best.saveMs = std::min(best.saveMs, saving.saveMs(work, peakKiB));
        best.copyMs = std::min(best.copyMs, durableCopyMs(work, copy));
    }
    QFile::remove(work);
    QFile::remove(copy);
    return best;
}

void report(const char* name, const Figures& f, double goal) {
    std::printf("save from %s: now %.0f ms, reference (durable copy of the saved bytes) %.0f ms, ratio %.2f "
                "(goal <= %.1f) %s\n",
                name, f.saveMs, f.copyMs, f.saveMs / f.copyMs, goal,
                f.saveMs / f.copyMs <= goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Beside the build tree rather than in a memory-backed /tmp: the save is measured on a disk.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/save-bench-XXXXXX"));
    const QString work = dir.filePath(QStringLiteral("work.wav"));
    const QString copy = dir.filePath(QStringLiteral("copy.wav"));
    Saving saving;
    qint64 peakKiB = 0;

    const QString source16 = dir.filePath(QStringLiteral("long-384000-1-16.wav"));
    write16(source16);
    const Figures from16 = measure(saving, source16, work, copy, peakKiB);
    QFile::remove(source16);
    const QString source24 = dir.filePath(QStringLiteral("long-384000-1-24.wav"));
    write24(source24);
    const Figures from24 = measure(saving, source24, work, copy, peakKiB);

    std::printf("best of %d, the saved file %.0f MB\n", kRuns, double(44 + (kFrames - kCut) * 2) / 1e6);
    report("16-bit", from16, 1.5);
    report("24-bit", from24, 3.0);
    const double peakMiB = double(peakKiB) / 1024;
    std::printf("peak resident memory during the saves: %.1f MiB (goal < 100) %s\n", peakMiB,
                peakMiB < 100 ? "met" : "NOT met");
    return 0;
}
