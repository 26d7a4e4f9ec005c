#include "audio/SavedDocument.h"

#include "host/HostRecords.h"

#include <gtest/gtest.h>

using namespace kolibra;

namespace {

const QString original = QStringLiteral("/rec/night.wav");

SegmentPtr buffer(qint64 length) {
    return makeBufferSegment({SampleArray::zeros(length)}, 1);
}

AudioSnapshot snapshotOf(TimelinePtr timeline) {
    AudioSnapshot snapshot;
    snapshot.timeline = std::move(timeline);
    snapshot.isDirty = false;
    return snapshot;
}

/** A file opened, then its first 10 samples deleted: the opened timeline is the undo step. */
AudioDocumentState editedDocument() {
    AudioDocumentState state;
    state.activeFile = std::make_shared<const FileEntry>(FileEntry::file(original));
    const TimelinePtr opened = timelineFromFile(original, 1000, 1, 100);
    state.timeline = replaceTimelineRange(*opened, {0, 10}, {});
    state.undoHistory = {snapshotOf(opened)};
    state.isDirty = true;
    return state;
}

WrittenSequence writtenOver(const AudioDocumentState& state, const QString& path, bool replacedRead) {
    WrittenSequence written;
    written.path = path;
    written.timelineId = state.timeline->id;
    written.sampleRate = 1000;
    written.channelCount = 1;
    written.sampleCount = state.timeline->length;
    if (replacedRead) {
        written.replaced.replacedPaths = {original};
        written.replaced.keptPath = QStringLiteral("kolibra-kept:1/night.wav");
        written.replaced.keepAlive = std::make_shared<int>(0);
    }
    return written;
}

} // namespace

TEST(SavedDocument, SaveOverTheReadFileRebasesTheSavedTimelineAndKeepsUndoStepsOnTheOldContent) {
    const AudioDocumentState state = editedDocument();
    const SavedDocument saved = documentAfterSave(state, writtenOver(state, original, true));

    // The saved sequence now is the new file, from its first sample.
    ASSERT_EQ(saved.timeline->segments.size(), 1u);
    EXPECT_EQ(saved.timeline->segments[0]->path, original);
    EXPECT_EQ(saved.timeline->segments[0]->startSample, 0);
    EXPECT_EQ(saved.timeline->length, 90);
    EXPECT_NE(saved.timeline->id, state.timeline->id);
    EXPECT_FALSE(saved.isDirty);

    // The undo step still stands for all 100 samples of the old file, read from the kept content.
    ASSERT_EQ(saved.undoHistory.size(), 1u);
    const Timeline& undo = *saved.undoHistory[0].timeline;
    ASSERT_EQ(undo.segments.size(), 1u);
    EXPECT_EQ(undo.segments[0]->path, QStringLiteral("kolibra-kept:1/night.wav"));
    EXPECT_EQ(undo.segments[0]->startSample, 0);
    EXPECT_EQ(undo.length, 100);
    EXPECT_TRUE(undo.segments[0]->keepAlive);
    // Slices of it keep the content alive too.
    EXPECT_TRUE(sliceSegment(*undo.segments[0], 5, 5)->keepAlive);
    // None of the undo steps is what the file holds now.
    EXPECT_TRUE(saved.undoHistory[0].isDirty);
}

TEST(SavedDocument, SaveElsewhereLeavesTheTimelinesAsTheyAre) {
    const AudioDocumentState state = editedDocument();
    const QString copy = QStringLiteral("/rec/copy.wav");
    const SavedDocument saved = documentAfterSave(state, writtenOver(state, copy, false));
    EXPECT_EQ(saved.timeline, state.timeline);
    EXPECT_EQ(saved.undoHistory[0].timeline, state.undoHistory[0].timeline);
    EXPECT_TRUE(saved.undoHistory[0].isDirty);
    EXPECT_FALSE(saved.isDirty);
    EXPECT_EQ(saved.activeFile->path, copy);
    EXPECT_EQ(saved.activeFile->name, QStringLiteral("copy.wav"));
    EXPECT_EQ(saved.metadata.bitsPerSample, 16);
    EXPECT_EQ(saved.metadata.sampleCount, 90u);
    EXPECT_EQ(saved.metadata.dataSize, 180u);
    EXPECT_EQ(saved.metadata.byteRate, 2000u);
}

TEST(SavedDocument, AnEditMadeDuringTheSaveStaysUnsavedAndReadsTheOldContent) {
    AudioDocumentState state = editedDocument();
    const WrittenSequence written = writtenOver(state, original, true);
    // While the file was written the user inserted a block: the saved timeline became an undo step.
    const TimelinePtr saving = state.timeline;
    state.undoHistory.push_back(snapshotOf(saving));
    state.timeline = replaceTimelineRange(*saving, {40, 40}, {buffer(5)});

    const SavedDocument saved = documentAfterSave(state, written);
    EXPECT_TRUE(saved.isDirty);
    // The current timeline keeps its samples: its file parts read the kept content.
    for (const SegmentPtr& segment : saved.timeline->segments) {
        if (segment->kind == SegmentKind::File) {
            EXPECT_EQ(segment->path, written.replaced.keptPath);
        }
    }
    EXPECT_EQ(saved.timeline->length, 95);
    // The saved one, now an undo step, is the new file.
    const Timeline& savedStep = *saved.undoHistory[1].timeline;
    ASSERT_EQ(savedStep.segments.size(), 1u);
    EXPECT_EQ(savedStep.segments[0]->path, original);
    EXPECT_EQ(savedStep.length, 90);
}

TEST(SavedDocument, SavedMetadataDescribesSixteenBitPcm) {
    const WavMetadata m = savedWavMetadata(384000, 2, 1000);
    EXPECT_EQ(m.audioFormat, 1);
    EXPECT_EQ(m.channels, 2);
    EXPECT_EQ(m.blockAlign, 4);
    EXPECT_EQ(m.byteRate, 384000u * 4);
    EXPECT_EQ(m.dataSize, 4000u);
    EXPECT_DOUBLE_EQ(m.duration, 1000.0 / 384000);
    EXPECT_EQ(savedWavMetadata(0, 0, 5).duration, 0.0);
    EXPECT_EQ(savedWavMetadata(0, 0, 5).channels, 1);
}
