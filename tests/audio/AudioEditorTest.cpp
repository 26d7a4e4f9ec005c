/*
 * Drives AudioEditor through whole edits of a document backed by scripted file reads, and checks
 * the samples, history, clipboard and view marks that result. A test builds an Editing, which
 * opens a generated file and fills the document's window, then sets a selection or marker, calls
 * the editor and waits, since edits finish through the event loop. Waiting goes by a running count
 * of audioEdited signals, which an undo raises too. Samples are mostly read back through the
 * timeline rather than from the window. RecordingTarget both supplies the view's marks and logs
 * what the editor asks for.
 */
#include "audio/AudioEditor.h"

#include "FakeAudioFiles.h"
#include "ScriptedFileReader.h"

#include <gtest/gtest.h>

using namespace kolibra;
using kolibra::test::ScriptedFileReader;
using kolibra::test::settle;

namespace {

/** Keeps the view's marks and records what edits ask of the rest of the window. */
class RecordingTarget : public EditTarget {
public:
    // Tests write the marks directly, and the editor reads and changes them through the overrides
    // below, so this one field is both input and result.
    EditMarks marks;
    int tileCacheClears = 0;
    int rewinds = 0;
    int menuCloses = 0;
    // The last duration and rate passed on; unset means that no fit was asked for.
    std::optional<std::pair<double, double>> fitted;
    // An install without channels is logged as well, so a test can tell "playback was given
    // nothing" from "playback was not touched".
    std::vector<std::pair<SampleChannels, double>> installs;
    QStringList errors;

    EditMarks editMarks() const override { return marks; }
    void selectRange(const EditSelection& selection) override {
        marks.selection = selection;
        // A new range drops the marker. A marker left behind would decide where the next paste
        // goes, because it wins over the selection.
        marks.marker.reset();
    }
    void clearSelection() override {
        marks.selection.reset();
        marks.marker.reset();
    }
    void fitDuration(double totalDuration, double sampleRate) override {
        fitted = {totalDuration, sampleRate};
    }
    void clearTileCache() override { ++tileCacheClears; }
    void rewindPlayback() override { ++rewinds; }
    void installAudioPlayback(const SampleChannels& channels, double sampleRate) override {
        installs.emplace_back(channels, sampleRate);
    }
    void closeMenus() override { ++menuCloses; }
    void showError(const QString& key) override { errors << key; }
};

// Channel c, frame i: distinct values inside ±1 that repeat every 1,000 frames.
float sampleAt(int channel, qint64 index) {
    // Channel 0 runs from 0.25 to just under 0.75, so a zero read from it can only come from an
    // edit. Channel 1 runs from -0.25 to just under 0.25 and crosses zero at frame 500 of each
    // thousand, so silence on it has to be checked at other frames.
    return (channel == 0 ? 0.25f : -0.25f) + float(index % 1000) * 0.0005f;
}

/** A document with a file of `channels` × `length` frames open, its whole audio in the window. */
class Editing {
public:
    // The timeline is set first because read() takes it from the document, and the window is
    // filled last by such a read. The reader must answer during construction, so tests that hold
    // or fail reads switch that on afterwards.
    Editing(int channels, qint64 length, double rate)
        : files(channels, length, sampleAt), document(files.reader()), editor(document, target) {
        QObject::connect(&editor, &AudioEditor::audioEdited, [this] { ++edits; });
        document.setTimeline(timelineFromFile(QStringLiteral("/rec.wav"), rate, channels, double(length)));
        document.setWavMetadata(
            kolibra::test::pcmMetadata(std::uint16_t(channels), std::uint32_t(rate), std::uint64_t(length)));
        document.setSampleRate(rate);
        document.setDuration(double(length) / rate);
        document.setChannels(read(0, length).channels, 0);
    }

    // Reads through the document's current timeline and the scripted files, past the in-memory
    // window, so it shows what an edit did to the sequence itself. It counts as a request in
    // files.requestCount.
    RangeResult read(qint64 start, qint64 count) {
        QFuture<RangeResult> r =
            readTimelineRange(document.state().timeline, double(start), double(count), files.reader());
        // A fatal assertion cannot be used in a function that returns a value, so a read that does
        // not finish is reported here and result() then waits for it.
        EXPECT_TRUE(settle([&] { return r.isFinished(); }));
        return r.result();
    }
    // Each call reads the whole sequence again, so a result taken before an edit stays valid for
    // comparison afterwards.
    std::vector<float> channel(int c) {
        const RangeResult r = read(0, document.state().timeline->length);
        return {r.channels[std::size_t(c)].begin(), r.channels[std::size_t(c)].end()};
    }
    qint64 length() const { return document.state().timeline->length; }

    // Times are in seconds, and no channel means all of them. This writes the mark without going
    // through selectRange, so a marker set earlier stays in place.
    void select(double start, double end, std::optional<int> channel) {
        target.marks.selection = EditSelection{start, end, channel};
    }
    /** Waits for the edits to have committed `count` times in all. */
    bool committed(int count) {
        // The count runs from the start of the test and includes undos: the second edit waits for
        // 2, not for 1 again.
        return settle([&] { return edits >= count; });
    }
    /** Lets everything in flight finish. */
    void drain() {
        // The condition is never met, so this takes its full 100 ms. It is for showing that
        // something did not happen, or for waiting on a copy, which raises no audioEdited.
        settle([] { return false; }, 100);
    }

    // Declared first because the document is built from its reader, while the editor needs both
    // document and target. Members are destroyed in reverse, so the editor goes before what it
    // refers to.
    ScriptedFileReader files;
    AudioDocument document;
    RecordingTarget target;
    AudioEditor editor;
    int edits = 0;
};

} // namespace

TEST(AudioEditor, DeletingTheWholeMonoSequenceThenPasting) {
    Editing e(1, 1000, 1000);
    e.editor.selectEntireSequence();
    ASSERT_TRUE(e.target.marks.selection);
    EXPECT_EQ(e.target.marks.selection->end, 1.0);
    e.editor.copySelection();
    // A copy does not add to the edit count, so committed() cannot wait for it. Draining lets the
    // clipboard fill before the delete starts.
    e.drain();
    e.editor.deleteSelection();
    ASSERT_TRUE(e.committed(1));
    // A reference to the live state, not a snapshot: the history check at the end of the test sees
    // the paste through it as well.
    const AudioDocumentState& doc = e.document.state();
    EXPECT_EQ(doc.timeline->length, 0);
    EXPECT_TRUE(doc.isDirty);
    EXPECT_EQ(doc.duration, 0);
    EXPECT_EQ(doc.wavMetadata->sampleCount, 0u);
    EXPECT_FALSE(e.target.marks.selection);

    e.target.marks.marker = 0.4; // beyond the empty sequence: clamped to 0
    e.editor.pasteClipboard();
    ASSERT_TRUE(e.committed(2));
    EXPECT_EQ(e.length(), 1000);
    EXPECT_EQ(e.channel(0)[999], sampleAt(0, 999));
    EXPECT_EQ(doc.undoHistory.size(), 2u);
}

TEST(AudioEditor, DeleteOnAChannelOfAStereoFileSilencesIt) {
    Editing e(2, 1000, 1000);
    e.select(0.1, 0.2, 1);
    e.editor.deleteSelection();
    ASSERT_TRUE(e.committed(1));
    // Taking frames 100 to 199 out of one channel would shift it against the other, so they are
    // zeroed and the length stays. The end is exclusive: frame 200 keeps its value.
    EXPECT_EQ(e.length(), 1000);
    EXPECT_EQ(e.document.state().duration, 1.0);
    EXPECT_EQ(e.channel(1)[150], 0.0f);
    EXPECT_EQ(e.channel(1)[200], sampleAt(1, 200));
    EXPECT_EQ(e.channel(0)[150], sampleAt(0, 150));

    // Select sequence before any panel was clicked carries no channel: the time goes from both.
    e.editor.selectEntireSequence();
    EXPECT_FALSE(e.target.marks.selection->channel);
    e.editor.deleteSelection();
    ASSERT_TRUE(e.committed(2));
    EXPECT_EQ(e.length(), 0);
}

TEST(AudioEditor, PastePositions) {
    struct Case {
        std::optional<double> marker;
        std::optional<EditSelection> selection;
        qint64 at;
    };
    // Positions are seconds times 38,400: the marker at 1.5 s gives frame 57,600, and 2.00001 s
    // gives 76,800.384, which lands on the whole frame 76,800. A marker before the start is
    // clamped to 0.
    const Case cases[] = {
        {1.5, EditSelection{3, 4, {}}, 57'600}, // the marker wins
        {std::nullopt, EditSelection{2.00001, 4, {}}, 76'800},
        {std::nullopt, std::nullopt, 192'000}, // the end
        {-1.0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        Editing e(1, 192'000, 38'400);
        // The value 2 lies outside the range of sampleAt, so a pasted frame cannot be mistaken for
        // one of the file's.
        e.document.setAudioClipboard(SampleChannels{SampleArray({2.0f, 2.0f})});
        e.target.marks.marker = c.marker;
        e.target.marks.selection = c.selection;
        e.editor.pasteClipboard();
        ASSERT_TRUE(e.committed(1));
        // Two frames are added in each case, also where a range is selected: without a selected
        // channel, a paste inserts at the range's start and removes nothing.
        EXPECT_EQ(e.length(), 192'002);
        const std::vector<float> out = e.channel(0);
        EXPECT_EQ(out[std::size_t(c.at)], 2.0f) << c.at;
        // A paste at the end has no old frame after it, and reading at + 2 would run past the
        // 192,002 frames.
        if (c.at < 192'000) {
            EXPECT_EQ(out[std::size_t(c.at) + 2], sampleAt(0, c.at)) << "what was there follows the clip";
        }
        if (c.at > 0) {
            EXPECT_EQ(out[std::size_t(c.at) - 1], sampleAt(0, c.at - 1)) << c.at;
        }
        ASSERT_TRUE(e.document.state().audioClipboard) << "the clipboard stays";
    }
}

TEST(AudioEditor, ClipsMeetSequencesOfOtherChannelCounts) {
    {
        Editing e(1, 100, 1000);
        e.document.setAudioClipboard(SampleChannels{SampleArray({0.5f}), SampleArray({-0.5f})});
        e.editor.pasteClipboard();
        ASSERT_TRUE(e.committed(1));
        // The clip's first channel is used and its second, at -0.5, is left out: the sequence
        // keeps its channel count and does not take over the clip's.
        EXPECT_EQ(e.channel(0)[100], 0.5f);
        EXPECT_EQ(e.document.state().channelCount(), 1);
    }
    {
        Editing e(2, 100, 1000);
        e.document.setAudioClipboard(SampleChannels{SampleArray({0.5f, 0.5f})});
        e.target.marks.marker = 0.05;
        e.editor.pasteClipboard();
        ASSERT_TRUE(e.committed(1));
        // A mono clip goes into both channels at frame 50, so they grow by the same two frames and
        // stay aligned.
        EXPECT_EQ(e.length(), 102);
        EXPECT_EQ(e.channel(0)[50], 0.5f);
        EXPECT_EQ(e.channel(1)[51], 0.5f);
    }
    {
        // One channel selected in a stereo file: the clip overwrites it and is cut at the end.
        Editing e(2, 100, 1000);
        e.document.setAudioClipboard(SampleChannels{SampleArray(std::vector<float>(30, 0.5f))});
        // The clip starts at frame 90 and has 30 frames, of which only 10 fit before the end at
        // 100. The selection's end at frame 95 does not limit it: frame 99 is overwritten too.
        e.select(0.09, 0.095, 1);
        e.editor.pasteClipboard();
        ASSERT_TRUE(e.committed(1));
        EXPECT_EQ(e.length(), 100);
        EXPECT_EQ(e.channel(1)[89], sampleAt(1, 89));
        EXPECT_EQ(e.channel(1)[90], 0.5f);
        EXPECT_EQ(e.channel(1)[99], 0.5f);
        EXPECT_EQ(e.channel(0)[95], sampleAt(0, 95));
    }
}

TEST(AudioEditor, VolumeAndSilence) {
    struct Case {
        double percent;
        float expected;
    };
    // Frame 800 holds 0.65. Twice that would be 1.3 and is limited to 1, and a percentage that is
    // not a number silences. At 100 percent the samples stay the same, yet the edit still commits,
    // marks the document dirty and adds a history entry.
    for (const Case c : {Case{200, 1.0f}, Case{0, 0.0f}, Case{100, sampleAt(0, 800)}, Case{NAN, 0.0f}}) {
        Editing e(1, 1000, 1000);
        e.editor.openPopup(EditPopup::Volume);
        e.editor.setVolumePercent(c.percent);
        e.select(0.7, 0.9, 0);
        e.editor.applyVolume();
        // Checked before waiting: the dialog closes when the edit is started, not when it commits.
        EXPECT_FALSE(e.editor.state().editPopup);
        ASSERT_TRUE(e.committed(1));
        EXPECT_FLOAT_EQ(e.channel(0)[800], c.expected) << c.percent;
        EXPECT_EQ(e.channel(0)[900], sampleAt(0, 900));
        EXPECT_TRUE(e.document.state().isDirty);
        EXPECT_EQ(e.document.state().undoHistory.size(), 1u);
    }
    Editing e(1, 1000, 1000);
    e.select(0.7, 0.9, 0);
    e.editor.silenceSelection();
    ASSERT_TRUE(e.committed(1));
    EXPECT_EQ(e.channel(0)[700], 0.0f);
    EXPECT_EQ(e.channel(0)[699], sampleAt(0, 699));
}

TEST(AudioEditor, ApplyWithoutASelectionKeepsTheDialogOpen) {
    Editing e(1, 1000, 1000);
    for (const EditPopup popup : {EditPopup::Volume, EditPopup::Filters}) {
        e.editor.openPopup(popup);
        // Without a selection there is nothing to work on, so the call returns with its dialog
        // still showing and no menu closed.
        popup == EditPopup::Volume ? e.editor.applyVolume() : e.editor.applyFilter();
        EXPECT_EQ(e.editor.state().editPopup, popup);
    }
    // An edit started by mistake would only show up later, so the event loop has to run before the
    // count means anything.
    e.drain();
    EXPECT_EQ(e.edits, 0);
    EXPECT_EQ(e.target.menuCloses, 0);
}

TEST(AudioEditor, FilterOnOneChannelAndUndoRestoresExactly) {
    Editing e(2, 2000, 48'000);
    // A copy, unlike the reference taken after the undo, so it keeps the state from before the
    // filter.
    const AudioDocumentState before = e.document.state();
    const std::vector<float> left = e.channel(0);
    const std::vector<float> right = e.channel(1);
    FilterSettings filter;
    filter.frequency = 1e9; // used as fs / 2 - 1
    filter.kind = FilterKind::Highpass;
    e.editor.setFilterSettings(filter);
    e.select(0.01, 0.02, 1);
    e.editor.applyFilter();
    ASSERT_TRUE(e.committed(1));
    EXPECT_EQ(e.channel(0), left);
    const std::vector<float> filtered = e.channel(1);
    // The selection covers frames 480 to 959. The frames on either side, 479 and 960, must come
    // back bit for bit.
    EXPECT_EQ(filtered[479], right[479]);
    EXPECT_NE(filtered[480], right[480]);
    EXPECT_EQ(filtered[960], right[960]);
    // The same filter through filterChannels, from rest at the selection's start.
    const SampleChannels expected =
        filterChannels({SampleArray(std::vector<float>(right.begin() + 480, right.begin() + 960))}, {0, 480},
                       48'000, 23'999, FilterKind::Highpass, 4, FilterFamily::Butterworth, {});
    // Frame 500 of the file is frame 20 of the selection, which starts at 480. Exact equality
    // holds only if the editor starts the filter at the selection with no samples from before it,
    // and if the settings not set above match the arguments given here.
    EXPECT_EQ(filtered[500], expected[0][20]);

    // No wait follows: the undo has put the stored state back by the time it returns.
    e.editor.undoLastEdit();
    const AudioDocumentState& after = e.document.state();
    EXPECT_EQ(after.timeline, before.timeline);
    // Equal addresses show that the undo brings back the very same sample buffer instead of
    // reading or copying the audio.
    EXPECT_EQ(after.channels[1].data(), before.channels[1].data());
    EXPECT_EQ(after.wavMetadata, before.wavMetadata);
    EXPECT_FALSE(after.isDirty);
    EXPECT_TRUE(after.undoHistory.empty());
    EXPECT_EQ(e.channel(1), right);
}

TEST(AudioEditor, EachEditOneHistoryEntryEachUndoOne) {
    Editing e(1, 10'000, 1000);
    const TimelinePtr original = e.document.state().timeline;
    // Entry i is the timeline after i edits, and entry 0 is the file as opened, so the undo loop
    // can walk the same list backwards.
    std::vector<TimelinePtr> seen = {original};
    for (int i = 1; i <= 4; ++i) {
        e.select(0.5, 1.5, 0);
        // Odd rounds delete 1,000 frames and even rounds silence 1,000, so the length goes 9,000,
        // 9,000, 8,000, 8,000 before the undos bring back 10,000.
        i % 2 ? e.editor.deleteSelection() : e.editor.silenceSelection();
        ASSERT_TRUE(e.committed(i));
        EXPECT_EQ(e.document.state().undoHistory.size(), std::size_t(i));
        // The snapshot holds the timeline the edit started from, not a copy of it.
        EXPECT_EQ(e.document.state().undoHistory.back().timeline, seen.back());
        seen.push_back(e.document.state().timeline);
    }
    for (int i = 3; i >= 0; --i) {
        e.editor.undoLastEdit();
        EXPECT_EQ(e.document.state().undoHistory.size(), std::size_t(i));
        EXPECT_EQ(e.document.state().timeline, seen[std::size_t(i)]);
    }
    EXPECT_EQ(e.length(), 10'000);
    // With an empty history an undo must leave the document alone.
    e.editor.undoLastEdit(); // nothing left
    EXPECT_EQ(e.document.state().timeline, original);
}

TEST(AudioEditor, UndoAfterASaveRestoresTheStoredDirtyFlag) {
    Editing e(1, 1000, 1000);
    e.select(0.1, 0.2, 0);
    e.editor.deleteSelection();
    ASSERT_TRUE(e.committed(1));
    // The second delete stores this clean flag in its history entry, while the first stored the
    // clean flag of the file as opened. Each undo puts back the stored flag and does not work one
    // out.
    e.document.setIsDirty(false); // saved
    e.select(0.1, 0.2, 0);
    e.editor.deleteSelection();
    ASSERT_TRUE(e.committed(2));
    e.editor.undoLastEdit();
    EXPECT_FALSE(e.document.state().isDirty);
    e.editor.undoLastEdit();
    EXPECT_FALSE(e.document.state().isDirty);
    e.document.setIsDirty(true);
}

TEST(AudioEditor, TheNewestOperationWins) {
    {
        // A second edit before the first commits: only it commits, from the state before both.
        Editing e(1, 1000, 1000);
        const TimelinePtr original = e.document.state().timeline;
        // Held reads keep the first edit from finishing, so the second surely starts while it is
        // still under way.
        e.files.holding = true;
        e.select(0.1, 0.2, 0);
        e.editor.silenceSelection();
        e.select(0.5, 0.6, 0);
        e.editor.deleteSelection();
        e.files.release();
        ASSERT_TRUE(e.committed(1));
        // A dropped edit that committed after all would arrive late, so the count is only checked
        // once everything has run.
        e.drain();
        EXPECT_EQ(e.edits, 1);
        // Only the delete's 100 frames are gone, and frame 150, which the dropped silence would
        // have zeroed, keeps its value.
        EXPECT_EQ(e.length(), 900);
        EXPECT_EQ(e.channel(0)[150], sampleAt(0, 150));
        ASSERT_EQ(e.document.state().undoHistory.size(), 1u);
        EXPECT_EQ(e.document.state().undoHistory[0].timeline, original);
    }
    {
        // A copy started while an edit still reads drops the edit; a cut's clipboard is set anyway.
        Editing e(1, 1000, 1000);
        e.files.holding = true;
        e.select(0.1, 0.2, 0);
        e.editor.cutSelection();
        e.select(0.3, 0.35, 0);
        e.editor.copySelection();
        e.files.release();
        e.drain();
        EXPECT_EQ(e.edits, 0);
        EXPECT_EQ(e.length(), 1000);
        EXPECT_FALSE(e.document.state().isDirty);
        ASSERT_TRUE(e.document.state().audioClipboard);
        // 0.3 s to 0.35 s is 50 frames from frame 300, so this is the copy's audio. The cut's
        // would be 100 frames from frame 100.
        EXPECT_EQ(e.document.state().audioClipboard->front().size(), 50);
        EXPECT_EQ(e.document.state().audioClipboard->front()[0], sampleAt(0, 300));
    }
    {
        // A cut overtaken by another edit commits nothing, but its audio reaches the clipboard.
        Editing e(1, 1000, 1000);
        e.files.holding = true;
        e.select(0.1, 0.2, 0);
        e.editor.cutSelection();
        // Moving the selection does not affect the cut under way. It took its range when it was
        // called, as the 100 frames from frame 100 on the clipboard show.
        e.select(0.5, 0.7, 0);
        e.editor.deleteSelection();
        e.files.release();
        ASSERT_TRUE(e.committed(1));
        e.drain();
        EXPECT_EQ(e.edits, 1);
        EXPECT_EQ(e.length(), 800);
        ASSERT_TRUE(e.document.state().audioClipboard);
        EXPECT_EQ(e.document.state().audioClipboard->front().size(), 100);
        EXPECT_EQ(e.document.state().audioClipboard->front()[0], sampleAt(0, 100));
    }
}

TEST(AudioEditor, UndoDropsAnEditStillComputing) {
    Editing e(1, 1000, 1000);
    e.select(0.1, 0.2, 0);
    e.editor.deleteSelection();
    ASSERT_TRUE(e.committed(1));
    // Taken now because the undo removes this entry from the history.
    const TimelinePtr before = e.document.state().undoHistory.back().timeline;
    e.files.holding = true;
    e.select(0.1, 0.2, 0);
    e.editor.silenceSelection();
    e.editor.undoLastEdit();
    e.files.release();
    e.drain();
    // The first delete and the undo make 2; a commit by the dropped silence would make 3.
    EXPECT_EQ(e.edits, 2); // the undo only
    EXPECT_EQ(e.document.state().timeline, before);
    EXPECT_TRUE(e.document.state().undoHistory.empty());
}

TEST(AudioEditor, CutPutsTheSelectedChannelOnTheClipboard) {
    Editing e(2, 1000, 1000);
    e.select(0.1, 0.2, 1);
    e.editor.cutSelection();
    ASSERT_TRUE(e.committed(1));
    const SampleChannels& clip = *e.document.state().audioClipboard;
    ASSERT_EQ(clip.size(), 1u);
    EXPECT_EQ(clip[0][0], sampleAt(1, 100));
    EXPECT_EQ(e.length(), 1000);
    // Like a delete, a cut of one channel in a stereo file leaves silence instead of shortening
    // it.
    EXPECT_EQ(e.channel(1)[100], 0.0f);

    e.select(0.1, 0.2, 5); // no such channel: an empty clipboard, and paste is not offered
    e.editor.cutSelection();
    ASSERT_TRUE(e.committed(2));
    // The clipboard is set but holds no channels. That differs from a clipboard that was not set,
    // yet canPaste refuses both.
    EXPECT_TRUE(e.document.state().audioClipboard->empty());
    EXPECT_FALSE(e.editor.canPaste());
    e.select(0.1, 0.2, 5);
    e.editor.copySelection();
    e.drain();
    EXPECT_TRUE(e.document.state().audioClipboard->empty()) << "a copy of a missing channel changes nothing";
}

TEST(AudioEditor, FailuresLeaveTheDocumentAsItWas) {
    Editing e(1, 1000, 1000);
    e.document.setAudioClipboard(SampleChannels{SampleArray({0.1f})});
    const AudioDocumentState before = e.document.state();
    // Set only now because building the Editing reads the whole file.
    e.files.failing = true;
    e.select(0.1, 0.2, 0);
    e.editor.silenceSelection();
    // A failed edit raises no audioEdited, so the wait goes by the error list, which grows by one
    // for each failure.
    ASSERT_TRUE(settle([&] { return !e.target.errors.isEmpty(); }));
    EXPECT_EQ(e.target.errors, QStringList{"error.audioEdit"});
    e.select(0.1, 0.2, 0);
    e.editor.copySelection();
    ASSERT_TRUE(settle([&] { return e.target.errors.size() == 2; }));
    EXPECT_EQ(e.target.errors.last(), "error.copySelection");
    // A delete needs no read, but the new audio window does.
    e.editor.deleteSelection();
    ASSERT_TRUE(settle([&] { return e.target.errors.size() == 3; }));
    EXPECT_EQ(e.target.errors.last(), "error.audioEdit");

    const AudioDocumentState& after = e.document.state();
    EXPECT_EQ(after.timeline, before.timeline);
    EXPECT_EQ(after.isDirty, false);
    EXPECT_TRUE(after.undoHistory.empty());
    EXPECT_EQ(after.audioClipboard->front().data(), before.audioClipboard->front().data());
    EXPECT_EQ(e.edits, 0);
}

TEST(AudioEditor, CommitReadsAWindowAroundTheOldOne) {
    // 3,000,000 frames: too long for one window, so the window keeps its place and size.
    Editing e(1, 3'000'000, 100'000);
    // The constructor loaded all the audio; this replaces it with a partial window of frames
    // 1,500,000 to 2,399,999.
    e.document.setChannels({e.read(1'500'000, 900'000).channels}, 1'500'000);
    // Forgets installs made so far, so that the one counted below belongs to the delete.
    e.target.installs.clear();
    e.select(0.0, 1.0, 0);
    e.editor.deleteSelection();
    ASSERT_TRUE(e.committed(1));
    const AudioDocumentState& doc = e.document.state();
    EXPECT_EQ(doc.audioWindowStartSample, 1'500'000);
    EXPECT_EQ(doc.channels[0].size(), 900'000);
    // The delete takes out the first 100,000 frames, so what now sits at 1,500,000 was at
    // 1,600,000 before. The window keeps its place and its contents move.
    EXPECT_EQ(doc.channels[0][0], sampleAt(0, 1'600'000));
    EXPECT_EQ(e.target.tileCacheClears, 1);
    EXPECT_EQ(e.target.rewinds, 1);
    ASSERT_EQ(e.target.installs.size(), 1u);
    EXPECT_TRUE(e.target.installs[0].first.empty()) << "a partial window is not handed to playback";

    Editing small(1, 1000, 1000);
    small.select(0.1, 0.2, 0);
    small.editor.deleteSelection();
    ASSERT_TRUE(small.committed(1));
    ASSERT_EQ(small.target.installs.size(), 1u);
    // Here the window covers the whole sequence, so playback gets all 900 remaining frames.
    EXPECT_EQ(small.target.installs[0].first[0].size(), 900);
}

TEST(AudioEditor, ReplaceChannelsInstallsAfterTheEventLoop) {
    Editing e(1, 1000, 1000);
    // The new document state is in place on return, and only the install for playback waits for
    // the event loop. With false as the last argument no history entry is made; the later calls
    // leave it out and make one each.
    e.editor.replaceChannels({SampleArray()}, 22'050, false);
    EXPECT_EQ(e.length(), 0);
    EXPECT_EQ(e.document.state().sampleRate, 22'050);
    EXPECT_EQ(e.document.state().duration, 0);
    EXPECT_TRUE(e.document.state().isDirty);
    EXPECT_TRUE(e.document.state().undoHistory.empty());
    EXPECT_EQ(e.target.fitted, std::make_pair(0.0, 22'050.0));
    EXPECT_TRUE(e.target.installs.empty());
    e.drain();
    ASSERT_EQ(e.target.installs.size(), 1u);

    const TimelinePtr blank = e.document.state().timeline;
    e.editor.replaceChannels({SampleArray({0.1f, 0.2f})});
    e.editor.replaceChannels({SampleArray({0.3f})}); // overtakes the first one's playback install
    e.drain();
    ASSERT_EQ(e.target.installs.size(), 2u);
    EXPECT_EQ(e.target.installs[1].first[0][0], 0.3f);
    // Both replacements can be undone although only the second reached playback. The oldest entry
    // leads back to the blank sequence.
    ASSERT_EQ(e.document.state().undoHistory.size(), 2u);
    EXPECT_EQ(e.document.state().undoHistory[0].timeline, blank);
}

TEST(AudioEditor, EnablingFollowsTheDocumentAndTheView) {
    Editing e(1, 1000, 1000);
    EXPECT_FALSE(e.editor.canUndo());
    EXPECT_FALSE(e.editor.hasSelection());
    EXPECT_FALSE(e.editor.canPaste());
    EXPECT_TRUE(e.editor.canSelectSequence());
    e.select(0.1, 0.2, 0);
    EXPECT_TRUE(e.editor.hasSelection());
    e.editor.copySelection();
    // The copy has to read its audio first, so pasting becomes possible only after the event loop
    // has run.
    ASSERT_TRUE(settle([&] { return e.editor.canPaste(); }));
    e.editor.deleteSelection();
    ASSERT_TRUE(e.committed(1));
    EXPECT_TRUE(e.editor.canUndo());
    EXPECT_FALSE(e.editor.hasSelection());

    // An empty sequence has nothing to select.
    e.editor.replaceChannels({SampleArray()}, 1000, false);
    e.editor.selectEntireSequence();
    EXPECT_FALSE(e.target.marks.selection);
    EXPECT_FALSE(e.editor.canSelectSequence());
}

TEST(AudioEditor, AWindowBeforeTheEditIsSharedNotReadAgain) {
    // The file as just opened: a window over its start, and an edit further on.
    Editing e(1, 5'000'000, 100'000);
    e.document.setChannels({e.read(0, 2'000'000).channels}, 0);
    const float* window = e.document.state().channels[0].data();
    // Taken after the read above, which counts as a request itself. Until the comparison nothing
    // may call channel() or read(), or the numbers would differ for the test's own sake.
    const int reads = e.files.requestCount;
    // At 100,000 frames a second the window ends at 20 s, and this range starts at 30 s, so no
    // frame in the window moves or changes.
    e.select(30.0, 31.0, 0);
    e.editor.deleteSelection();
    ASSERT_TRUE(e.committed(1));
    EXPECT_EQ(e.files.requestCount, reads);
    EXPECT_EQ(e.document.state().channels[0].data(), window);
    EXPECT_EQ(e.length(), 4'900'000);

    // An edit that reaches into the window reads it again.
    e.select(19.0, 19.5, 0);
    e.editor.silenceSelection();
    ASSERT_TRUE(e.committed(2));
    EXPECT_GT(e.files.requestCount, reads);
    // 19.0 s is frame 1,900,000, within the window's 2,000,000, so the buffer from before would
    // show old samples. The frame just before it must be untouched.
    EXPECT_EQ(e.document.state().channels[0][1'900'000], 0.0f);
    EXPECT_EQ(e.document.state().channels[0][1'899'999], sampleAt(0, 1'899'999));
}

TEST(AudioEditor, OpeningAnotherFileDropsAnEditInFlight) {
    Editing e(1, 1000, 1000);
    e.files.holding = true;
    e.select(0.1, 0.2, 0);
    e.editor.silenceSelection();
    const TimelinePtr opened = timelineFromFile(QStringLiteral("/other.wav"), 1000, 1, 500);
    // No newer edit is started here: changing the timeline is enough to drop the one under way.
    // Its commit would otherwise put audio of the first file over the one just opened.
    e.document.setTimeline(opened);
    e.files.release();
    e.drain();
    EXPECT_EQ(e.edits, 0);
    EXPECT_EQ(e.document.state().timeline, opened);
    EXPECT_TRUE(e.document.state().undoHistory.empty());
}
