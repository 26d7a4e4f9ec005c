#include "audio/SequenceSaver.h"

#include "FakeAudioFiles.h"
#include "audio/WavCodec.h"
#include "host/DialogProvider.h"
#include "host/WavMemorySource.h"
#include "support/WavBytes.h"

#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace kolibra {
namespace {

using test::chunk;
using test::FakeAudioFiles;
using test::fmtPayload;
using test::le16;
using test::le32;
using test::rf64;
using test::settle;

/** The value of sample `index` of the fake recordings: a slow ramp that stays inside ±1. */
float sampleAt(qint64 index) {
    return float(index % 2000) / 1000.0f - 1.0f;
}

std::int16_t pcm16(float x) {
    return std::int16_t(std::clamp(std::trunc(double(x) * 32768.0), -32768.0, 32767.0));
}

/** The 16-bit samples of channel `channel` of a written WAV file. */
std::vector<std::int16_t> samplesOf(const QByteArray& wav, int channels, int channel) {
    std::vector<std::int16_t> out;
    for (qsizetype at = 44 + 2 * channel; at + 1 < wav.size(); at += 2 * channels) {
        out.push_back(std::int16_t(std::uint8_t(wav[at]) | (std::uint8_t(wav[at + 1]) << 8)));
    }
    return out;
}

class SequenceSaverTest : public ::testing::Test {
protected:
    SequenceSaverTest() {
        files.autoRange = [](const QString&, qint64 start, qint64 count) {
            RangeResult r;
            std::vector<float> samples(static_cast<std::size_t>(count));
            for (qint64 i = 0; i < count; ++i) {
                samples[std::size_t(i)] = sampleAt(start + i);
            }
            r.channels.emplace_back(std::move(samples));
            r.startSample = start;
            r.sampleCount = count;
            return QtFuture::makeReadyFuture(r);
        };
        files.saveTarget = [](const std::optional<QString>& path, bool) {
            return Result<QString>(path.value_or(QStringLiteral("/rec/chosen.wav")));
        };
        QObject::connect(&saver, &SequenceSaver::errorShown,
                         [this](const QString& key) { errors.push_back(key); });
    }

    /** A recording of `samples` mono samples at `path`, opened and then edited. */
    void openEdited(const QString& path, qint64 samples) {
        document.setActiveFile(std::make_shared<const FileEntry>(FileEntry::file(path)));
        document.setTimeline(timelineFromFile(path, 384000, 1, double(samples)));
        document.setIsDirty(true);
    }

    /** Saves and waits for the answer. */
    std::optional<bool> saveNow(bool saveAs = false) {
        QFuture<bool> done = saver.save(saveAs);
        if (!settle([&] { return done.isFinished(); })) {
            return std::nullopt;
        }
        return done.result();
    }

    FakeAudioFiles files;
    AudioDocument document{[this](const QString& path, qint64 start, qint64 count) {
        return files.readFileRange(path, start, count);
    }};
    SequenceSaver saver{document, files};
    std::vector<QString> errors;
};

TEST_F(SequenceSaverTest, WritesTheWholeTimelineInChunksAsSixteenBitPcm) {
    // Longer than two chunks, with a block of silence pasted in the middle of the second one.
    const qint64 length = 4'500'001;
    openEdited("/rec/long.wav", length);
    document.setTimeline(replaceTimelineRange(*document.state().timeline, {2'500'000, 2'500'000},
                                              {makeBufferSegment({SampleArray::zeros(10)}, 1)}));
    ASSERT_EQ(saveNow(), true);

    // Never more than one chunk per read.
    for (const auto& call : files.rangeCalls) {
        EXPECT_LE(call.count, maxFileReadSamples);
    }
    ASSERT_EQ(files.saves.size(), 1u);
    const test::SavedFile& file = *files.saves[0];
    EXPECT_TRUE(file.committed);
    EXPECT_EQ(file.target, QStringLiteral("/rec/long.wav"));
    const auto header = wavPcm16Header(std::uint64_t(length + 10), 1, 384000);
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(file.bytes.left(44), header.value());
    const std::vector<std::int16_t> written = samplesOf(file.bytes, 1, 0);
    ASSERT_EQ(qint64(written.size()), length + 10);
    for (qint64 i : {qint64(0), qint64(1'999'999), qint64(2'000'000), qint64(2'499'999), qint64(4'500'010)}) {
        const qint64 source = i < 2'500'000 ? i : i - 10;
        EXPECT_EQ(written[std::size_t(i)], pcm16(sampleAt(source))) << i;
    }
    for (qint64 i = 2'500'000; i < 2'500'010; ++i) {
        EXPECT_EQ(written[std::size_t(i)], 0) << i;
    }
    // The document records what is on disk.
    const AudioDocumentState& s = document.state();
    EXPECT_FALSE(s.isDirty);
    ASSERT_TRUE(s.wavMetadata);
    EXPECT_EQ(s.wavMetadata->bitsPerSample, 16);
    EXPECT_EQ(s.wavMetadata->sampleCount, std::uint64_t(length + 10));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SequenceSaverTest, FileFramesTheSinkWritesItselfAreNotReadAndTheRestIsReadFromWhereItStopped) {
    // Two file segments around a pasted block; the sink writes only the first 3,000,000 file frames.
    const qint64 length = 4'500'001;
    openEdited("/rec/long.wav", length);
    document.setTimeline(replaceTimelineRange(*document.state().timeline, {1'000'000, 1'000'000},
                                              {makeBufferSegment({SampleArray::zeros(10)}, 1)}));
    files.fileFrame = [](qint64 frame) { return pcm16(sampleAt(frame)); };
    files.fileFramesLeft = 3'000'000;
    ASSERT_EQ(saveNow(), true);

    ASSERT_EQ(files.saves.size(), 1u);
    const test::SavedFile& file = *files.saves[0];
    // The first segment whole, then the second one's first piece; its next piece is refused.
    using Write = std::tuple<QString, qint64, qint64>;
    EXPECT_EQ(file.fileFrameWrites,
              (std::vector<Write>{{"/rec/long.wav", 0, 1'000'000}, {"/rec/long.wav", 1'000'000, 2'000'000}}));
    std::vector<std::pair<qint64, qint64>> reads;
    for (const auto& call : files.rangeCalls) {
        reads.emplace_back(call.start, call.count);
    }
    EXPECT_EQ(reads, (std::vector<std::pair<qint64, qint64>>{{3'000'000, 1'500'001}}));
    const std::vector<std::int16_t> written = samplesOf(file.bytes, 1, 0);
    ASSERT_EQ(qint64(written.size()), length + 10);
    for (qint64 i = 0; i < length + 10; ++i) {
        const qint64 source = i < 1'000'000 ? i : i - 10;
        const std::int16_t expected = i >= 1'000'000 && i < 1'000'010 ? 0 : pcm16(sampleAt(source));
        ASSERT_EQ(written[std::size_t(i)], expected) << i;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(SequenceSaverTest, ABlankFileIsSavedWhereTheDialogSaysAndSaveAsMovesTheActiveFile) {
    document.setActiveFile(std::make_shared<const FileEntry>(
        FileEntry{QStringLiteral("Kolibra_file.wav"), QString(), FileEntry::Kind::File, {}}));
    document.setTimeline(timelineFromChannels({SampleArray()}, 38400));
    document.setChannels({SampleArray()});
    document.setIsDirty(true);
    ASSERT_EQ(saveNow(), true);
    ASSERT_EQ(files.targetCalls.size(), 1u);
    // A sequence without a path is always asked for one.
    EXPECT_TRUE(files.targetCalls[0].path.isEmpty());
    EXPECT_EQ(files.saves[0]->bytes.size(), 44);
    EXPECT_EQ(document.state().activeFile->path, QStringLiteral("/rec/chosen.wav"));
    EXPECT_EQ(document.state().activeFile->name, QStringLiteral("chosen.wav"));
    EXPECT_FALSE(document.state().isDirty);

    files.saveTarget = [](const std::optional<QString>&, bool) {
        return Result<QString>(QStringLiteral("/other/renamed.wav"));
    };
    ASSERT_EQ(saveNow(true), true);
    EXPECT_EQ(files.targetCalls[1].path, QStringLiteral("/rec/chosen.wav"));
    EXPECT_EQ(files.targetCalls[1].start, 1); // save-as
    EXPECT_EQ(document.state().activeFile->path, QStringLiteral("/other/renamed.wav"));
    EXPECT_EQ(document.state().activeFile->name, QStringLiteral("renamed.wav"));
}

TEST_F(SequenceSaverTest, FailuresLeaveTheDocumentDirtyAndSayItUnlessTheDialogWasCancelled) {
    struct Case {
        const char* name;
        QString targetError;
        qint64 failAfterBytes;
        std::vector<QString> shown;
    };
    const std::vector<Case> cases = {
        {"dialog cancelled", QString(kDialogCancelled), -1, {}},
        {"refused extension", QStringLiteral("The file must use the .wav extension."), -1, {"error.saveWav"}},
        {"header not written", {}, 10, {"error.saveWav"}},
        {"write fails part-way", {}, 3'000'000, {"error.saveWav"}},
    };
    for (const Case& c : cases) {
        errors.clear();
        openEdited("/rec/a.wav", 2'500'000);
        const QString before = document.state().timeline->id;
        files.failSaveAfterBytes = c.failAfterBytes;
        files.saveTarget = [&c](const std::optional<QString>& path, bool) {
            return c.targetError.isEmpty() ? Result<QString>(*path) : Result<QString>(Failure{c.targetError});
        };
        const std::size_t saves = files.saves.size();
        EXPECT_EQ(saveNow(), false) << c.name;
        EXPECT_EQ(errors, c.shown) << c.name;
        EXPECT_TRUE(document.state().isDirty) << c.name;
        EXPECT_EQ(document.state().timeline->id, before) << c.name;
        EXPECT_EQ(document.state().activeFile->path, QStringLiteral("/rec/a.wav")) << c.name;
        // Nothing was committed, so the target keeps its content.
        for (std::size_t i = saves; i < files.saves.size(); ++i) {
            EXPECT_FALSE(files.saves[i]->committed) << c.name;
        }
        EXPECT_FALSE(saver.isSaving()) << c.name;
    }
}

TEST_F(SequenceSaverTest, OnlyAFormatNoHeaderCanHoldIsRefusedBeforeAnythingIsAskedOrWritten) {
    // A byte rate past 32 bits: no WAV header of any kind describes it. The file segment is never read.
    openEdited("/rec/odd.wav", 0);
    document.setTimeline(timelineFromFile("/rec/odd.wav", 3'000'000'000.0, 1, 100));
    EXPECT_EQ(saveNow(), false);
    EXPECT_EQ(errors, std::vector<QString>{"error.saveWavTooLarge"});
    EXPECT_TRUE(files.targetCalls.empty());
    EXPECT_TRUE(files.saves.empty());
    EXPECT_TRUE(files.rangeCalls.empty());
    EXPECT_TRUE(document.state().isDirty);
    // 8 GiB of 16-bit data (2^31 stereo frames) are not refused: the file will be an RF64 one.
    document.setTimeline(timelineFromFile("/rec/huge.wav", 384000, 2, double(qint64(1) << 31)));
    files.saveTarget = [](const std::optional<QString>&, bool) {
        return Result<QString>(Failure{QString(kDialogCancelled)});
    };
    errors.clear();
    EXPECT_EQ(saveNow(), false);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(files.targetCalls.size(), 1u);
}

namespace {

WavChunk held(const char* id, const QByteArray& contents, bool afterData = false) {
    return {QByteArray(id, 4), std::uint64_t(contents.size()), afterData, contents};
}

WavMetadata fileHeader(std::uint32_t rate, qint64 frames) {
    WavMetadata m;
    m.sampleRate = rate;
    m.sampleCount = std::uint64_t(frames);
    return m;
}

Result<WavChunkList> chunksOf(const QByteArray& file) {
    WavMemorySource source(
        std::span(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size())));
    return readWavChunks(source);
}

} // namespace

TEST_F(SequenceSaverTest, TheRecordersMetadataIsWrittenAgainAroundTheEditedSamples) {
    openEdited("/rec/night.wav", 384'000);
    WavChunkList list;
    list.chunks = {held("LIST", "INFOINAMnight"),
                   {QByteArray("iXML"), 5'000'000, false, std::nullopt},
                   held("guan", "GUANO|Version: 1.0\nLength: 1.0\nMake: X\n"),
                   held("bext", "after", true)};
    document.setRecording(recordingMetadataFrom(list, fileHeader(384000, 384'000)));
    // The first quarter of a second is cut.
    document.setTimeline(replaceTimelineRange(*document.state().timeline, {0, 96'000}, {}));
    ASSERT_EQ(saveNow(), true);

    const QByteArray& file = files.saves.at(0)->bytes;
    const auto chunks = chunksOf(file);
    ASSERT_TRUE(chunks.ok()) << chunks.error().toStdString();
    // In their order and on their side of the samples; the chunk that was never read cannot be.
    ASSERT_EQ(chunks->chunks.size(), 3u);
    EXPECT_EQ(chunks->chunks[0].contents, QByteArray("INFOINAMnight"));
    EXPECT_EQ(chunks->chunks[1].contents, QByteArray("GUANO|Version: 1.0\nLength: 0.75\nMake: X\n"));
    EXPECT_TRUE(chunks->chunks[2].afterData);
    const auto decoded = decodeWav(
        std::span(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size())));
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    ASSERT_EQ(decoded->channels.at(0).size(), 288'000);
    EXPECT_EQ(pcm16(decoded->channels[0][0]), pcm16(sampleAt(96'000)));
    // The document knows where the samples now start.
    const WavMetadata& saved = *document.state().wavMetadata;
    EXPECT_EQ(saved.dataOffset, std::uint64_t(file.indexOf("data") + 8));
    EXPECT_EQ(document.state().recording->chunks.chunks.size(), 4u); // still the recording's own

    // A new blank sequence has none: its file is the plain 44-byte header and the samples.
    document.clearDocument();
    EXPECT_EQ(document.state().recording, nullptr);
    document.setActiveFile(std::make_shared<const FileEntry>(FileEntry::file("/rec/blank.wav")));
    document.setTimeline(timelineFromChannels({SampleArray::zeros(10)}, 38400));
    ASSERT_EQ(saveNow(), true);
    EXPECT_EQ(files.saves.at(1)->bytes.size(), 44 + 20);
}

TEST_F(SequenceSaverTest, ASequencePastFourGibibytesIsStreamedIntoAnRf64FileInBoundedMemory) {
    // 4 GiB and 2,000 bytes of 16-bit samples. Each chunk read holds one value, which says which chunk it
    // was; the chunks share seven arrays, so that reading them costs nothing.
    const qint64 frames = (qint64(1) << 31) + 1000;
    const qint64 piece = maxFileReadSamples;
    const auto valueAt = [piece](qint64 start) { return float((start / piece) % 7) / 8.0f; };
    std::vector<SampleArray> values;
    for (int k = 0; k < 7; ++k) {
        values.emplace_back(std::vector<float>(std::size_t(piece), float(k) / 8.0f));
    }
    files.autoRange = [&values, piece](const QString&, qint64 start, qint64 count) {
        RangeResult r;
        r.channels.push_back(values[std::size_t((start / piece) % 7)].mid(0, count));
        r.startSample = start;
        r.sampleCount = count;
        return QtFuture::makeReadyFuture(r);
    };
    files.keptSaveBytes = 4096;
    openEdited("/rec/all-night.wav", frames);
    WavChunkList list;
    list.chunks = {held("guan", "Length: 5592\n"), held("LIST", "INFO", true)};
    document.setRecording(recordingMetadataFrom(list, fileHeader(384000, frames)));

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QFuture<bool> done = saver.save();
    ASSERT_TRUE(settle([&] { return done.isFinished(); }, 600'000));
    ASSERT_TRUE(done.result());
    rusage finished{};
    getrusage(RUSAGE_SELF, &finished);

    const test::SavedFile& file = *files.saves.at(0);
    const std::uint64_t data = std::uint64_t(frames) * 2;
    // The recorder's length, within its rounding of the file's, becomes the saved one's.
    const QByteArray guan = chunk("guan", "Length: 5592.407938\n");
    const QByteArray after = chunk("LIST", "INFO");
    const std::uint64_t body =
        4 + 36 + 24 + std::uint64_t(guan.size()) + 8 + data + std::uint64_t(after.size());
    EXPECT_EQ(std::uint64_t(file.byteCount), 8 + body);
    EXPECT_EQ(file.bytes.left(48), rf64({}, data, std::uint64_t(frames), "RF64", 0xFFFFFFFF, body));
    EXPECT_EQ(file.bytes.mid(48, 24), chunk("fmt ", fmtPayload(1, 1, 384000, 2, 16)));
    EXPECT_EQ(file.bytes.mid(72, guan.size() + 8), guan + "data" + le32(0xFFFFFFFF));
    // The last frame came from the last chunk read; the LIST chunk follows the samples.
    const qint64 lastChunk = files.rangeCalls.back().start;
    EXPECT_EQ(file.lastBytes.right(after.size()), after);
    EXPECT_EQ(file.lastBytes.right(after.size() + 2).left(2), le16(std::uint16_t(pcm16(valueAt(lastChunk)))));
    EXPECT_EQ(document.state().wavMetadata->sampleCount, std::uint64_t(frames));
    // Never more than a chunk at a time: the 4 GiB were never held.
    EXPECT_LE(file.largestWrite, std::size_t(maxFileReadSamples) * 2);
    EXPECT_LT(finished.ru_maxrss - before.ru_maxrss, 1024L * 1024); // KiB
    EXPECT_TRUE(errors.empty());
}

TEST_F(SequenceSaverTest, AnEditDuringTheSaveKeepsTheDocumentDirty) {
    openEdited("/rec/a.wav", 1000);
    files.saveTarget = nullptr; // the dialog answers when the test says
    QFuture<bool> done = saver.save(true);
    ASSERT_TRUE(settle([&] { return !files.targetCalls.empty(); }));
    // An edit while the save runs: a new timeline.
    document.setTimeline(replaceTimelineRange(*document.state().timeline, {0, 10}, {}));
    files.targetCalls[0].answer(QStringLiteral("/rec/b.wav"));
    ASSERT_TRUE(settle([&] { return done.isFinished(); }));
    EXPECT_TRUE(done.result());
    EXPECT_EQ(document.state().activeFile->path, QStringLiteral("/rec/b.wav"));
    EXPECT_TRUE(document.state().isDirty);
    // The file holds the sequence as it was when the save began.
    EXPECT_EQ(files.saves[0]->bytes.size(), 44 + 2 * 1000);
}

TEST_F(SequenceSaverTest, UndoStepsCountAsUnsavedAfterASave) {
    openEdited("/rec/a.wav", 100);
    AudioSnapshot clean;
    clean.timeline = document.state().timeline;
    clean.isDirty = false;
    document.setUndoHistory({clean});
    document.setTimeline(replaceTimelineRange(*clean.timeline, {0, 10}, {}));
    ASSERT_EQ(saveNow(), true);
    EXPECT_FALSE(document.state().isDirty);
    ASSERT_EQ(document.state().undoHistory.size(), 1u);
    EXPECT_TRUE(document.state().undoHistory[0].isDirty);
    // The save told the host which files the sequence and its undo steps read.
    EXPECT_EQ(files.saves[0]->readPaths, QStringList{"/rec/a.wav"});
}

TEST_F(SequenceSaverTest, ProgressIsShownOnlyOnceTheSaveHasRunForHalfASecond) {
    openEdited("/rec/a.wav", 1000);
    files.autoRange = nullptr; // reads answered by the test
    QSignalSpy progress(&saver, &SequenceSaver::progressChanged);
    QFuture<bool> done = saver.save();
    ASSERT_TRUE(settle([&] { return !files.rangeCalls.empty(); }));
    EXPECT_FALSE(saver.shownProgress());
    ASSERT_TRUE(settle([&] { return saver.shownProgress().has_value(); }, 3000));
    EXPECT_EQ(*saver.shownProgress(), 0.0);
    files.rangeCalls[0].answer(test::rampRange(1, 0, 1000));
    ASSERT_TRUE(settle([&] { return done.isFinished(); }));
    EXPECT_TRUE(done.result());
    EXPECT_FALSE(saver.shownProgress());
    // A second save while one runs is refused rather than interleaved.
    openEdited("/rec/a.wav", 1000);
    QFuture<bool> first = saver.save();
    QFuture<bool> second = saver.save();
    ASSERT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result());
    ASSERT_TRUE(settle([&] { return files.rangeCalls.size() == 2; }));
    files.rangeCalls[1].answer(test::rampRange(1, 0, 1000));
    ASSERT_TRUE(settle([&] { return first.isFinished(); }));
    EXPECT_TRUE(first.result());
}

} // namespace
} // namespace kolibra
