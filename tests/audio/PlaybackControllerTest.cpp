/*
 * Checks the playback controller against an offline output, from which the test itself takes the
 * sound in blocks, so pitch and playhead can be measured without a sound device. A rig joins a
 * synthetic signal, the output, the controller and its inputs: opening installs the samples and
 * then passes the inputs, and playing alternates between taking a block, running the event loop
 * and moving the playhead. Ordinary playback may begin a little after the call that asks for it,
 * so the cases wait for it before taking sound. Several run both from memory and streamed, with an
 * applied time expansion factor of 10 selecting the stream.
 */
#include "audio/PlaybackController.h"

#include "PlaybackFixtures.h"
#include "audio/OfflineAudioOutput.h"
#include "audio/PlaybackRates.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::SignalSource;

// The sample count is per channel, read from the first channel: 144000 frames at 48000 Hz give a
// duration of 3 s.
WavMetadata metadataFor(const SignalSource& signal, int channels) {
    WavMetadata m;
    m.channels = std::uint16_t(channels);
    m.sampleRate = std::uint32_t(signal.rate());
    m.sampleCount = std::uint64_t(signal.length());
    m.duration = signal.duration();
    return m;
}

/** A controller on an offline output over one sequence. */
struct Rig {
    explicit Rig(std::vector<std::vector<float>> channels, double rate = 48000.0)
        : signal(std::move(channels), rate), controller(output) {}

    /** The document holds the whole sequence (or only its first `windowSeconds`). */
    void open(bool applyTimeExpansion = false, double factor = 1.0, double windowSeconds = -1.0) {
        inputs.activePath = QStringLiteral("/tmp/a.wav");
        inputs.sourceKey = QStringLiteral("timeline-1");
        inputs.readAudioRange = signal.reader();
        SampleChannels all = signal.sampleChannels();
        // A negative window keeps all samples. A window of 1.0 at 48000 Hz cuts each channel to
        // 48000 frames, while the duration and the metadata's sample count still describe the
        // whole sequence; that mismatch is what makes the preview partial.
        if (windowSeconds >= 0) {
            for (auto& channel : all) {
                channel = channel.mid(0, qsizetype(windowSeconds * signal.rate()));
            }
        }
        inputs.channels = all;
        inputs.duration = signal.duration();
        inputs.sampleRate = signal.rate();
        inputs.metadata = metadataFor(signal, int(all.size()));
        inputs.applyTimeExpansionToPlayback = applyTimeExpansion;
        inputs.timeExpansionFactor = factor;
        inputs.soundFormatSampleRate = signal.rate();
        // With a window the installed buffer is empty, so there is nothing in memory to play and
        // the sound has to come through the range reader.
        controller.installAudioPlayback(windowSeconds >= 0 ? SampleChannels{} : all, signal.rate());
        controller.update(inputs);
    }
    /** Plays `seconds` of output, following the playhead after every block as the display would. */
    std::vector<float> play(double seconds) {
        std::vector<float> heard;
        // Counted in output frames, not source frames: 0.5 s at 48000 Hz is 24000 frames, taken as
        // eleven blocks of 2048 and a last one of 1472. The loop relies on the output yielding
        // frames even after playback has paused.
        const auto frames = qsizetype(seconds * output.sampleRate());
        while (qsizetype(heard.size()) < frames) {
            const auto block = output.takeMono(std::min<qsizetype>(2048, frames - qsizetype(heard.size())));
            heard.insert(heard.end(), block.begin(), block.end());
            // The condition never holds, so this simply runs the event loop for about a
            // millisecond, which lets queued work such as range answers reach the controller
            // between blocks.
            test::waitUntil([] { return false; }, 1);
            controller.followPlayhead();
        }
        return heard;
    }
    bool waitPlaying() {
        return test::waitUntil([this] { return controller.isPlaying(); });
    }

    // Declaration order matters: the controller is built on the output, and the reader in the
    // inputs points back at the signal, so both are constructed before the controller and
    // destroyed after it.
    OfflineAudioOutput output{48000};
    SignalSource signal;
    PlaybackController controller;
    PlaybackInputs inputs;
};

TEST(PlaybackController, ChoosesThePlayer) {
    struct Case {
        const char* name;
        bool applyTimeExpansion;
        double factor;
        double windowSeconds;
        bool streamed;
    };
    // Streaming is expected when time expansion really changes the speed or when the window is
    // shorter than the sequence. A factor of 10 with the setting off, or a factor of 1 with it on,
    // stays in memory.
    for (const Case& c :
         {Case{"fully decoded", false, 10, -1, false}, Case{"time expansion applied", true, 10, -1, true},
          Case{"setting on but factor 1", true, 1, -1, false},
          Case{"partial preview", false, 1, 1.0, true}}) {
        Rig rig({test::sine(1000, 48000, 3.0)});
        rig.open(c.applyTimeExpansion, c.factor, c.windowSeconds);
        // The choice is already visible before playback starts; the checks after the toggle then
        // confirm that one player runs and the other stays idle.
        EXPECT_EQ(rig.controller.streamedSource() != nullptr, c.streamed) << c.name;
        rig.controller.togglePlayback();
        ASSERT_TRUE(rig.waitPlaying()) << c.name;
        EXPECT_EQ(rig.controller.streamedPlayer().active(), c.streamed) << c.name;
        EXPECT_EQ(rig.controller.mediaPlayer().playing(), !c.streamed) << c.name;
    }
}

TEST(PlaybackController, EffectiveRateAndPitch) {
    // In memory the pitch stays; streamed with time expansion it goes ten times lower.
    {
        Rig rig({test::sine(1000, 48000, 3.0)});
        rig.open();
        rig.controller.setPlaybackRate(0.1);
        EXPECT_DOUBLE_EQ(rig.controller.effectiveRate(), 0.1);
        rig.controller.playSequence();
        ASSERT_TRUE(rig.waitPlaying());
        // Not measured for pitch, but it counts towards the playhead: 0.2 s and 0.5 s of output at
        // rate 0.1 move it by 0.07 s.
        rig.play(0.2);
        const auto heard = rig.play(0.5);
        EXPECT_NEAR(test::dominantFrequency(heard, 48000, 100, 5000), 1000, 20);
        EXPECT_NEAR(rig.controller.currentTime(), 0.07, 0.02) << "0.7 s heard at a tenth of the speed";
    }
    {
        Rig rig({test::sine(10000, 38400, 3.0)}, 38400);
        rig.open(true, 10);
        EXPECT_DOUBLE_EQ(rig.controller.effectiveRate(), 0.1);
        rig.controller.playSequence();
        ASSERT_TRUE(rig.waitPlaying());
        // Source frames per output frame: 38400 Hz times the effective rate 0.1, over 48000 Hz, is
        // 0.08. The 10 kHz tone therefore sounds at 1 kHz.
        EXPECT_DOUBLE_EQ(rig.controller.streamedPlayer().step(), 0.08);
        rig.play(0.1);
        EXPECT_NEAR(test::dominantFrequency(rig.play(0.4), 48000, 100, 12000), 1000, 20);
    }
}

TEST(PlaybackController, NormalPlaybackPausesAtTheSelectionEnd) {
    struct Case {
        bool streamed;
        double playhead;
    };
    for (const Case& c : {Case{false, 1.8}, Case{true, 1.8}, Case{true, 5.0}, Case{false, 5.0}}) {
        Rig rig({test::sine(1000, 48000, 6.0)});
        rig.open(c.streamed, 10);
        rig.controller.setSelection(PlaybackSpan{1.0, 2.0});
        rig.controller.seek(c.playhead);
        // Rate 10 cancels the expansion factor of 10, so streamed cases also advance one second of
        // sequence per second heard and can share the same timing.
        rig.controller.setPlaybackRate(c.streamed ? 10.0 : 1.0);
        rig.controller.playSequence();
        ASSERT_TRUE(rig.waitPlaying());
        // From 1.8 the end at 2.0 is reached after 0.2 s. From 5.0 the playhead is already past
        // the end; 0.6 s would be too short to play the selection from 1.0, so the pause must come
        // from the end check itself.
        rig.play(0.6);
        EXPECT_FALSE(rig.controller.isPlaying()) << c.playhead;
        // One block spans about 0.043 s, far more than this tolerance, so the playhead must be set
        // to the selection end and not left where the last block finished.
        EXPECT_NEAR(rig.controller.currentTime(), 2.0, 1e-6) << c.playhead;
        EXPECT_TRUE(rig.controller.showPlaybackMarker());
    }
}

TEST(PlaybackController, PlaySelectionStartsAtItsStartAndShowsTheMarker) {
    for (bool streamed : {false, true}) {
        Rig rig({test::sine(1000, 48000, 6.0)});
        rig.open(streamed, 10);
        // Parks the playhead outside the coming selection, so a start that merely resumed from it
        // would fail the range check below.
        rig.controller.seek(4.0);
        rig.controller.setSelection(PlaybackSpan{1.0, 2.0});
        rig.controller.playSelection();
        EXPECT_TRUE(rig.controller.showPlaybackMarker());
        ASSERT_TRUE(rig.waitPlaying());
        rig.play(0.1);
        EXPECT_GE(rig.controller.currentTime(), 1.0);
        // The 0.1 s heard moves the playhead by 0.1 s from memory and by 0.01 s when streamed at a
        // tenth of the speed; both stay under 1.2.
        EXPECT_LT(rig.controller.currentTime(), 1.2);
    }
}

TEST(PlaybackController, SpacePausesAndKeepsTheMarkerSStopsAndHidesIt) {
    for (bool streamed : {false, true}) {
        Rig rig({test::sine(1000, 48000, 6.0)});
        rig.open(streamed, 10);
        rig.controller.togglePlayback();
        ASSERT_TRUE(rig.waitPlaying());
        rig.play(0.3);
        rig.controller.togglePlayback();
        EXPECT_FALSE(rig.controller.isPlaying());
        EXPECT_TRUE(rig.controller.showPlaybackMarker());
        EXPECT_GT(rig.controller.currentTime(), 0.0);
        rig.controller.togglePlayback();
        ASSERT_TRUE(rig.waitPlaying());
        rig.controller.stopPlayback();
        EXPECT_FALSE(rig.controller.isPlaying());
        EXPECT_FALSE(rig.controller.showPlaybackMarker());
        // Stopping rewinds to zero, whereas the pause above kept a position greater than zero.
        EXPECT_DOUBLE_EQ(rig.controller.currentTime(), 0.0);
    }
}

TEST(PlaybackController, PlaySequenceAtTheEndStartsFromZero) {
    Rig rig({test::sine(1000, 48000, 2.0)});
    rig.open(true, 10);
    rig.controller.seek(2.0);
    rig.controller.playSequence();
    ASSERT_TRUE(rig.waitPlaying());
    rig.play(0.05);
    EXPECT_LT(rig.controller.currentTime(), 0.1);
}

TEST(PlaybackController, AnEditDuringPlaybackStopsIt) {
    Rig rig({test::sine(1000, 48000, 3.0)});
    rig.open(true, 10);
    rig.controller.playSequence();
    ASSERT_TRUE(rig.waitPlaying());
    // What an edit does after its commit.
    rig.controller.installAudioPlayback(rig.signal.sampleChannels(), 48000);
    rig.controller.setCurrentTime(0.0);
    // The key is the one input that differs from the first update(), since the samples, duration
    // and rate are unchanged.
    rig.inputs.sourceKey = QStringLiteral("timeline-2");
    rig.controller.update(rig.inputs);
    EXPECT_FALSE(rig.controller.isPlaying());
    EXPECT_FALSE(rig.controller.streamedPlayer().active());
    EXPECT_DOUBLE_EQ(rig.controller.currentTime(), 0.0);
    EXPECT_TRUE(rig.controller.streamedPlayer().available()) << "the new sequence streams again";
}

TEST(PlaybackController, DoesNothingWithoutAnOutputDevice) {
    Rig rig({test::sine(1000, 48000, 3.0)});
    rig.output.setAvailable(false);
    for (bool streamed : {false, true}) {
        rig.open(streamed, 10);
        rig.controller.togglePlayback();
        // Gives a delayed start 30 ms to show itself; checking straight after the toggle could
        // pass too early.
        test::waitUntil([] { return false; }, 30);
        EXPECT_FALSE(rig.controller.isPlaying());
    }
}

TEST(PlaybackController, RateSubmenuLabels) {
    QStringList labels;
    for (double rate : playbackRates) {
        labels << playbackRateLabel(rate);
    }
    EXPECT_EQ(labels.join(u' '), QStringLiteral("1/10 1/4 1/2 1 2 4 10"));
}

TEST(PlaybackController, HeterodyneNeedsAMonoSequence) {
    Rig stereo({test::sine(1000, 48000, 1.0), test::sine(1000, 48000, 1.0)});
    stereo.open();
    EXPECT_FALSE(stereo.controller.canUseHeterodyne());
    stereo.controller.toggleHeterodyne();
    EXPECT_FALSE(stereo.controller.heterodyneEnabled());

    Rig mono({test::sine(1000, 48000, 1.0)});
    mono.open();
    mono.controller.toggleHeterodyne();
    ASSERT_TRUE(mono.controller.heterodyneEnabled());
    // Opening a file empties the audio window until its preview comes: the mode goes off.
    mono.inputs.activePath = QStringLiteral("/tmp/b.wav");
    mono.inputs.channels = {};
    mono.inputs.metadata.reset();
    mono.inputs.readAudioRange = nullptr;
    mono.controller.update(mono.inputs);
    EXPECT_FALSE(mono.controller.heterodyneEnabled());
}

TEST(PlaybackController, HeterodyneStartsInsideItsLoopAndTunesWithTheInterpretationFactor) {
    struct Case {
        double playhead;
        double start;
    };
    for (const Case& c : {Case{5.0, 1.0}, Case{1.5, 1.5}}) {
        Rig rig({test::sine(3100, 38400, 6.0)}, 38400);
        rig.open();
        // The setting to apply expansion stays off, so the factor serves purely to interpret file
        // frequencies: tuning at 3000 Hz in the file means a real 30000 Hz.
        rig.inputs.timeExpansionFactor = 10;
        rig.controller.update(rig.inputs);
        rig.controller.toggleHeterodyne();
        rig.controller.tuneHeterodyneAt(3000);
        EXPECT_DOUBLE_EQ(rig.controller.heterodyneFrequency(), 30000);
        rig.controller.setSelection(PlaybackSpan{1.0, 2.0});
        rig.controller.seek(c.playhead);
        rig.controller.togglePlayback();
        // Asserted without waiting, unlike the other cases: the heterodyne has to be playing as
        // soon as the toggle returns, before any block is taken.
        ASSERT_TRUE(rig.controller.isPlaying());
        // The heterodyne runs at the animal's real speed: 38400 Hz times 10, over 48000 Hz, is 8
        // source frames per output frame.
        EXPECT_DOUBLE_EQ(rig.controller.bufferHeterodyne().step(), 8.0);
        EXPECT_DOUBLE_EQ(rig.controller.bufferHeterodyne().currentTime(38400), c.start);
        // Half a second of output consumes 24000 times 8 source frames, which is 5 s of the file,
        // so the one-second selection must loop several times for the playhead to stay inside it.
        // The tone's real 31 kHz against the 30 kHz beat leaves 1 kHz.
        const auto heard = rig.play(0.5);
        EXPECT_NEAR(test::dominantFrequency(heard, 48000, 100, 5000, 20), 1000, 20);
        EXPECT_GE(rig.controller.currentTime(), 1.0);
        EXPECT_LT(rig.controller.currentTime(), 2.0);
        rig.controller.togglePlayback();
        EXPECT_FALSE(rig.controller.isPlaying());
    }
}

} // namespace
} // namespace kolibra
