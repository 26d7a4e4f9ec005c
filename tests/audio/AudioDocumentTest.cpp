/*
 * Checks the document's state rules: which actions raise the audio version, what a clear leaves in
 * place, and how range reading and the header warning follow the current timeline and samples. The
 * first test calls the reducer directly, while the other document tests go through AudioDocument
 * with a fake file reader. A last test covers the arithmetic of time expansion.
 */
#include "audio/AudioDocument.h"

#include "FakeFileReader.h"
#include "audio/Interpretation.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolibra;
using kolibra::test::FakeFileReader;
namespace da = kolibra::document_action;

namespace {

SampleChannels mono(qint64 n) {
    return {SampleArray::zeros(n)};
}

} // namespace

TEST(AudioDocument, OnlyNewAudioRaisesTheVersion) {
    const std::vector<std::pair<DocumentAction, int>> cases = {
        {da::SetActiveFile{}, 0},
        {da::SetChannels{mono(10), 5}, 1},
        {da::SetClipboard{mono(3)}, 0},
        {da::SetDirty{true}, 0},
        {da::SetDuration{2.5}, 0},
        {da::SetHistory{{AudioSnapshot{}}}, 0},
        {da::SetMetadata{WavMetadata{}}, 0},
        {da::SetSampleRate{48000}, 0},
        {da::SetTimeline{timelineFromChannels(mono(10), 48000)}, 1},
    };
    AudioDocumentState state;
    // Starting from 7 instead of 0 tells a kept or raised version apart from one that was reset.
    state.audioVersion = 7;
    for (const auto& [action, raise] : cases) {
        // Each action is applied to the same starting state, so the cases do not add up and their
        // order does not matter.
        EXPECT_EQ(reduceDocument(state, action).audioVersion, 7 + raise) << actionType(action).toStdString();
    }
    const AudioDocumentState windowed = reduceDocument(state, da::SetChannels{mono(10), 5});
    EXPECT_EQ(windowed.audioWindowStartSample, 5);
    EXPECT_TRUE(windowed.hasAudioSamples());
    // The state before this has its window at sample 5; channels given without a start must move
    // it back to 0 and not inherit it.
    EXPECT_EQ(reduceDocument(windowed, da::SetChannels{mono(4)}).audioWindowStartSample, 0);
    EXPECT_FALSE(reduceDocument(state, da::SetChannels{mono(0)}).hasAudioSamples());
}

TEST(AudioDocument, ClearKeepsClipboardAndSampleRate) {
    FakeFileReader files(1, 100);
    AudioDocument document(files.reader());
    QSignalSpy changed(&document, &AudioDocument::changed);
    document.setSampleRate(384000);
    document.setTimeline(timelineFromFile("/rec/a.wav", 384000, 1, 100));
    document.setChannels(mono(100));
    document.setAudioClipboard(mono(7));
    document.setIsDirty(true);
    document.setDuration(1);
    document.clearDocument();

    const AudioDocumentState& s = document.state();
    EXPECT_FALSE(s.activeFile);
    EXPECT_FALSE(s.timeline);
    EXPECT_TRUE(s.channels.empty());
    EXPECT_FALSE(s.isDirty);
    EXPECT_EQ(s.duration, 0);
    // The timeline and the channels set above had raised the version, so 0 shows a real reset.
    EXPECT_EQ(s.audioVersion, 0);
    EXPECT_EQ(s.sampleRate, 384000);
    ASSERT_TRUE(s.audioClipboard);
    EXPECT_EQ(s.audioClipboard->front().size(), 7);
    // Six setters and the clear: clearing many fields still sends a single signal.
    EXPECT_EQ(changed.count(), 7);
    EXPECT_EQ(changed.last().at(0).toString(), "clear");
    // The default differs from the 384000 set above, which proves that the clear kept the rate
    // instead of restoring the default.
    EXPECT_EQ(AudioDocumentState{}.sampleRate, 38400);
}

TEST(AudioDocument, AudioSourceFollowsTheTimeline) {
    FakeFileReader files(1, 1000);
    AudioDocument document(files.reader());
    // Without a timeline the answer is empty but still carries the start sample that was asked
    // for.
    const RangeResult none = document.readAudioRange()(3, 10).result();
    EXPECT_TRUE(none.channels.empty());
    EXPECT_EQ(none.startSample, 3);

    document.setTimeline(timelineFromFile("/rec/a.wav", 1000, 1, 1000));
    // Taken before the edit on purpose: the reader must hold on to the timeline of this moment.
    const AudioRangeReader before = document.readAudioRange();
    // Replacing all 1000 samples with nothing leaves an empty timeline.
    document.setTimeline(replaceTimelineRange(*document.state().timeline, {0, 1000}, {}));
    document.setIsDirty(true);
    // The old value keeps reading the old version; the new one reads the empty sequence.
    QFuture<RangeResult> old = before(0, 10);
    QFuture<RangeResult> now = document.readAudioRange()(0, 10);
    while (!old.isFinished() || !now.isFinished()) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(old.result().sampleCount, 10);
    EXPECT_EQ(now.result().sampleCount, 0);
    EXPECT_TRUE(now.result().complete);
}

TEST(AudioDocument, ConsistencyWarningFollowsMetadataAndWindow) {
    FakeFileReader files(1, 1000);
    AudioDocument document(files.reader());
    WavMetadata m;
    m.channels = 1;
    m.sampleRate = 38400;
    // The header contradicts itself: 768000 bytes per second at 2 bytes per frame means 384000 Hz,
    // not the 38400 Hz it states. The 384000 samples set below then last 1.00 s.
    m.byteRate = 768000;
    m.blockAlign = 2;
    m.bitsPerSample = 16;
    document.setWavMetadata(m);
    EXPECT_FALSE(document.wavConsistencyWarning(Language::En)); // no samples yet
    document.setChannels(mono(384000));
    const std::optional<QString> warning = document.wavConsistencyWarning(Language::En);
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->contains(QStringLiteral("38 400 Hz")));
    EXPECT_TRUE(warning->contains(QStringLiteral("384 000 Hz and 1.00 s")));
}

TEST(Interpretation, FactorAndRate) {
    EXPECT_DOUBLE_EQ(frequencyInterpretationFactor(38400, 38400, 10), 10);
    // The ratio of the two rates scales the expansion: 48000 / 38400 * 10 = 12.5.
    EXPECT_DOUBLE_EQ(frequencyInterpretationFactor(48000, 38400, 10), 12.5);
    EXPECT_DOUBLE_EQ(interpretedSampleRate(38400, 10), 384000);
}
