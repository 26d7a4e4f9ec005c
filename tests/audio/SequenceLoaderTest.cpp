/*
 * Drives the sequence loader through its openings against fake files and a recording target. The
 * fakes keep the calls they receive in lists, and a test answers or fails them by index, which
 * fixes the order in which replies arrive. An opening goes from the header and the metadata chunks
 * to a sequence, then to a preview read and, for a longer file that fits the size limit, to a
 * complete load in chunks. Replies take effect later, so tests wait with settle() before they look
 * at the next call or the final state. Several tests hold a reply back to put a newer opening or
 * an edit in between.
 */
#include "audio/SequenceLoader.h"

#include "FakeAudioFiles.h"
#include "audio/OpeningRules.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeAudioFiles;
using test::pcmMetadata;
using test::rampRange;
using test::RecordingTarget;
using test::settle;

// Most tests share these fakes and one loader. Tests that loop over cases build their own set for
// each case, so that call indices start again at 0 and recorded errors do not carry over.
class SequenceLoaderTest : public ::testing::Test {
protected:
    // Detection of the time expansion is on, with 10 as the set factor. Tests that expect a factor
    // of 1 at 384 kHz therefore see the loader's decision and not this setting.
    SequenceLoaderTest() { target.settings = {0.0, true, 10.0}; }

    /** Answers range reads at once with ramps of `channels` channels, as a file of `length` frames. */
    void answerRangesAt(int channels, qint64 length) {
        // The reply is cut at the end of the file: 2,000,000 frames asked at 2,000,000 of
        // 3,000,000 give 1,000,000. The values are captured by copy because the function runs
        // after this helper has returned.
        files.autoRange = [channels, length](const QString&, qint64 start, qint64 count) {
            return QtFuture::makeReadyFuture(rampRange(channels, start, std::min(count, length - start)));
        };
    }

    // Returns false if the loader is still busy when settle() gives up, so callers assert it
    // before they read results.
    bool loadingEnds() {
        return settle([this] { return !loader.isLoading(); });
    }

    // The loader is built from the two fakes, so they are declared before it: members are
    // constructed in this order and destroyed in reverse.
    FakeAudioFiles files;
    RecordingTarget target;
    SequenceLoader loader{files, target};
};

TEST_F(SequenceLoaderTest, AnEmptyFileOpensWithoutPreviewNorCompleteLoad) {
    loader.openFile("/rec/empty.wav");
    EXPECT_TRUE(loader.isLoading());
    // Playback is paused by the call itself, before the header has been answered.
    EXPECT_EQ(target.pauses, 1);
    // The arguments are channels, sample rate and frames. With zero frames there is nothing to
    // read, so the load must end without a range reply.
    files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 0));
    ASSERT_TRUE(loadingEnds());
    ASSERT_EQ(target.sequences.size(), 1u);
    EXPECT_EQ(target.sequences[0].name, QStringLiteral("empty.wav"));
    EXPECT_EQ(target.sequences[0].timeline->length, 0);
    EXPECT_TRUE(target.sequences[0].timeline->segments.empty());
    EXPECT_TRUE(files.rangeCalls.empty());
    EXPECT_TRUE(target.errors.empty());
}

// 2,000,000 frames is the length of the preview read. At exactly this length the preview already
// holds the whole file, and a second read would fetch the same samples again.
TEST_F(SequenceLoaderTest, AFileOfExactly2000000SamplesIsCompleteAfterThePreview) {
    answerRangesAt(1, 2'000'000);
    loader.openFile("/rec/a.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 2'000'000));
    ASSERT_TRUE(loadingEnds());
    // The condition is never true, so this simply lets time pass. A complete load started by
    // mistake would show up as a second range call.
    settle([] { return false; }, 50);
    ASSERT_EQ(files.rangeCalls.size(), 1u);
    EXPECT_EQ(files.rangeCalls[0].start, 0);
    EXPECT_EQ(files.rangeCalls[0].count, 2'000'000);
    EXPECT_TRUE(target.completions.empty());
    // Playback is installed twice: first empty, when the sequence is shown without samples, then
    // with the preview.
    EXPECT_EQ(target.playbackInstalls, (std::vector<qint64>{0, 2'000'000}));
    EXPECT_DOUBLE_EQ(target.sequences.at(0).timeExpansionFactor, 1.0);
}

// The complete load starts again at frame 0 and does not build on the preview, hence three reads:
// the preview, then 2,000,000 and 1,000,000 frames.
TEST_F(SequenceLoaderTest, An3000000SampleFileIsShownFromItsPreviewThenDecodedInTwoChunks) {
    answerRangesAt(1, 3'000'000);
    loader.openFile("/rec/b.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 3'000'000));
    ASSERT_TRUE(loadingEnds());
    ASSERT_EQ(files.rangeCalls.size(), 3u);
    EXPECT_EQ(files.rangeCalls[0].count, 2'000'000); // the preview
    EXPECT_EQ(files.rangeCalls[1].start, 0);
    EXPECT_EQ(files.rangeCalls[1].count, 2'000'000);
    EXPECT_EQ(files.rangeCalls[2].start, 2'000'000);
    EXPECT_EQ(files.rangeCalls[2].count, 1'000'000);
    // The view covers the preview, about 5.2 s, and not the whole file of about 7.8 s.
    EXPECT_DOUBLE_EQ(target.sequences.at(0).viewDuration, 2'000'000 / 384000.0);
    ASSERT_EQ(target.completions.size(), 1u);
    EXPECT_EQ(target.windows.back().samples, 3'000'000);
    // The ramp gives each frame its own index as its value, so the last sample shows that the
    // second chunk was put at its right offset. The index is below 2^24 and so exact in a float.
    EXPECT_EQ(target.lastChannels.at(0)[2'999'999], 2'999'999.0f);
    EXPECT_EQ(target.playbackInstalls.back(), 3'000'000);
}

TEST_F(SequenceLoaderTest, AFileTooLargeForACompleteLoadStaysAPartialPreview) {
    // One frame too many: 4,194,304 frames × 2 channels × 4 bytes is exactly 32 MiB, the limit for
    // a complete load.
    answerRangesAt(2, 4'194'305);
    loader.openFile("/rec/long.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(2, 384000, 4'194'305));
    ASSERT_TRUE(loadingEnds());
    settle([] { return false; }, 50);
    ASSERT_EQ(files.rangeCalls.size(), 1u);
    EXPECT_EQ(files.rangeCalls[0].count, 2'000'000);
    EXPECT_TRUE(target.completions.empty());
    EXPECT_EQ(target.windows.back().channelCount, 2u);
}

// Opening B while A's chunk is still pending makes A's work stale. Whatever A's replies bring from
// then on, they must not show an error, end the loading state or complete a sequence.
TEST_F(SequenceLoaderTest, ANewerOpeningOvertakesTheCompleteLoadOfTheOlderOne) {
    loader.openFile("/rec/a.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 3'000'000));
    // No automatic replies are set here, so the test decides when the preview and the chunk are
    // answered.
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 1; }));
    files.rangeCalls[0].answer(rampRange(1, 0, 2'000'000));
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 2; })); // A's complete load runs

    loader.openFile("/rec/b.wav");
    // The ticket went up with the second opening. Work begun under ticket 1 can be told from the
    // current work by it.
    EXPECT_EQ(loader.loadTicket(), 2u);
    files.failRange(1, "Permission denied"); // A's chunk fails: nothing shown for A
    settle([] { return false; }, 50);
    EXPECT_TRUE(target.errors.empty());
    EXPECT_TRUE(loader.isLoading()); // the flag follows B
    EXPECT_TRUE(files.audioFileCalls.empty());

    // 1,000 frames fit in the preview, so B needs a single read. It is the third in the list,
    // after A's preview and A's chunk.
    files.metadataCalls.at(1).answer(pcmMetadata(1, 38400, 1000));
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 3; }));
    files.rangeCalls[2].answer(rampRange(1, 0, 1000));
    ASSERT_TRUE(loadingEnds());
    // A's sequence was shown before B was opened, so it stays the first entry.
    ASSERT_EQ(target.sequences.size(), 2u);
    EXPECT_EQ(target.sequences[1].path, QStringLiteral("/rec/b.wav"));
    // 38,400 Hz is a low rate, for which detection gives 10, while A at 384,000 Hz would get 1.
    EXPECT_DOUBLE_EQ(target.sequences[1].timeExpansionFactor, 10.0);
    EXPECT_TRUE(target.completions.empty());
    EXPECT_TRUE(target.errors.empty());
}

// Only the first header is answered. B's is still pending, so the loader has to stay busy although
// a reply has arrived.
TEST_F(SequenceLoaderTest, AnOlderHeaderAnswerChangesNothing) {
    loader.openFile("/rec/a.wav");
    loader.openFile("/rec/b.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 100));
    settle([] { return false; }, 50);
    EXPECT_TRUE(target.sequences.empty());
    EXPECT_TRUE(files.rangeCalls.empty());
    EXPECT_TRUE(loader.isLoading());
}

// The ticket does not help here, because no other file was opened. What tells the loader that its
// result is out of date is the id of the timeline shown.
TEST_F(SequenceLoaderTest, TheCompleteLoadIsNotPutBackOverANewerTimeline) {
    loader.openFile("/rec/a.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 3'000'000));
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 1; }));
    files.rangeCalls[0].answer(rampRange(1, 0, 2'000'000));
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 2; }));

    target.timelineId = QStringLiteral("timeline-of-an-edit"); // the user edited the preview meanwhile
    const std::size_t windowsBefore = target.windows.size();
    // The change of timeline does not stop the reading: the second chunk is still requested, and
    // the result is dropped at the end.
    files.rangeCalls[1].answer(rampRange(1, 0, 2'000'000));
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 3; }));
    files.rangeCalls[2].answer(rampRange(1, 2'000'000, 1'000'000));
    ASSERT_TRUE(loadingEnds());
    EXPECT_TRUE(target.completions.empty());
    EXPECT_EQ(target.windows.size(), windowsBefore);
    // Dropping the result is not a failure, so the user sees no message.
    EXPECT_TRUE(target.errors.empty());
}

// Once the preview is shown, a failure costs only the rest of the file. The sequence stays usable
// with its 2,000,000 samples, and the whole-file reader is not tried.
TEST_F(SequenceLoaderTest, AFailedCompleteLoadKeepsThePreviewAndSaysSo) {
    loader.openFile("/rec/a.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 3'000'000));
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 1; }));
    files.rangeCalls[0].answer(rampRange(1, 0, 2'000'000));
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 2; }));
    files.failRange(1, "Input/output error");
    ASSERT_TRUE(loadingEnds());
    EXPECT_EQ(target.errors, (std::vector<QString>{"error.loadCompleteWav"}));
    EXPECT_EQ(target.windows.back().samples, 2'000'000);
    EXPECT_TRUE(files.audioFileCalls.empty());
}

// Without a header the loader does not know how large the file is, so it asks for the size before
// it reads the whole file.
TEST_F(SequenceLoaderTest, AnUnreadableHeaderFallsBackToDecodingTheWholeSmallFile) {
    loader.openFile("/rec/odd.wav");
    files.metadataCalls.at(0).answer(Failure{"Permission denied"});
    ASSERT_TRUE(settle([&] { return files.sizeCalls.size() == 1; }));
    // 52 bytes are a 44-byte WAV header and four 16-bit samples, far below the 32 MiB limit.
    files.sizeCalls[0].answer(std::uint64_t(52));
    ASSERT_TRUE(settle([&] { return files.audioFileCalls.size() == 1; }));
    files.audioFileCalls[0].answer(test::pcm16Wav(1, 44100, {0, 16384, -32768, 32767}));
    ASSERT_TRUE(loadingEnds());
    ASSERT_EQ(target.sequences.size(), 1u);
    const SequenceStart& s = target.sequences[0];
    EXPECT_EQ(s.timeline->length, 4);
    ASSERT_EQ(s.channels.size(), 1u);
    // A 16-bit sample is scaled by 32,768, so 16,384 becomes 0.5.
    EXPECT_FLOAT_EQ(s.channels[0][1], 0.5f);
    EXPECT_DOUBLE_EQ(s.duration, 4 / 44100.0);
    EXPECT_DOUBLE_EQ(s.timeExpansionFactor, 10.0);
    // There is one installation here and not an empty one first, because the samples arrive
    // together with the sequence.
    EXPECT_EQ(target.playbackInstalls, (std::vector<qint64>{4}));
    EXPECT_TRUE(target.errors.empty());
}

// The header was readable and only the samples failed, so the loader can go straight to the
// whole-file reader.
TEST_F(SequenceLoaderTest, AFailedPreviewOfASmallFileFallsBackToo) {
    loader.openFile("/rec/a.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(1, 44100, 4));
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 1; }));
    files.failRange(0, "The binary WAV response is inconsistent.");
    ASSERT_TRUE(settle([&] { return files.audioFileCalls.size() == 1; }));
    EXPECT_TRUE(files.sizeCalls.empty()); // the header told the size already
    // When the second way fails too, the user gets one message and not one for each attempt.
    files.audioFileCalls[0].answer(Failure{"Permission denied"});
    ASSERT_TRUE(loadingEnds());
    EXPECT_EQ(target.errors, (std::vector<QString>{"error.openWav"}));
}

// A file the host refused for its content would be refused by the whole-file reader as well, and a
// file above the complete-load limit must never be read whole (a truncated 2 GB recording).
TEST_F(SequenceLoaderTest, NeverFallsBackForAFormatRefusalOrAFileOver32MiB) {
    // A case without a file size gets no size reply, so its load has to end without one.
    struct Case {
        const char* name;
        QString headerError;
        std::optional<std::uint64_t> fileSize;
    };
    const Case cases[] = {
        {"truncated chunk", "The WAV file contains a truncated chunk.", std::nullopt},
        {"unsupported format", "Unsupported WAV format 2. Use PCM or IEEE Float WAV.", std::nullopt},
        {"not a container", "The file is not a valid RIFF WAV container.", std::nullopt},
        {"unreadable 2 GB file", "Input/output error", 2'147'483'648ULL},
        {"unreadable file of 32 MiB + 1", "Input/output error", 33'554'433ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAudioFiles f;
        RecordingTarget t;
        SequenceLoader l(f, t);
        l.openFile("/rec/big.wav");
        // The text of the failure decides the route: the first three messages refuse the content,
        // while the others say only that reading failed.
        f.metadataCalls.at(0).answer(Failure{c.headerError});
        if (c.fileSize) {
            ASSERT_TRUE(settle([&] { return f.sizeCalls.size() == 1; }));
            // 33,554,433 is 32 MiB + 1, the smallest size above the limit. The other size is 2
            // GiB.
            f.sizeCalls[0].answer(*c.fileSize);
        }
        ASSERT_TRUE(settle([&] { return !l.isLoading(); }));
        EXPECT_TRUE(f.audioFileCalls.empty());
        EXPECT_EQ(t.errors, (std::vector<QString>{"error.openWav"}));
        // The message says that the file did not open; the detail below it says why.
        EXPECT_EQ(t.errorDetails, (std::vector<QString>{c.headerError}));
        EXPECT_TRUE(t.sequences.empty());
    }
}

TEST_F(SequenceLoaderTest, ManyChannelsAreReadInShorterPiecesOrRefusedPastWhatCanBeShown) {
    // 64 channels of 500,000 frames: 122 MiB as floats, so no complete load, and each read holds at
    // most 64 MiB of samples.
    answerRangesAt(64, 500'000);
    loader.openFile("/rec/array.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(64, 384000, 500'000));
    ASSERT_TRUE(loadingEnds());
    ASSERT_EQ(files.rangeCalls.size(), 1u);
    EXPECT_EQ(files.rangeCalls[0].count, 262'144); // 64 MiB / (64 channels × 4 bytes)
    EXPECT_TRUE(target.errors.empty());

    // The highest channel count shown, the first one refused, and the largest that a 16-bit
    // channel field can hold.
    for (const int channels : {512, 513, 65'535}) {
        SCOPED_TRACE(channels);
        FakeAudioFiles f;
        RecordingTarget t;
        f.autoRange = [channels](const QString&, qint64 start, qint64 count) {
            // The file has 20 frames, so a reply is cut to what remains after the start.
            return QtFuture::makeReadyFuture(rampRange(channels, start, std::min<qint64>(count, 20 - start)));
        };
        SequenceLoader l(f, t);
        l.openFile("/rec/wide.wav");
        f.metadataCalls.at(0).answer(pcmMetadata(std::uint16_t(channels), 8000, 20, 8));
        ASSERT_TRUE(settle([&] { return !l.isLoading(); }));
        if (channels <= maxShownChannels) {
            EXPECT_EQ(t.sequences.size(), 1u);
            EXPECT_TRUE(t.errors.empty());
            continue;
        }
        EXPECT_TRUE(t.sequences.empty());
        // The refusal comes from the header alone, before samples are requested or a sequence is
        // shown.
        EXPECT_TRUE(f.rangeCalls.empty());
        EXPECT_EQ(t.errors, (std::vector<QString>{"error.openWav"}));
        EXPECT_EQ(t.errorDetails,
                  (std::vector<QString>{
                      QStringLiteral("The file has %1 channels; at most 512 can be shown.").arg(channels)}));
    }
}

TEST_F(SequenceLoaderTest, AFailedPreviewOfALongFileDoesNotReadItWhole) {
    loader.openFile("/rec/long.wav");
    // Ten minutes at 384 kHz are 230,400,000 frames, about 920 MB as floats and far above the
    // complete-load limit.
    files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 600 * 384000));
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 1; }));
    files.failRange(0, "Input/output error");
    ASSERT_TRUE(loadingEnds());
    EXPECT_TRUE(files.audioFileCalls.empty());
    // The sequence was shown as soon as the header was known, so the failed preview leaves it in
    // place and the error is added to it.
    EXPECT_EQ(target.errors, (std::vector<QString>{"error.openWav"}));
    ASSERT_EQ(target.sequences.size(), 1u); // the sequence without samples stays
}

TEST_F(SequenceLoaderTest, DropsOpenTheFirstWavPathOrSayWhyNot) {
    // Neither path ends in .wav, so the drop is refused with a message and no loading starts.
    EXPECT_FALSE(loader.openDroppedPaths({"/a/notes.txt", "/a/table.csv"}));
    EXPECT_EQ(target.errors, (std::vector<QString>{"error.dropWav"}));
    EXPECT_TRUE(files.metadataCalls.empty());
    EXPECT_FALSE(loader.isLoading());

    // The extension is compared without regard to case, so Bat.WAV counts. It comes before c.wav
    // in the list, and only the first match is opened.
    EXPECT_TRUE(loader.openDroppedPaths({"/a/notes.txt", "/a/Bat.WAV", "/a/c.wav"}));
    ASSERT_EQ(files.metadataCalls.size(), 1u);
    EXPECT_EQ(files.metadataCalls[0].path, QStringLiteral("/a/Bat.WAV"));
}

TEST_F(SequenceLoaderTest, ChooseFileOpensTheChosenPathOnly) {
    loader.chooseFile();
    // An empty optional means that no path was chosen. The loader then opens nothing and stays
    // ready for the next choice.
    files.selectCalls.at(0).answer(std::optional<QString>());
    settle([] { return false; }, 30);
    EXPECT_TRUE(files.metadataCalls.empty());
    loader.chooseFile();
    files.selectCalls.at(1).answer(std::optional<QString>("/rec/x.wav"));
    ASSERT_TRUE(settle([&] { return files.metadataCalls.size() == 1; }));
    EXPECT_EQ(files.metadataCalls[0].path, QStringLiteral("/rec/x.wav"));
}

// Builds the chunk list of a file whose only metadata is one GUANO chunk, with the size taken from
// the text so that the two agree.
WavChunkList guanoChunks(const QByteArray& guano) {
    WavChunkList list;
    list.chunks = {{QByteArray("guan"), std::uint64_t(guano.size()), false, guano}};
    return list;
}

// A usable TE value wins over the sample rate. Without one the rate decides, giving 10 for 38,400
// and 44,100 Hz and 1 for 384,000 Hz. With detection off neither counts, and the set factor of 4
// stays.
TEST_F(SequenceLoaderTest, TheRecordersTimeExpansionFactorDecidesOverTheSampleRate) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        QByteArray guano; // empty: no metadata chunk
        bool autoDetect;
        double expected;
    };
    const Case cases[] = {
        {"TE 10 at a high rate", 384000, "GUANO|Version: 1.0\nTE: 10\n", true, 10.0},
        {"TE 1 below 96 kHz: a direct recording", 44100, "TE: 1\n", true, 1.0},
        {"an unusable TE leaves the rate's rule", 44100, "TE: zero\n", true, 10.0},
        {"GUANO without TE", 384000, "Make: X\n", true, 1.0},
        {"no GUANO", 38400, "", true, 10.0},
        {"detection off keeps the factor the user set", 384000, "TE: 10\n", false, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAudioFiles f;
        RecordingTarget t;
        // The set factor of 4 is a value that neither the rate nor a TE entry in these cases
        // gives, so it can only come from the settings.
        t.settings = {0.0, c.autoDetect, 4.0};
        if (!c.guano.isEmpty()) {
            f.chunksAnswer = [&c](const QString&) { return Result<WavChunkList>(guanoChunks(c.guano)); };
        }
        SequenceLoader l(f, t);
        l.openFile("/rec/te.wav");
        // With no frames there are no samples to read, so the load ends after the header and the
        // chunks.
        f.metadataCalls.at(0).answer(pcmMetadata(1, c.rate, 0));
        ASSERT_TRUE(settle([&] { return !l.isLoading(); }));
        ASSERT_EQ(t.sequences.size(), 1u);
        EXPECT_DOUBLE_EQ(t.sequences[0].timeExpansionFactor, c.expected);
        // The metadata is kept whenever the file has some, also when its TE is missing, unusable
        // or ignored.
        EXPECT_EQ(t.sequences[0].recording != nullptr, !c.guano.isEmpty());
        // The chunks are read once for each opening, also with detection off, since the sequence
        // keeps them for more than the factor.
        EXPECT_EQ(f.chunkCalls, std::vector<QString>{"/rec/te.wav"});
    }
}

TEST_F(SequenceLoaderTest, AFileWhoseChunksCannotBeReadIsNotOpenedWithoutThem) {
    // Opened without its metadata, a save would drop what the recorder wrote.
    files.chunksAnswer = [](const QString&) { return Result<WavChunkList>(Failure{"Input/output error"}); };
    // The header is fine and only the chunk read fails. That alone stops the opening before a
    // sequence is shown, and the host's text becomes the detail of the error.
    loader.openFile("/rec/a.wav");
    files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 100));
    ASSERT_TRUE(loadingEnds());
    EXPECT_TRUE(target.sequences.empty());
    EXPECT_EQ(target.errors, (std::vector<QString>{"error.openWav"}));
    EXPECT_EQ(target.errorDetails, (std::vector<QString>{"Input/output error"}));
}

TEST_F(SequenceLoaderTest, TheWholeFileReaderKeepsTheChunksItDecodes) {
    loader.openFile("/rec/odd.wav");
    files.metadataCalls.at(0).answer(Failure{"Permission denied"});
    ASSERT_TRUE(settle([&] { return files.sizeCalls.size() == 1; }));
    // The size only has to be below the limit for the whole file to be read. It does not have to
    // match the bytes sent below.
    files.sizeCalls[0].answer(std::uint64_t(100));
    ASSERT_TRUE(settle([&] { return files.audioFileCalls.size() == 1; }));
    files.audioFileCalls[0].answer(test::riff(test::chunk("fmt ", test::fmtPayload(1, 1, 384000, 2, 16)) +
                                              test::chunk("guan", "TE: 10\n") +
                                              test::chunk("data", QByteArray(8, 0))));
    ASSERT_TRUE(loadingEnds());
    ASSERT_EQ(target.sequences.size(), 1u);
    ASSERT_NE(target.sequences[0].recording, nullptr);
    // Only the guan chunk is kept as metadata. The fmt and data chunks are decoded and not listed
    // here.
    EXPECT_EQ(target.sequences[0].recording->chunks.chunks.size(), 1u);
    // The rate of 384,000 Hz alone would give 1, so the 10 shows that the decoded TE entry was
    // used.
    EXPECT_DOUBLE_EQ(target.sequences[0].timeExpansionFactor, 10.0);
}

// A refusal that fits a recording cut short makes the loader ask the host for a dry run. If that
// lists fixes, the repair is offered in place of an error; if the list is empty, the error is
// shown as usual.
TEST_F(SequenceLoaderTest, AnUnfinishedRecordingIsOfferedForRepairInsteadOfRefused) {
    struct Case {
        const char* name;
        QString refusal;
        QStringList fixes; // what the host's dry run answers
        bool offered;
    };
    const Case cases[] = {
        {"data past the end", "The WAV file contains a truncated chunk.", {"The data chunk declared…"}, true},
        {"RIFF size 0",
         "The WAV fmt and data chunks are required.",
         {"The RIFF size declared 0 bytes…"},
         true},
        {"a cut the host cannot repair", "The WAV file contains a truncated chunk.", {}, false},
        {"another refusal is never offered",
         "Unsupported WAV format 2. Use PCM or IEEE Float WAV.",
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAudioFiles f;
        RecordingTarget t;
        // The planned fixes are what varies between the cases. An empty list stands for a file the
        // host cannot repair.
        f.repairPlan = [&c](const QString&) { return Result<RepairedCopy>(RepairedCopy{{}, c.fixes, 10}); };
        SequenceLoader l(f, t);
        std::vector<QString> offers;
        // Connected before the file is opened, so that an offer made during the load is not
        // missed.
        QObject::connect(&l, &SequenceLoader::repairOffered,
                         [&](const QString& path) { offers.push_back(path); });
        l.openFile("/rec/cut.wav");
        f.metadataCalls.at(0).answer(Failure{c.refusal});
        ASSERT_TRUE(settle([&] { return !l.isLoading(); }));
        EXPECT_EQ(offers, c.offered ? std::vector<QString>{"/rec/cut.wav"} : std::vector<QString>{});
        // The user gets either the offer or the error, not both and not neither.
        EXPECT_EQ(t.errors.empty(), c.offered);
        EXPECT_TRUE(t.sequences.empty());
        EXPECT_TRUE(f.audioFileCalls.empty());
        // The format refusal cannot come from a recording cut short, so the host is not asked. The
        // third case is asked and still ends in an error, as its dry run finds nothing to fix.
        const bool asked = c.refusal != u"Unsupported WAV format 2. Use PCM or IEEE Float WAV.";
        ASSERT_EQ(f.repairCalls.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(f.repairCalls[0].count, 1); // a dry run: nothing is written to ask
        }
    }
}

} // namespace
} // namespace kolibra
