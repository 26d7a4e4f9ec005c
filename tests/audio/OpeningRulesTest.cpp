/*
 * Pins down the decisions made when a recording is opened: how many samples to preview, whether
 * the complete file may be loaded, how long the first view is, and which time-expansion factor
 * applies. The rules are called directly on made-up header values, so no audio is read. Further
 * tables cover which host error texts count as format refusals and how dropped paths are picked
 * and shortened to file names.
 */
#include "audio/OpeningRules.h"

#include "FakeAudioFiles.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::pcmMetadata;

// The default is in milliseconds but the expected duration is in seconds; the preview counts
// samples per channel.
struct PlanCase {
    const char* name;
    WavMetadata metadata;
    double defaultMs;
    bool eligible;
    qint64 preview;
    double initialDuration;
};

// Works on its own copy and leaves the sample count alone, so a header of 1,000 samples can claim
// a data chunk over 32 MiB.
WavMetadata withDataSize(WavMetadata m, std::uint64_t dataSize) {
    m.dataSize = dataSize;
    return m;
}

TEST(OpeningRules, PlansThePreviewAndTheCompleteLoadFromTheHeader) {
    // Several caps compete and the smallest wins. Ten minutes at 384 kHz with a 5 s default gives
    // 5 × 384,000 = 1,920,000 samples; at 48 kHz without a default, 30 s gives 1,440,000. With 16
    // channels of 4-byte floats, 64 MiB / 64 bytes per frame gives 1,048,576. The view duration
    // follows from the preview, except that a zero rate yields 0 instead of a division by zero.
    const PlanCase cases[] = {
        {"no samples", pcmMetadata(1, 384000, 0), 0, false, 0, 0.0},
        {"exactly 2,000,000 samples", pcmMetadata(1, 384000, 2'000'000), 0, true, 2'000'000,
         2'000'000 / 384000.0},
        {"3,000,000 samples: preview of 2,000,000", pcmMetadata(1, 384000, 3'000'000), 0, true, 2'000'000,
         2'000'000 / 384000.0},
        {"stereo floats exactly 32 MiB", pcmMetadata(2, 384000, 4'194'304), 0, true, 2'000'000,
         2'000'000 / 384000.0},
        {"stereo floats one frame over 32 MiB", pcmMetadata(2, 384000, 4'194'305), 0, false, 2'000'000,
         2'000'000 / 384000.0},
        {"data chunk over 32 MiB keeps a short file partial",
         withDataSize(pcmMetadata(1, 44100, 1000), 33'554'433), 0, false, 1000, 1000 / 44100.0},
        {"ten minutes at 384 kHz with a 5 s default", pcmMetadata(1, 384000, 600 * 384000), 5000, false,
         1'920'000, 5.0},
        {"ten minutes at 48 kHz: at most 30 s", pcmMetadata(1, 48000, 600 * 48000), 0, false, 1'440'000,
         30.0},
        {"default longer than the file", pcmMetadata(1, 48000, 24000), 10'000, true, 24000, 0.5},
        {"zero rate", pcmMetadata(1, 0, 1000), 0, true, 1000, 0.0},
        {"16 channels: the preview is one read of 64 MiB", pcmMetadata(16, 384000, 600 * 384000), 0, false,
         1'048'576, 1'048'576 / 384000.0},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OpeningPlan plan = planOpening(c.metadata, c.defaultMs);
        EXPECT_EQ(plan.completeLoadEligible, c.eligible);
        EXPECT_EQ(plan.previewSampleCount, c.preview);
        EXPECT_DOUBLE_EQ(plan.initialViewDuration, c.initialDuration);
    }
}

TEST(OpeningRules, CompleteLoadEligibilityStopsAt32MiBOfDataAndOfFloats) {
    struct Case {
        const char* name;
        WavMetadata metadata;
        bool eligible;
    };
    // Two limits apply, both inclusive. As floats, 4,194,304 stereo frames take 4,194,304 × 2 × 4
    // = 33,554,432 bytes, exactly 32 MiB. The 10-frame headers stay tiny as floats, so there the
    // data chunk size alone decides. The header without channels gets a data size of 20, so an
    // empty chunk is not what refuses it.
    const Case cases[] = {
        {"stereo 16-bit, floats exactly 32 MiB", pcmMetadata(2, 384000, 4'194'304), true},
        {"one frame more", pcmMetadata(2, 384000, 4'194'305), false},
        {"data chunk of 33,554,433 bytes", withDataSize(pcmMetadata(1, 44100, 10), 33'554'433), false},
        {"data chunk of exactly 32 MiB", withDataSize(pcmMetadata(1, 44100, 10), 33'554'432), true},
        {"no samples", pcmMetadata(1, 44100, 0), false},
        {"no channels", withDataSize(pcmMetadata(0, 44100, 10), 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCompleteLoadEligible(c.metadata), c.eligible);
    }
}

// A setting of zero or below means the whole file; a positive one is converted from milliseconds
// and capped at the file's length. An infinite duration gives 0.
TEST(OpeningRules, DefaultViewDurationFollowsTheSettingWithinTheFile) {
    EXPECT_DOUBLE_EQ(defaultViewDuration(12.0, 0), 12.0);
    EXPECT_DOUBLE_EQ(defaultViewDuration(12.0, -5), 12.0);
    EXPECT_DOUBLE_EQ(defaultViewDuration(12.0, 5000), 5.0);
    EXPECT_DOUBLE_EQ(defaultViewDuration(2.0, 5000), 2.0);
    EXPECT_DOUBLE_EQ(defaultViewDuration(0.0, 5000), 0.0);
    EXPECT_DOUBLE_EQ(defaultViewDuration(std::numeric_limits<double>::infinity(), 5000), 0.0);
}

TEST(OpeningRules, TimeExpansionIsDetectedBelow96kHz) {
    // The 96 kHz bound is exclusive. With detection on, the current factor of 4 is replaced, even
    // by 1 at high rates; with it off, 4 is kept.
    const std::pair<double, double> cases[] = {{38400, 10}, {95999, 10}, {96000, 1}, {384000, 1}};
    for (const auto& [rate, factor] : cases) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(detectedTimeExpansionFactor(rate, true, 4), factor);
        EXPECT_EQ(detectedTimeExpansionFactor(rate, false, 4), 4);
    }
}

TEST(OpeningRules, RecognisesTheHostsFormatRefusals) {
    // The decision rests on the message text alone, so the host's wording and the matcher must
    // change together. Format and bit-depth numbers may vary, but "format x" is no match because a
    // number is required there.
    const std::pair<const char*, bool> cases[] = {
        {"The file must use the .wav extension.", true},
        {"The file is not a valid RIFF WAV container.", true},
        {"The WAV file contains a truncated chunk.", true},
        {"The WAV fmt and data chunks are required.", true},
        {"Unsupported WAV format 2. Use PCM or IEEE Float WAV.", true},
        {"Unsupported WAV format 65534. Use PCM or IEEE Float WAV.", true},
        {"The WAV metadata is incomplete.", true},
        {"The WAV sample alignment is invalid.", true},
        {"Unsupported 12-bit PCM depth.", true},
        {"Unsupported 16-bit depth for this WAV format.", true},
        {"Permission denied", false},
        {"The binary WAV response is inconsistent.", false},
        {"Partial reads are limited to 2000000 samples per channel.", false},
        {"Unsupported WAV format x. Use PCM or IEEE Float WAV.", false},
    };
    for (const auto& [text, refusal] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(isWavFormatRefusal(QString::fromUtf8(text)), refusal);
    }
}

TEST(OpeningRules, DroppedPathsAndFileNames) {
    // The extension is matched without regard to case and needs its dot, so "/a/wav" does not
    // count. List order decides between several matches.
    EXPECT_EQ(firstWavPath({"/a/notes.txt", "/a/B.WAV", "/a/c.wav"}), QStringLiteral("/a/B.WAV"));
    EXPECT_EQ(firstWavPath({"/a/notes.txt", "/a/wav"}), std::nullopt);
    EXPECT_EQ(firstWavPath({}), std::nullopt);
    EXPECT_EQ(fileNameOfPath("/home/u/bat.wav"), QStringLiteral("bat.wav"));
    // Both separators count, even mixed in one path; the name starts after the last of either.
    EXPECT_EQ(fileNameOfPath("C:\\rec\\a/b\\bat.wav"), QStringLiteral("bat.wav"));
    EXPECT_EQ(fileNameOfPath("bat.wav"), QStringLiteral("bat.wav"));
}

} // namespace
} // namespace kolibra
