#pragma once

#include "audio/AudioDocument.h"
#include "audio/SaveSink.h"

#include <QStringList>

namespace kolibra {

/** What a save wrote: the whole of one timeline as 16-bit PCM, and the content it replaced. */
struct WrittenSequence {
    QString path;
    /** The id of the timeline written; empty when the document had an audio window but no timeline. */
    QString timelineId;
    double sampleRate = 0.0;
    int channelCount = 1;
    qint64 sampleCount = 0;
    /** Where the samples start: after the header and the metadata chunks before them. */
    qint64 dataOffset = 44;
    ReplacedContent replaced;
};

/** The fields of the document that a successful save sets. */
struct SavedDocument {
    FileEntryPtr activeFile;
    WavMetadata metadata;
    TimelinePtr timeline;
    std::vector<AudioSnapshot> undoHistory;
    bool isDirty = true;
};

/** The header record of a 16-bit PCM file of `sampleCount` frames, as a save writes it. */
WavMetadata savedWavMetadata(double sampleRate, int channelCount, qint64 sampleCount, qint64 dataOffset = 44);

/** The distinct files read by the file segments of the current timeline and of every undo step. */
QStringList readFilePaths(const AudioDocumentState& state);

/**
 * The document once `written` is on disk. The active file takes the written path and its name, and the
 * metadata describes the 16-bit file. The flag is cleared only when the document still holds the
 * timeline that was written (an edit made during the save stays unsaved), and every undo step counts
 * as unsaved, since none of them is what the file now holds.
 *
 * A save over a file that timelines read changes what their file segments would find at their
 * positions. The written timeline is therefore read from the new file from then on, and every other
 * timeline (undo steps, an edit made meanwhile) reads the replaced file's samples from the kept content.
 * Rewritten timelines get new ids, so nothing cached from a read that met the file mid-replacement is
 * used again.
 */
SavedDocument documentAfterSave(const AudioDocumentState& state, const WrittenSequence& written);

} // namespace kolibra
