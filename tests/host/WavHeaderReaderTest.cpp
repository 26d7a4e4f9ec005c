/*
 * Feeds the WAV header reader small byte images and checks the fields it reports or the exact
 * error text. headerCases builds the images with their expected results, the disk test writes each
 * to a file of its own and reads it back, and expectCase compares. Two further tests cover what
 * the table leaves out: reading from an open QIODevice with the JSON form of the result, and a
 * file that doesn't exist. The expected offsets are sums of chunk sizes, so a change to a shared
 * chunk constant shifts many of them.
 */
#include "host/WavHeaderReader.h"

#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// Filled by position in the table, so reordering the fields would silently change what the numbers
// mean. Sample rate, byte rate and duration are left to ReportsStoredFieldsAndDuration.
struct Expected {
    // For an extensible header this is the code of the sub-format, such as 3, not the outer 65534.
    std::uint16_t audioFormat;
    std::uint16_t channels;
    // Bytes per frame. More than the samples need is accepted as padding: 6 for 16-bit stereo
    // turns 12 bytes into 2 frames. Less is refused: 3 for 16-bit stereo, which needs 4, or 1 for
    // 12-bit mono, where a sample takes up 2 whole bytes.
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    // Counted from the start of the file, not of the container: after a 1000-byte tag the samples
    // start at 1000 + 44 = 1044.
    std::uint64_t dataOffset;
    // The size as stored, even when it isn't a multiple of the block align. A 32-bit size of
    // 0xFFFFFFFF is looked up in ds64 for RF64 and BW64; in a plain RIFF file it is just a size
    // past the end, hence a truncated chunk.
    std::uint64_t dataSize;
    // Whole frames only: 10 bytes with a block align of 4 give 2, and the last 2 bytes are not
    // counted.
    std::uint64_t sampleCount;
};

struct HeaderCase {
    const char* name;
    QByteArray bytes;
    std::optional<Expected> metadata; // absent: the reader must fail with `error`
    // Compared as a whole, so rewording a message in the reader means changing it here too.
    const char* error = "";
};

// Takes 24 bytes in the file, 8 of header and 16 of payload. With the 12-byte container start and
// the 8-byte data header, that gives the 44 seen in many cases.
const QByteArray fmt16Mono = chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16));
// Four frames only for 16-bit mono. The same 8 bytes are two frames at block align 4 and one at
// block align 8.
const QByteArray fourFrames = chunk("data", QByteArray(8, '\x01'));

QByteArray junk(qsizetype n) {
    QByteArray out(n, 'x');
    // Near misses the search must pass over: a big-endian container and a RIFF of another form type.
    if (n >= 40) {
        // The explicit length is needed because the literal contains zero bytes, at which a plain
        // conversion would stop. Both replacements put 12 bytes over 12, so the result stays
        // exactly n bytes long and the offsets computed from n hold.
        out.replace(0, 12, QByteArray("RIFX\0\0\0\0WAVE", 12));
        out.replace(20, 12, QByteArray("RIFF") + le32(4) + "AVI ");
    }
    return out;
}

// The lengths around 65536 place the 12-byte container start against a block boundary: 65536 - 5
// leaves 5 bytes before it and 7 after, 65536 - 12 ends right on it, and 65536 begins just behind
// it. A search that kept no overlap between blocks would miss the first of these.
std::vector<HeaderCase> headerCases() {
    const QByteArray canonical = pcm16Wav(1, 8000, {1, 2, 3, 4});
    // Seven bytes of contents take 8 + 7 + 1 = 16 in the file, which is the 16 in the expected
    // offset. Without skipping the pad byte, the walk would look for the next chunk one byte
    // early.
    const QByteArray oddList = chunk("LIST", QByteArray("INFOabc", 7));
    const QByteArray extensible3 = chunk("fmt ", extensiblePayload(3, 2, 48000, 8, 32, 32));
    // The container size bounds the walk. At 1,000,000 it is cut to the file and reading succeeds;
    // at 4 + 24 + 8 the container ends right after the data header, so the 8 sample bytes lie
    // outside and the chunk is truncated; at 0 no chunk is found at all. Of repeated fmt or data
    // chunks the last one counts. In the RF64 sums, 36 is the size of the ds64 chunk.
    return {
        {"canonical header", canonical, Expected{1, 1, 2, 16, 44, 8, 4}},
        {"container after a 1000-byte foreign tag", junk(1000) + canonical,
         Expected{1, 1, 2, 16, 1044, 8, 4}},
        {"header straddling the first block boundary", junk(65536 - 5) + canonical,
         Expected{1, 1, 2, 16, 65536 - 5 + 44, 8, 4}},
        {"header ending exactly at the first block boundary", junk(65536 - 12) + canonical,
         Expected{1, 1, 2, 16, 65536 - 12 + 44, 8, 4}},
        {"header starting exactly at the second block", junk(65536) + canonical,
         Expected{1, 1, 2, 16, 65536 + 44, 8, 4}},
        {"odd LIST chunk skipped with its pad byte", riff(fmt16Mono + oddList + fourFrames),
         Expected{1, 1, 2, 16, 12 + 24 + 16 + 8, 8, 4}},
        {"unknown chunks in any order, data before fmt",
         riff(chunk("bext", QByteArray(10, 'b')) + fourFrames + fmt16Mono),
         Expected{1, 1, 2, 16, 12 + 18 + 8, 8, 4}},
        {"second data chunk wins", riff(fmt16Mono + fourFrames + chunk("data", QByteArray(6, 0))),
         Expected{1, 1, 2, 16, 12 + 24 + 16 + 8, 6, 3}},
        {"later fmt chunk wins", riff(fmt16Mono + chunk("fmt ", fmtPayload(1, 2, 8000, 4, 16)) + fourFrames),
         Expected{1, 2, 4, 16, 12 + 24 + 24 + 8, 8, 2}},
        {"RIFF size beyond the file is cut to the file", riff(fmt16Mono + fourFrames, 1'000'000),
         Expected{1, 1, 2, 16, 44, 8, 4}},
        {"fewer than 8 trailing bytes are ignored", riff(fmt16Mono + fourFrames + "abcdefg"),
         Expected{1, 1, 2, 16, 44, 8, 4}},
        {"bytes after the container end are not walked",
         riff(fmt16Mono + fourFrames) + chunk("data", QByteArray(4, 0)), Expected{1, 1, 2, 16, 44, 8, 4}},
        {"data size 10 with block align 4",
         riff(chunk("fmt ", fmtPayload(1, 2, 8000, 4, 16)) + chunk("data", QByteArray(10, 0))),
         Expected{1, 2, 4, 16, 44, 10, 2}},
        {"extensible with sub-format 3", riff(extensible3 + fourFrames),
         Expected{3, 2, 8, 32, 12 + 48 + 8, 8, 1}},
        {"block align 6 for 16-bit stereo leaves padding",
         riff(chunk("fmt ", fmtPayload(1, 2, 8000, 6, 16)) + chunk("data", QByteArray(12, 0))),
         Expected{1, 2, 6, 16, 44, 12, 2}},
        {"12-bit PCM passes the header", riff(chunk("fmt ", fmtPayload(1, 1, 8000, 2, 12)) + fourFrames),
         Expected{1, 1, 2, 12, 44, 8, 4}},
        {"fmt chunk of 18 bytes (cbSize 0)",
         riff(chunk("fmt ", fmtPayload(3, 1, 8000, 4, 32) + le16(0)) + fourFrames),
         Expected{3, 1, 4, 32, 12 + 26 + 8, 8, 2}},

        {"RF64 with its data size in ds64",
         rf64(fmt16Mono + chunk("data", QByteArray(8, '\x01'), 0xFFFFFFFF), 8, 4),
         Expected{1, 1, 2, 16, 12 + 36 + 24 + 8, 8, 4}},
        {"BW64 alike", rf64(fmt16Mono + chunk("data", QByteArray(8, '\x01'), 0xFFFFFFFF), 8, 4, "BW64"),
         Expected{1, 1, 2, 16, 12 + 36 + 24 + 8, 8, 4}},
        {"RF64 whose 32-bit sizes are real", rf64(fmt16Mono + fourFrames, 0, 0, "RF64", 4 + 36 + 24 + 16),
         Expected{1, 1, 2, 16, 12 + 36 + 24 + 8, 8, 4}},
        {"RF64 container found after a foreign tag",
         junk(100) + rf64(fmt16Mono + chunk("data", QByteArray(8, '\x01'), 0xFFFFFFFF), 8, 4),
         Expected{1, 1, 2, 16, 100 + 12 + 36 + 24 + 8, 8, 4}},

        {"empty file", QByteArray(), std::nullopt, "The file is not a valid RIFF WAV container."},
        {"RF64 whose ds64 data size runs past the end",
         rf64(fmt16Mono + chunk("data", QByteArray(8, '\x01'), 0xFFFFFFFF), 1'000'000, 500'000), std::nullopt,
         "The WAV file contains a truncated chunk."},
        {"RF64 without ds64 cannot size a 0xFFFFFFFF data chunk",
         "RF64" + le32(0xFFFFFFFF) + "WAVE" + fmt16Mono + chunk("data", QByteArray(8, '\x01'), 0xFFFFFFFF),
         std::nullopt, "The WAV file contains a truncated chunk."},
        {"RF64 followed by another form type is no container",
         "RF64" + le32(4) + "AVI " + QByteArray(40, 'x'), std::nullopt,
         "The file is not a valid RIFF WAV container."},
        {"only near misses", junk(5000), std::nullopt, "The file is not a valid RIFF WAV container."},
        {"RIFF then WAVE one byte too late", "RIFF" + le32(4) + "xWAVE", std::nullopt,
         "The file is not a valid RIFF WAV container."},
        {"data chunk size 0xFFFFFFFF", riff(fmt16Mono + chunk("data", QByteArray(8, 0), 0xFFFFFFFF)),
         std::nullopt, "The WAV file contains a truncated chunk."},
        {"chunk past a RIFF size that ends early", riff(fmt16Mono + fourFrames, 4 + 24 + 8), std::nullopt,
         "The WAV file contains a truncated chunk."},
        {"RIFF size 0", riff(fmt16Mono + fourFrames, 0), std::nullopt,
         "The WAV fmt and data chunks are required."},
        {"no data chunk", riff(fmt16Mono), std::nullopt, "The WAV fmt and data chunks are required."},
        {"no fmt chunk", riff(fourFrames), std::nullopt, "The WAV fmt and data chunks are required."},
        {"fmt chunk shorter than 16 bytes is skipped",
         riff(chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16).left(14)) + fourFrames), std::nullopt,
         "The WAV fmt and data chunks are required."},
        {"identifiers are case-sensitive", riff(chunk("FMT ", fmtPayload(1, 1, 8000, 2, 16)) + fourFrames),
         std::nullopt, "The WAV fmt and data chunks are required."},
        {"format code 0 counts as no format in the host",
         riff(chunk("fmt ", fmtPayload(0, 1, 8000, 2, 16)) + fourFrames), std::nullopt,
         "The WAV fmt and data chunks are required."},
        {"ADPCM", riff(chunk("fmt ", fmtPayload(2, 1, 8000, 2, 4)) + fourFrames), std::nullopt,
         "Unsupported WAV format 2. Use PCM or IEEE Float WAV."},
        {"extensible cut to 18 bytes",
         riff(chunk("fmt ", extensiblePayload(3, 2, 48000, 8, 32, 32).left(18)) + fourFrames), std::nullopt,
         "Unsupported WAV format 65534. Use PCM or IEEE Float WAV."},
        {"zero channels", riff(chunk("fmt ", fmtPayload(1, 0, 8000, 2, 16)) + fourFrames), std::nullopt,
         "The WAV metadata is incomplete."},
        {"zero sample rate", riff(chunk("fmt ", fmtPayload(1, 1, 0, 2, 16)) + fourFrames), std::nullopt,
         "The WAV metadata is incomplete."},
        {"zero block align", riff(chunk("fmt ", fmtPayload(1, 1, 8000, 0, 16)) + fourFrames), std::nullopt,
         "The WAV metadata is incomplete."},
        {"zero bits", riff(chunk("fmt ", fmtPayload(1, 1, 8000, 2, 0)) + fourFrames), std::nullopt,
         "The WAV metadata is incomplete."},
        {"block align 3 for 16-bit stereo", riff(chunk("fmt ", fmtPayload(1, 2, 8000, 3, 16)) + fourFrames),
         std::nullopt, "The WAV sample alignment is invalid."},
        {"block align 1 for 12-bit mono", riff(chunk("fmt ", fmtPayload(1, 1, 8000, 1, 12)) + fourFrames),
         std::nullopt, "The WAV sample alignment is invalid."},
    };
}

void expectCase(const HeaderCase& c, const Result<WavMetadata>& result) {
    if (!c.metadata) {
        // A failed ASSERT leaves only this function, so the loop in the caller still goes on to
        // the remaining cases.
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error(), QString::fromUtf8(c.error)) << c.name;
        return;
    }
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().toStdString();
    const Expected& e = *c.metadata;
    EXPECT_EQ(result->audioFormat, e.audioFormat) << c.name;
    EXPECT_EQ(result->channels, e.channels) << c.name;
    EXPECT_EQ(result->blockAlign, e.blockAlign) << c.name;
    EXPECT_EQ(result->bitsPerSample, e.bitsPerSample) << c.name;
    EXPECT_EQ(result->dataOffset, e.dataOffset) << c.name;
    EXPECT_EQ(result->dataSize, e.dataSize) << c.name;
    EXPECT_EQ(result->sampleCount, e.sampleCount) << c.name;
}

TEST(WavHeaderReader, FileCasesFromDisk) {
    const QString dir = scratchDir(QStringLiteral("wav-header"));
    int index = 0;
    for (const HeaderCase& c : headerCases()) {
        const QString path = dir + QStringLiteral("/case%1.wav").arg(index++);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        // Writes out what QFile still buffers; the reader opens the path separately and could
        // otherwise see a shorter file.
        out.close();
        expectCase(c, readWavMetadata(path));
    }
}

TEST(WavHeaderReader, ReportsStoredFieldsAndDuration) {
    // 4 * 44100 * 3 / 2 is 264600 bytes, or 66150 frames of 4 bytes, which last 1.5 s at 44100 Hz.
    QByteArray bytes =
        riff(chunk("fmt ", fmtPayload(1, 2, 44100, 4, 16)) + chunk("data", QByteArray(4 * 44100 * 3 / 2, 0)));
    // Offset 28 is the 12-byte container start, the 8-byte chunk header and 8 bytes of format,
    // channels and sample rate. The value consistent with the other fields would be 176400.
    bytes.replace(28, 4, le32(12345)); // byte rate is reported as stored, never checked
    // QBuffer works on `bytes` itself instead of a copy, so the array has to outlive it.
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const auto result = readWavMetadata(buffer);
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    WavMetadata expected;
    expected.audioFormat = 1;
    expected.channels = 2;
    expected.sampleRate = 44100;
    expected.byteRate = 12345;
    expected.blockAlign = 4;
    expected.bitsPerSample = 16;
    expected.dataOffset = 44;
    expected.dataSize = 4 * 44100 * 3 / 2;
    expected.sampleCount = 44100 * 3 / 2;
    expected.duration = 1.5;
    EXPECT_EQ(*result, expected);

    const Json json = toJson(*result);
    // Pins the key order as well as the values: the keys follow the order of the fields, not the
    // alphabet.
    EXPECT_EQ(json.dump(), "{\"audioFormat\":1,\"channels\":2,\"sampleRate\":44100,\"byteRate\":12345,"
                           "\"blockAlign\":4,\"bitsPerSample\":16,\"dataOffset\":44,\"dataSize\":264600,"
                           "\"sampleCount\":66150,\"duration\":1.5}");
    EXPECT_EQ(wavMetadataFromJson(json), expected);
}

TEST(WavHeaderReader, MissingFileGivesTheSystemErrorText) {
    const auto result =
        readWavMetadata(scratchDir(QStringLiteral("wav-missing")) + QStringLiteral("/absent.wav"));
    ASSERT_FALSE(result.ok());
    // The wording depends on the operating system, so the test only asks for some text that
    // doesn't begin like the reader's own complaints about WAV contents.
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_FALSE(result.error().startsWith(QStringLiteral("The WAV")));
}

} // namespace
