// Deleting one second from the middle of a 10-second and of a 10-minute 384,000 Hz mono 16-bit
// recording through the real command bridge, then undoing: the time from the command to the committed
// document, and the undo, compared between the two files (goal: long / short below 1.5). Two views are
// measured: the file as opened (audio window at its start) and the view on the edited place (window
// around it). Then 100 deletions and 100 undos on the long file, with the peak resident memory
// (goal: below 400 MiB).
#include "audio/AudioDocument.h"
#include "audio/AudioEditor.h"
#include "audio/HostFileRange.h"
#include "audio/OpeningRules.h"
#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/ScriptedDialogProvider.h"
#include "host/UrlLauncher.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace kolibra;

constexpr quint32 kRate = 384'000;

class NoUrls : public UrlLauncher {
public:
    Result launch(const QString&) override { return {}; }
};

/** The view's selection and nothing else: the benchmark has no window, tiles or playback. */
class ViewStandIn : public EditTarget {
public:
    EditMarks marks;
    EditMarks editMarks() const override { return marks; }
    void selectRange(const EditSelection& selection) override { marks.selection = selection; }
    void clearSelection() override { marks = {}; }
    void fitDuration(double, double) override {}
    void clearTileCache() override {}
    void rewindPlayback() override {}
    void installAudioPlayback(const SampleChannels&, double) override {}
    void closeMenus() override {}
    void showError(const QString& key) override { qFatal("edit failed: %s", qPrintable(key)); }
};

/** A mono 16-bit recording of noise, written in 1 M-sample blocks. */
void writeRecording(const QString& path, qint64 frames) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-3000, 3000);
    bench::writeMonoPcm16(path, kRate, frames, [&](qint64, std::span<qint16> block) {
        for (qint16& sample : block) {
            sample = qint16(noise(random));
        }
    });
}

/** What the main window holds for one open sequence and its edits. */
struct Session {
    NoUrls urls;
    ScriptedDialogProvider dialogs;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};
    HostClient host{bridge};
    AudioDocument document{makeFileRangeReader(host)};
    ViewStandIn view;
    AudioEditor editor{document, view};
    int edits = 0;

    Session() {
        QObject::connect(&editor, &AudioEditor::audioEdited, [this] { ++edits; });
    }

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

    RangeResult read(qint64 start, qint64 count) {
        QFuture<RangeResult> r = readTimelineRange(document.state().timeline, double(start), double(count),
                                                   makeFileRangeReader(host));
        runUntil([&] { return r.isFinished(); });
        return r.result();
    }

    /** Opens `path` as the program does: header, timeline, the planned preview, and the whole file when
     *  it is small enough to be loaded completely. */
    void open(const QString& path) {
        document.clearDocument();
        std::optional<Result<WavMetadata>> metadata;
        host.readWavMetadata(path).then(QtFuture::Launch::Sync,
                                        [&](Result<WavMetadata> answer) { metadata = std::move(answer); });
        runUntil([&] { return metadata.has_value(); });
        const WavMetadata m = metadata->value();
        document.setWavMetadata(m);
        document.setSampleRate(m.sampleRate);
        document.setTimeline(timelineFromMetadata(path, m));
        document.setDuration(m.duration);
        const qint64 frames = qint64(m.sampleCount);
        const qint64 loaded = isCompleteLoadEligible(m) ? frames : planOpening(m, 1000).previewSampleCount;
        document.setChannels(read(0, loaded).channels, 0);
    }

    /** The window the program keeps around a one-second view of `seconds`: two seconds centred on it. */
    void viewAt(double seconds) {
        if (document.state().channels.front().size() == document.state().timeline->length) {
            return; // the whole file is in memory
        }
        const qint64 start = qint64((seconds - 0.5) * kRate);
        document.setChannels(read(start, 2 * kRate).channels, start);
    }

    /** Deletes [seconds, seconds + 1); answers the milliseconds until the edit is committed. */
    double deleteSecond(double seconds) {
        view.marks.selection = EditSelection{seconds, seconds + 1.0, 0};
        const int before = edits;
        QElapsedTimer timer;
        timer.start();
        editor.deleteSelection();
        runUntil([&] { return edits > before; });
        return double(timer.nsecsElapsed()) / 1e6;
    }

    double undo() {
        QElapsedTimer timer;
        timer.start();
        editor.undoLastEdit();
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

struct Figures {
    double commitMs = 0;
    double undoMs = 0;
};

/** Median commit and undo times of one-second deletions in the middle of `path`. */
Figures measure(const QString& path, bool viewOnTheEdit) {
    Session session;
    session.open(path);
    const double middle = session.document.state().duration / 2 - 0.5;
    std::vector<double> commits;
    std::vector<double> undos;
    for (int run = 0; run < 15; ++run) {
        if (viewOnTheEdit) {
            session.viewAt(middle);
        }
        commits.push_back(session.deleteSecond(middle));
        undos.push_back(session.undo());
    }
    return {bench::median(commits), bench::median(undos)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString shortPath = dir.filePath(QStringLiteral("short-384000-1-16.wav"));
    const QString longPath = dir.filePath(QStringLiteral("long-384000-1-16.wav"));
    writeRecording(shortPath, qint64(kRate) * 10);
    writeRecording(longPath, qint64(kRate) * 600);
    measure(longPath, true); // page cache and first-use costs, paid before anything is measured

    for (const bool viewOnTheEdit : {false, true}) {
        const Figures a = measure(shortPath, viewOnTheEdit);
        const Figures b = measure(longPath, viewOnTheEdit);
        std::printf("%s: commit %.2f ms (10 s) vs %.2f ms (10 min), ratio %.2f (goal < 1.5); "
                    "undo %.3f vs %.3f ms\n",
                    viewOnTheEdit ? "view on the edit" : "file as opened", a.commitMs, b.commitMs,
                    b.commitMs / a.commitMs, a.undoMs, b.undoMs);
    }
    std::printf("peak resident memory so far: %.1f MiB\n", double(bench::peakResidentKiB()) / 1024);

    // 100 deletions in the middle of the file as opened, then 100 undos.
    {
        Session session;
        session.open(longPath);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 100; ++i) {
            session.deleteSecond(session.document.state().duration / 2);
        }
        const double editsMs = double(timer.nsecsElapsed()) / 1e6;
        for (int i = 0; i < 100; ++i) {
            session.undo();
        }
        if (session.document.state().timeline->length != qint64(kRate) * 600 ||
            !session.document.state().undoHistory.empty()) {
            qFatal("the undos did not restore the file");
        }
        std::printf(
            "100 deletions (%.1f ms each) and 100 undos: peak resident memory %.1f MiB (goal < 400)\n",
            editsMs / 100, double(bench::peakResidentKiB()) / 1024);
    }
    // The same with the view following the edits: every commit reads a new audio window of 2,000,000
    // samples, and each history entry keeps the window it replaced.
    {
        Session session;
        session.open(longPath);
        for (int i = 0; i < 100; ++i) {
            const double middle = session.document.state().duration / 2;
            session.viewAt(middle);
            session.deleteSecond(middle);
        }
        for (int i = 0; i < 100; ++i) {
            session.undo();
        }
        std::printf("the same, view on the edits: peak resident memory %.1f MiB\n",
                    double(bench::peakResidentKiB()) / 1024);
    }
    return 0;
}
