/*
 * Reads ranges of a timeline into one float array per channel, asynchronously. readTimelineRange
 * copies memory segments straight into zeroed output and queues file segments as pieces, which
 * readPiece fetches one after another before it fulfils the promise. readInChunks works a level
 * higher: it splits a long request to any range reader into chunks and goes back to the event loop
 * between them. makeAudioRangeReader joins the two by wrapping a timeline as such a reader. The
 * state of a read lives in a shared object that the pending callbacks keep alive.
 */
#include "audio/TimelineReading.h"

#include "audio/FutureSupport.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

// NaN becomes the lower bound, since it would pass through std::clamp and has no defined integer
// value.
qint64 wholeClamped(double value, qint64 lo, qint64 hi) {
    if (std::isnan(value)) {
        return lo;
    }
    return qint64(std::clamp(std::trunc(value), double(lo), double(hi)));
}

/** Copies up to `count` samples of `source` to `target` at `offset`, never past either end. */
void copyInto(std::vector<float>& target, qint64 offset, const SampleArray& source, qint64 sourceOffset,
              qint64 count) {
    // A negative offset drops the samples that fall before the target. With offset -3, count 10
    // and a target of 5, skip is 3 and at most 5 samples are copied, from the fourth on.
    const qint64 start = std::max<qint64>(0, offset);
    const qint64 skip = start - offset;
    // Can be negative when the ranges do not meet, hence the test before copying.
    const qint64 n =
        std::min({count - skip, qint64(target.size()) - start, source.size() - sourceOffset - skip});
    if (n > 0) {
        std::copy_n(source.data() + sourceOffset + skip, n, target.begin() + start);
    }
}

// One request to the file reader. fileStart counts from the beginning of the file, outputOffset
// from the beginning of the requested range.
struct FilePiece {
    QString path;
    qint64 fileStart = 0;
    qint64 count = 0;
    qint64 outputOffset = 0;
};

/** One timeline read in progress; its pieces are read one after the other. */
struct TimelineRead {
    TimelinePtr timeline;
    FileRangeReader readFileRange;
    // Filled with zeros at the start, so whatever an answer fails to cover stays silent.
    std::vector<std::vector<float>> output;
    std::vector<FilePiece> pieces;
    qint64 start = 0;
    qint64 count = 0;
    std::shared_ptr<QPromise<RangeResult>> promise = startedPromise<RangeResult>();

    // Moves the samples out, so it may be called once, when the last piece is in.
    RangeResult result() {
        RangeResult r;
        for (std::vector<float>& channel : output) {
            r.channels.emplace_back(std::move(channel));
        }
        r.sampleRate = timeline->sampleRate;
        r.duration = timeline->sampleRate > 0 ? double(count) / timeline->sampleRate : 0.0;
        r.startSample = start;
        r.sampleCount = count;
        r.totalSamples = timeline->length;
        // The start is clamped so that start plus count stays within the timeline; equal counts
        // therefore mean the read began at 0.
        r.complete = count == timeline->length;
        return r;
    }
};

// Handles one piece and calls itself for the next from the success handler, which keeps a single
// file request open at a time. A read without pieces is fulfilled on the first call.
void readPiece(const std::shared_ptr<TimelineRead>& read, std::size_t index) {
    if (index == read->pieces.size()) {
        fulfil(*read->promise, read->result());
        return;
    }
    const FilePiece& piece = read->pieces[index];
    QFuture<RangeResult> answer;
    // The reader may throw instead of returning a failed future; both end up as a rejection of the
    // same promise.
    try {
        answer = read->readFileRange(piece.path, piece.fileStart, piece.count);
    } catch (...) {
        reject(*read->promise, std::current_exception());
        return;
    }
    whenSettled(
        answer, nullptr,
        [read, index](const RangeResult& range) {
            const FilePiece& p = read->pieces[index];
            // An answer without channels leaves zeros for this piece and the read goes on.
            if (!range.channels.empty()) {
                for (std::size_t k = 0; k < read->output.size(); ++k) {
                    // Channels the file lacks repeat its first one, so a mono file sounds on both
                    // sides of a stereo timeline.
                    const SampleArray& source =
                        k < range.channels.size() ? range.channels[k] : range.channels[0];
                    copyInto(read->output[k], p.outputOffset, source, 0, p.count);
                }
            }
            readPiece(read, index + 1);
        },
        [read](std::exception_ptr error) { reject(*read->promise, error); });
}

} // namespace

// The byte limit of 67,108,864 allows 2,097,152 frames for 8 channels, which the sample limit cuts
// to 2,000,000; 16 channels get 1,048,576. The lower bound of 1 keeps the loop over pieces moving
// forward.
qint64 framesPerRead(int channelCount) {
    return std::clamp<qint64>(maxReadSampleBytes / (qint64(sizeof(float)) * std::max(1, channelCount)), 1,
                              maxFileReadSamples);
}

QFuture<RangeResult> readTimelineRange(TimelinePtr timeline, double startSample, double sampleCount,
                                       FileRangeReader readFileRange) {
    auto read = std::make_shared<TimelineRead>();
    read->timeline = std::move(timeline);
    read->readFileRange = std::move(readFileRange);
    const Timeline& t = *read->timeline;
    read->start = wholeClamped(startSample, 0, t.length);
    // Depends on the clamped start: in a timeline of 100, start 90 and count 50 leave 10 samples.
    read->count = wholeClamped(sampleCount, 0, t.length - read->start);
    read->output.assign(std::size_t(std::max(1, t.channelCount)),
                        std::vector<float>(std::size_t(read->count), 0.0f));

    const qint64 end = read->start + read->count;
    qint64 segmentStart = 0;
    // An empty request skips the segments, so no pieces are queued and the future is fulfilled at
    // once.
    for (const SegmentPtr& segment : read->count > 0 ? t.segments : std::vector<SegmentPtr>{}) {
        const qint64 segmentEnd = segmentStart + segment->length;
        if (segmentEnd > read->start && segmentStart < end) {
            const qint64 from = std::max(read->start, segmentStart);
            const qint64 to = std::min(end, segmentEnd);
            if (segment->kind == SegmentKind::File) {
                const qint64 piece = framesPerRead(t.channelCount);
                // A stereo stretch of 5,000,000 samples becomes pieces of 2,000,000, 2,000,000 and
                // 1,000,000. If the read starts at 100 in a segment that begins at 80 with
                // startSample 1000, the first piece starts at file sample 1020 and output offset
                // 0.
                for (qint64 offset = 0; offset < to - from; offset += piece) {
                    read->pieces.push_back(
                        {segment->path, segment->startSample + (from - segmentStart) + offset,
                         std::min(piece, to - from - offset), from - read->start + offset});
                }
            } else if (!segment->channels.empty()) {
                for (std::size_t k = 0; k < read->output.size(); ++k) {
                    const SampleArray& source =
                        k < segment->channels.size() ? segment->channels[k] : segment->channels[0];
                    copyInto(read->output[k], from - read->start, source, from - segmentStart, to - from);
                }
            }
        }
        // Has to advance for skipped segments too, since positions follow from the lengths of all
        // earlier ones.
        segmentStart = segmentEnd;
    }
    QFuture<RangeResult> future = read->promise->future();
    readPiece(read, 0);
    return future;
}

namespace {

struct ChunkedRead {
    AudioRangeReader reader;
    // Becomes null when the object is destroyed, which is how a read notices that nobody is
    // waiting any more.
    QPointer<QObject> context;
    qint64 start = 0;
    qint64 count = 0;
    double sampleRate = 0.0;
    qint64 chunk = 0;
    std::vector<std::vector<float>> output;
    std::shared_ptr<QPromise<RangeResult>> promise = startedPromise<RangeResult>();

    RangeResult result() {
        RangeResult r;
        for (std::vector<float>& channel : output) {
            r.channels.emplace_back(std::move(channel));
        }
        // The division relies on readInChunks having refused rates that are not positive.
        r.duration = double(count) / sampleRate;
        r.sampleCount = count;
        r.startSample = start;
        return r;
    }
};

void readChunk(const std::shared_ptr<ChunkedRead>& read, qint64 offset) {
    if (!read->context) {
        return; // the requester is gone: dropping the promise cancels the read
    }
    if (offset >= read->count) {
        fulfil(*read->promise, read->result());
        return;
    }
    QFuture<RangeResult> answer;
    try {
        // The last chunk is shortened to what is left: 2,500 samples in chunks of 1,000 end with a
        // request for 500.
        answer = read->reader(read->start + offset, std::min(read->chunk, read->count - offset));
    } catch (...) {
        reject(*read->promise, std::current_exception());
        return;
    }
    whenSettled(
        answer, read->context.data(),
        [read, offset](const RangeResult& range) {
            // The channel count is known from the first answer on and stays fixed; extra channels
            // in later answers are ignored, and missing ones stay at zero.
            if (offset == 0) {
                read->output.assign(range.channels.size(),
                                    std::vector<float>(std::size_t(read->count), 0.0f));
            }
            for (std::size_t k = 0; k < range.channels.size() && k < read->output.size(); ++k) {
                // Samples go where the answer says they start, not where they were asked for. In a
                // read from 1000, an answer starting at 3000 lands at output offset 2000.
                copyInto(read->output[k], range.startSample - read->start, range.channels[k], 0,
                         range.channels[k].size());
            }
            // A zero-delay timer hands control back to the event loop before the next chunk.
            QTimer::singleShot(0, read->context.data(),
                               [read, offset] { readChunk(read, offset + read->chunk); });
        },
        [read](std::exception_ptr error) { reject(*read->promise, error); });
}

} // namespace

QFuture<RangeResult> readInChunks(AudioRangeReader reader, qint64 sampleCount, double sampleRate,
                                  QObject* context, qint64 startSample, qint64 maxChunkSamples) {
    // The negated comparison also catches a NaN rate. A chunk size of 0 has to be refused because
    // the offset would never advance.
    if (sampleCount <= 0 || !(sampleRate > 0) || maxChunkSamples <= 0) {
        RangeResult empty;
        empty.startSample = startSample;
        return QtFuture::makeReadyFuture(empty);
    }
    auto read = std::make_shared<ChunkedRead>();
    read->reader = std::move(reader);
    // Must not be null: readChunk would take that for a requester already gone and drop the
    // promise.
    read->context = context;
    read->start = startSample;
    read->count = sampleCount;
    read->sampleRate = sampleRate;
    read->chunk = maxChunkSamples;
    QFuture<RangeResult> future = read->promise->future();
    readChunk(read, 0);
    return future;
}

AudioRangeReader makeAudioRangeReader(TimelinePtr timeline, FileRangeReader readFileRange) {
    // The reader shares ownership of the timeline, and it copies readFileRange for each call
    // because it can be called again.
    return [timeline = std::move(timeline), readFileRange = std::move(readFileRange)](
               qint64 startSample, qint64 sampleCount) -> QFuture<RangeResult> {
        if (!timeline) {
            RangeResult empty;
            empty.startSample = startSample;
            return QtFuture::makeReadyFuture(empty);
        }
        return readTimelineRange(timeline, double(startSample), double(sampleCount), readFileRange);
    };
}

} // namespace kolibra
