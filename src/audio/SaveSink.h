#pragma once

#include "host/Result.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <span>

namespace kolibra {

/** What a committed save replaced, as far as the open sequence still reads it. */
struct ReplacedContent {
    /** Those of the paths the sequence reads that named the file the save replaced. */
    QStringList replacedPaths;
    /** Where the samples the replaced file held are read from now; empty when nothing reads them. */
    QString keptPath;
    /** Keeps `keptPath` readable for as long as a file segment holds it. */
    std::shared_ptr<const void> keepAlive;
};

/**
 * The file a save writes: it takes the place of its target only when committed, so until then, and
 * after any failure, the target keeps its content. Dropping an uncommitted sink discards what was
 * written. Used from one worker thread at a time.
 */
class SaveSink {
public:
    virtual ~SaveSink() = default;

    virtual Result<std::monostate> write(std::span<const char> bytes) = 0;
    /**
     * Writes frames [startSample, startSample + count) of the WAV file at `path` as `channelCount`
     * channels of 16-bit PCM: the bytes that reading them through the sample-range command and writing
     * them back would give, without the round trip. Answers false, having written nothing, when this sink
     * does not read files or the file does not hold those frames as its header says; the caller then
     * reads them the usual way, which meets the same file as before.
     */
    virtual Result<bool> writeFileFrames(const QString& /*path*/, qint64 /*startSample*/, qint64 /*count*/,
                                         int /*channelCount*/) {
        return false;
    }
    /**
     * Puts the written file in the target's place. When some of `readPaths` (the files the sequence and
     * its undo steps read) name the target, the content it had is kept readable (ReplacedContent).
     */
    virtual Result<ReplacedContent> commit(const QStringList& readPaths) = 0;
};

} // namespace kolibra
