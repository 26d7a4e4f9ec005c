/*
 * Works out what a document holds once a save has replaced a file on disk. It lists the files the
 * timelines read, describes the 16-bit file written, and builds the new document fields,
 * redirecting timelines whose source was replaced. A timeline that reads none of the replaced
 * paths keeps its shared object and its id. The state passed in is not modified.
 */
#include "audio/SavedDocument.h"

#include "audio/OpeningRules.h"
#include "host/HostRecords.h"

#include <algorithm>

namespace kolibra {

namespace {

bool readsAny(const Timeline& timeline, const QStringList& paths) {
    return std::any_of(timeline.segments.begin(), timeline.segments.end(), [&](const SegmentPtr& segment) {
        return segment->kind == SegmentKind::File && paths.contains(segment->path);
    });
}

TimelinePtr onKeptContent(const Timeline& timeline, const ReplacedContent& replaced) {
    std::vector<SegmentPtr> segments;
    segments.reserve(timeline.segments.size());
    for (const SegmentPtr& segment : timeline.segments) {
        if (segment->kind == SegmentKind::File && replaced.replacedPaths.contains(segment->path)) {
            // Start and length stay as they were, because the kept content holds the same samples
            // at the same positions. Each new segment also takes a share in `keepAlive`, so the
            // kept file stays readable while any of them exists.
            segments.push_back(makeFileSegment(replaced.keptPath, segment->startSample, segment->length,
                                               segment->channelCount, replaced.keepAlive));
        } else {
            segments.push_back(segment);
        }
    }
    return makeTimeline(timeline.sampleRate, timeline.channelCount, std::move(segments));
}

} // namespace

WavMetadata savedWavMetadata(double sampleRate, int channelCount, qint64 sampleCount, qint64 dataOffset) {
    // At least one channel, so the block size below is never zero for a missing count.
    const auto channels = std::uint16_t(std::max(1, channelCount));
    WavMetadata m;
    m.audioFormat = 1;
    m.channels = channels;
    m.sampleRate = std::uint32_t(std::max(0.0, sampleRate));
    // Two bytes per sample: stereo at 48,000 Hz gives 192,000 bytes a second and blocks of 4, so
    // 1,000 frames take 4,000 bytes.
    m.byteRate = m.sampleRate * channels * 2;
    m.blockAlign = std::uint16_t(channels * 2);
    m.bitsPerSample = 16;
    m.dataOffset = std::uint64_t(std::max<qint64>(0, dataOffset));
    m.sampleCount = std::uint64_t(std::max<qint64>(0, sampleCount));
    m.dataSize = m.sampleCount * m.blockAlign;
    m.duration = sampleRate > 0 ? double(m.sampleCount) / sampleRate : 0.0;
    return m;
}

QStringList readFilePaths(const AudioDocumentState& state) {
    QStringList paths;
    const auto collect = [&](const TimelinePtr& timeline) {
        // A null timeline counts as one without segments.
        for (const SegmentPtr& segment : timeline ? timeline->segments : std::vector<SegmentPtr>{}) {
            if (segment->kind == SegmentKind::File && !paths.contains(segment->path)) {
                paths.append(segment->path);
            }
        }
    };
    collect(state.timeline);
    for (const AudioSnapshot& snapshot : state.undoHistory) {
        collect(snapshot.timeline);
    }
    return paths;
}

SavedDocument documentAfterSave(const AudioDocumentState& state, const WrittenSequence& written) {
    const ReplacedContent& replaced = written.replaced;
    const auto moved = [&](const TimelinePtr& timeline) -> TimelinePtr {
        if (!timeline || replaced.replacedPaths.isEmpty() || !readsAny(*timeline, replaced.replacedPaths)) {
            return timeline;
        }
        // This can also match an undo step, when an edit made during the save pushed the written
        // timeline into the history.
        if (timeline->id == written.timelineId) {
            return timelineFromFile(written.path, timeline->sampleRate, timeline->channelCount,
                                    double(timeline->length));
        }
        return onKeptContent(*timeline, replaced);
    };

    SavedDocument saved;
    // Fields other than path and name carry over from the active file, or keep their defaults when
    // there is none.
    FileEntry file = state.activeFile ? *state.activeFile : FileEntry{};
    file.path = written.path;
    file.name = fileNameOfPath(written.path);
    saved.activeFile = std::make_shared<const FileEntry>(std::move(file));
    saved.metadata =
        savedWavMetadata(written.sampleRate, written.channelCount, written.sampleCount, written.dataOffset);
    saved.timeline = moved(state.timeline);
    // The id comes from the old state, since `moved` may have returned a rewritten timeline with a
    // new id, and comparing that would leave a finished save marked dirty. Without a timeline the
    // id is empty and matches a save that wrote none.
    const QString currentId = state.timeline ? state.timeline->id : QString();
    saved.isDirty = currentId != written.timelineId;
    saved.undoHistory = state.undoHistory;
    for (AudioSnapshot& snapshot : saved.undoHistory) {
        snapshot.timeline = moved(snapshot.timeline);
        snapshot.isDirty = true;
    }
    return saved;
}

} // namespace kolibra
