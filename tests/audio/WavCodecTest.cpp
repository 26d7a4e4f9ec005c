/*
 * Checks the WAV decoder and writer against files assembled from small chunk helpers, so the
 * expected bytes do not come from the writer itself. Decoding splits interleaved frames into one
 * float array per channel, scaled by the sample depth; encoding scales by 32768, clamps and
 * truncates to 16-bit PCM. wavPcm16Header and wavPcm16Layout work from counts alone, so sizes past
 * 4 GiB can be tested without such data. The layout also places metadata chunks before or after
 * the samples and changes to RF64 when the 32-bit sizes no longer suffice.
 */
#include "audio/WavCodec.h"

#include "support/WavBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// The span does not own its bytes, so the array has to outlive it.
std::span<const std::uint8_t> view(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

std::vector<float> values(const SampleArray& a) {
    return {a.begin(), a.end()};
}

std::vector<std::int16_t> pcmSamples(const QByteArray& wav) {
    // Assumes the canonical layout, in which the samples begin at byte 44, and so does not suit
    // files with extra chunks. The copy takes the bytes in host order, which matches the file's
    // order on little-endian machines.
    std::vector<std::int16_t> out(static_cast<std::size_t>(wav.size() - 44) / 2);
    // data() of an empty vector may be null, which memcpy does not accept even for 0 bytes.
    if (!out.empty()) {
        std::memcpy(out.data(), wav.constData() + 44, out.size() * 2);
    }
    return out;
}

TEST(WavDecoder, DecodesMetadataAndDeinterleavedChannels) {
    // Packs several reading rules into one file: bytes before the container are skipped, and the
    // 3-byte LIST chunk is followed by a pad byte. The block size of 6 exceeds the 4 bytes of two
    // samples, so the "pp" filler in each frame must be stepped over. The final "x" starts a frame
    // that is not complete and is dropped, leaving two frames.
    QByteArray bytes =
        "ID3 junk" +
        riff(chunk("LIST", "abc") + chunk("fmt ", fmtPayload(1, 2, 22050, 6, 16)) +
             chunk("data", le16(1) + le16(0xFFFF) + "pp" + le16(0x8000) + le16(0x7FFF) + "pp" + "x"));
    // The offset adds up the 8 bytes of junk, the 12-byte RIFF header, the LIST chunk with its pad
    // (8 + 3 + 1), the fmt chunk's 8-byte header and the 8 bytes of fields before the byte rate.
    bytes.replace(8 + 12 + 12 + 8 + 8, 4, le32(999)); // the byte rate is reported as stored
    const auto r = decodeWav(view(bytes));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r->metadata, (WavFormat{1, 2, 22050, 999, 6, 16}));
    ASSERT_EQ(r->channels.size(), 2U);
    // The stored values 1 and 0x8000 become 1 / 32768 and -32768 / 32768, so -1 is reached exactly
    // while the largest positive sample stays just below 1.
    EXPECT_EQ(values(r->channels[0]), (std::vector<float>{1.0F / 32768, -1.0F}));
    EXPECT_EQ(values(r->channels[1]), (std::vector<float>{-1.0F / 32768, 32767.0F / 32768}));
    EXPECT_DOUBLE_EQ(r->duration, 2.0 / 22050);
}

TEST(WavDecoder, Decodes24BitUpToTheLastByteOfTheFile) {
    // An exactly sized buffer: the last frame must be read without touching the byte after it.
    const QByteArray wav = riff(chunk("fmt ", fmtPayload(1, 2, 8000, 6, 24)) +
                                chunk("data", QByteArray::fromHex("000080ffff7f"
                                                                  "010000ffffff")));
    // QByteArray keeps a terminating zero after its contents, which would hide a read one byte too
    // far; the vector has no such extra element.
    const std::vector<std::uint8_t> exact(wav.begin(), wav.end());
    const auto r = decodeWav(exact);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    // Samples are three little-endian bytes: 00 00 80 is -8,388,608 and gives -1, and 01 00 00 is
    // 1. The sign comes from the top bit of the third byte, so ff ff ff is -1 / 8,388,608.
    EXPECT_EQ(values(r->channels[0]), (std::vector<float>{-1.0F, 1.0F / 8388608}));
    EXPECT_EQ(values(r->channels[1]), (std::vector<float>{8388607.0F / 8388608, -1.0F / 8388608}));
}

TEST(WavDecoder, AppliesTheHeaderRulesWithTheWholeFileDifferences) {
    // Eight bytes of samples: four frames of 16-bit mono, or two of 32-bit mono as in the
    // extensible case.
    const QByteArray frames = chunk("data", QByteArray(8, '\x10'));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error; // empty: decodes
        // Channels and frames are compared only where decoding is expected to succeed.
        std::size_t channels = 0;
        std::size_t frames = 0;
    };
    const std::vector<Case> cases = {
        {"a decoded fmt with code 0 is an unsupported format, not a missing one",
         riff(chunk("fmt ", fmtPayload(0, 1, 8000, 2, 16)) + frames),
         "Unsupported WAV format 0. Use PCM or IEEE Float WAV."},
        {"no fmt chunk", riff(frames), "The WAV fmt and data chunks are required."},
        {"no container", QByteArray("RIFF\0\0\0\0WAVX", 12), "The file is not a valid RIFF WAV container."},
        {"truncated data chunk",
         riff(chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16)) + chunk("data", QByteArray(8, 0), 0xFFFFFFFF)),
         "The WAV file contains a truncated chunk."},
        {"alignment", riff(chunk("fmt ", fmtPayload(1, 2, 8000, 3, 16)) + frames),
         "The WAV sample alignment is invalid."},
        {"12-bit PCM fails on the first sample", riff(chunk("fmt ", fmtPayload(1, 1, 8000, 2, 12)) + frames),
         "Unsupported 12-bit PCM depth."},
        {"16-bit float fails on the first sample",
         riff(chunk("fmt ", fmtPayload(3, 1, 8000, 2, 16)) + frames),
         "Unsupported 16-bit depth for this WAV format."},
        {"12-bit PCM with no complete frame decodes",
         riff(chunk("fmt ", fmtPayload(1, 2, 8000, 4, 12)) + chunk("data", "abc")), "", 2, 0},
        {"extensible 32-bit float", riff(chunk("fmt ", extensiblePayload(3, 1, 8000, 4, 32, 32)) + frames),
         "", 1, 2},
    };
    // A depth that cannot be decoded is reported when a sample is read, not from the header. So
    // 12-bit PCM fails with 8 bytes of data, but decodes to two empty channels when the data is 3
    // bytes and a frame needs 4. The alignment case declares 3 bytes for two 16-bit channels, and
    // the truncated one declares far more data than follows.
    for (const Case& c : cases) {
        const auto r = decodeWav(view(c.bytes));
        if (*c.error != '\0') {
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(r.error(), QString::fromUtf8(c.error)) << c.name;
            // A failed result has no value to inspect, so the remaining checks are skipped.
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().toStdString();
        ASSERT_EQ(r->channels.size(), c.channels) << c.name;
        for (const SampleArray& channel : r->channels) {
            EXPECT_EQ(static_cast<std::size_t>(channel.size()), c.frames) << c.name;
        }
    }
}

TEST(WavWriter, WritesTheCanonicalHeader) {
    const std::vector<float> left = {0.0F, 0.5F, -0.5F};
    const std::vector<float> right = {1.0F, -1.0F, 0.25F};
    const auto wav = encodeWavPcm16(SampleChannels{SampleArray(left), SampleArray(right)}, 384000);
    ASSERT_TRUE(wav.ok()) << wav.error().toStdString();
    // Samples are interleaved, left before right. 0.5 becomes 16384; 1.0 would be 32768, one more
    // than the field can hold, and becomes 32767, while -1.0 fits exactly as 0x8000.
    const QByteArray expected =
        riff(chunk("fmt ", fmtPayload(1, 2, 384000, 4, 16)) +
             chunk("data", le16(0) + le16(32767) + le16(16384) + le16(0x8000) +
                               le16(static_cast<std::uint16_t>(-16384)) + le16(8192)));
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(wav->toHex(), expected.toHex());

    const auto decoded = decodeWav(view(*wav));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->metadata, (WavFormat{1, 2, 384000, 384000 * 4, 4, 16}));
}

TEST(WavWriter, ScalesBy32768ClampsAndTruncates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        std::int16_t out;
    };
    const std::vector<Case> cases = {
        {1.5F, 32767},
        {-1.5F, -32768},
        {1.0F, 32767},
        {-1.0F, -32768},
        {0.25F, 8192},
        {0.5F, 16384},
        {-0.5F, -16384},
        {1.0F / 40000, 0},
        {-1.0F / 40000, 0},
        {nan, 0},
        {inf, 32767},
        {-inf, -32768},
        {0.99999994F, 32767},
        {-0.99999994F, -32767},
        {-0.0F, 0},
        {16383.5F / 32768, 16383},
        {-16383.5F / 32768, -16383}, // truncated toward zero
    };
    // Truncation goes toward zero for both signs: ±1 / 40000 scales to about ±0.82 and gives 0,
    // and -0.99999994 scales to about -32767.998 and gives -32767, not -32768. Clamping handles
    // values beyond full scale and the infinities, and NaN becomes silence.
    std::vector<float> in;
    std::vector<std::int16_t> expected;
    for (const Case& c : cases) {
        in.push_back(c.in);
        expected.push_back(c.out);
    }
    const auto wav = encodeWavPcm16(SampleChannels{SampleArray(in)}, 8000);
    ASSERT_TRUE(wav.ok());
    EXPECT_EQ(pcmSamples(*wav), expected);
}

TEST(WavWriter, FirstChannelDecidesTheLength) {
    struct Case {
        const char* name;
        SampleChannels channels;
        std::uint16_t channelCount;
        // The expected samples in file order, interleaved over the channels.
        std::vector<std::int16_t> samples;
    };
    const std::vector<Case> cases = {
        {"no channels gives one empty channel", {}, 1, {}},
        {"shorter channels are padded with 0",
         {SampleArray(std::vector<float>{0.5F, 0.5F, 0.5F}), SampleArray(std::vector<float>{-1.0F})},
         2,
         {16384, -32768, 16384, 0, 16384, 0}},
        {"samples beyond the first channel's length are dropped",
         {SampleArray(std::vector<float>{1.0F}), SampleArray(std::vector<float>{-1.0F, 0.5F, 0.5F})},
         2,
         {32767, -32768}},
    };
    // In the padding case the first channel has 3 samples and the second 1, so the frames are
    // (16384, -32768), (16384, 0) and (16384, 0). The first channel's length also applies when it
    // is the shorter one: the second channel's extra samples are then left out.
    for (const Case& c : cases) {
        const auto wav = encodeWavPcm16(c.channels, 8000);
        ASSERT_TRUE(wav.ok()) << c.name;
        EXPECT_EQ(wav->size(), static_cast<qsizetype>(44 + 2 * c.samples.size())) << c.name;
        // In the 44-byte header the channel count is at byte 22 and the size of the data at byte
        // 40. With no channels at all the file still declares one, with 0 bytes of data.
        EXPECT_EQ(wav->mid(22, 2), le16(c.channelCount)) << c.name;
        EXPECT_EQ(wav->mid(40, 4), le32(static_cast<std::uint32_t>(2 * c.samples.size()))) << c.name;
        EXPECT_EQ(pcmSamples(*wav), c.samples) << c.name;
    }
}

TEST(WavWriter, EverySixteenBitValueSurvivesReadingAndWriting) {
    // Reading and writing are exact inverses: a save that edits nothing must not change a sample.
    QByteArray data;
    // The counter is an int because a 16-bit one could not go past 32767 to end the loop.
    for (int v = -32768; v <= 32767; ++v) {
        data += le16(static_cast<std::uint16_t>(v));
    }
    const QByteArray original = riff(chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16)) + chunk("data", data));
    const auto decoded = decodeWav(view(original));
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    // Dividing by 32768, a power of two, is exact for a 16-bit value in a float, and multiplying
    // by it restores the integer, so the truncation has nothing to remove. A different scale in
    // either direction would break this.
    const auto written = encodeWavPcm16(decoded->channels, 8000);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    // Reports the offset of the first difference instead of printing two arrays of 131,116 bytes.
    EXPECT_TRUE(*written == original)
        << "first difference at byte "
        << std::mismatch(written->begin(), written->end(), original.begin(), original.end()).first -
               written->begin();
}

TEST(WavWriter, RefusesAHeaderWhoseFieldsCannotHoldTheValues) {
    // The byte rate (rate x channels x 2) and the sizes are 32-bit fields: a value that does not fit
    // would be written wrapped, a header that lies about the samples after it.
    struct Case {
        std::uint64_t frames;
        std::uint64_t channels;
        std::uint32_t rate;
        bool written;
    };
    const Case cases[] = {
        {0, 1, 2'147'483'647, true},   // byte rate 4,294,967,294: the largest that fits
        {0, 1, 2'147'483'648U, false}, // 2^32
        {0, 1, 4'294'967'295U, false},
        {0, 2, 1'073'741'823, true},
        {0, 2, 1'073'741'824, false},
        {(0xFFFFFFFFULL - 36) / 2, 1, 8000, true}, // the largest data chunk with its RIFF size
        {(0xFFFFFFFFULL - 36) / 2 + 1, 1, 8000, false},
    };
    // For the byte rate, two channels at 1,073,741,823 Hz give 4,294,967,292, and one Hz more
    // gives exactly 2^32. For the sizes, the RIFF field counts the data plus 36 bytes:
    // 2,147,483,629 mono frames give 4,294,967,294, and one frame more gives 2^32.
    for (const Case& c : cases) {
        const auto header = wavPcm16Header(c.frames, c.channels, c.rate);
        ASSERT_EQ(header.ok(), c.written) << c.rate << " Hz, " << c.channels << " channel(s), " << c.frames;
        if (header.ok()) {
            // Byte 28 holds the byte rate and byte 40 the data size; both products are formed in
            // 64 bits before they are narrowed.
            EXPECT_EQ(header->mid(28, 4), le32(std::uint32_t(c.rate * c.channels * 2))) << c.rate;
            EXPECT_EQ(header->mid(40, 4), le32(std::uint32_t(c.frames * c.channels * 2))) << c.frames;
        }
    }
    // The same limit applies when samples are encoded, not only when a header is requested, and
    // the error names the rate.
    const auto refused =
        encodeWavPcm16(SampleChannels{SampleArray(std::vector<float>{0.5F})}, 4'294'967'295U);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(u"4294967295 Hz")) << refused.error().toStdString();
}

} // namespace

namespace {

// Builds a chunk whose recorded size agrees with its contents. The id takes exactly four
// characters, and afterData selects the side of the samples on which the chunk is written.
WavChunk metadataChunk(const char* id, const QByteArray& contents, bool afterData = false) {
    return {QByteArray(id, 4), std::uint64_t(contents.size()), afterData, contents};
}

TEST(WavWriterLayout, WithoutChunksBelowFourGibibytesItIsTheCanonicalHeader) {
    // The last count is the largest mono length whose sizes still fit, so the plain header must be
    // used right up to the limit.
    for (const std::uint64_t frames : {0ULL, 1ULL, 1'000'000ULL, (0xFFFFFFFFULL - 36) / 2}) {
        const auto layout = wavPcm16Layout(frames, 1, 384000);
        ASSERT_TRUE(layout.ok());
        EXPECT_FALSE(layout->rf64);
        EXPECT_EQ(layout->head, wavPcm16Header(frames, 1, 384000).value()) << frames;
        EXPECT_TRUE(layout->tail.isEmpty());
    }
}

TEST(WavWriterLayout, MetadataChunksKeepTheirOrderAndTheirSideOfTheSamples) {
    const std::vector<WavChunk> chunks = {
        metadataChunk("LIST", "INFOINAMx"), // odd: a pad byte follows
        metadataChunk("guan", "TE: 10\n"),  // odd too
        metadataChunk("bext", "after", true),
        metadataChunk("iXML", "<a/>", true),
        {QByteArray("junk"), 9, false, std::nullopt}, // never read: nothing to write
    };
    const std::vector<float> samples = {0.5f, -0.5f, 0.25f};
    const auto layout = wavPcm16Layout(samples.size(), 1, 8000, chunks);
    // Only the number of frames is passed; the samples are appended below.
    ASSERT_TRUE(layout.ok());
    QByteArray data;
    for (float s : samples) {
        // These three values scale to whole numbers (16384, -16384 and 8192), so the cast loses
        // nothing.
        data += le16(std::uint16_t(std::int16_t(s * 32768)));
    }
    // The head ends with the header of the data chunk, so the samples must follow it directly and
    // the tail comes after them.
    const QByteArray file = layout->head + data + layout->tail;
    // The chunk without contents leaves no trace, not even a header with its recorded size of 9,
    // which would point past bytes that are absent. The other chunks keep their order on each side
    // of the samples.
    EXPECT_EQ(file, riff(chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16)) + chunk("LIST", "INFOINAMx") +
                         chunk("guan", "TE: 10\n") + chunk("data", data) + chunk("bext", "after") +
                         chunk("iXML", "<a/>")));
    // The reader finds the samples behind the chunks.
    const auto decoded = decodeWav(view(file));
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    EXPECT_EQ(values(decoded->channels[0]), samples);
}

TEST(WavWriterLayout, PastFourGibibytesTheFileBecomesRf64) {
    const std::vector<WavChunk> chunks = {metadataChunk("guan", "Length: 1\n"),
                                          metadataChunk("LIST", "INFO", true)};
    // Two chunk headers of 8 bytes with contents of 10 and 4, 30 bytes in all; both lengths are
    // even, so no pad bytes are added.
    const std::uint64_t chunkBytes = 8 + 10 + 8 + 4;
    struct Case {
        const char* name;
        std::uint64_t frames;
        std::uint64_t channels;
        bool withChunks;
        bool rf64;
    };
    constexpr std::uint64_t fits = (0xFFFFFFFFULL - 36) / 2; // the largest mono RIFF without chunks
    const Case cases[] = {
        {"largest plain file", fits, 1, false, false},
        {"one frame more", fits + 1, 1, false, true},
        {"chunks push it over", fits - chunkBytes / 2 + 1, 1, true, true},
        {"chunks that still fit", fits - chunkBytes / 2, 1, true, false},
        {"8 GiB of stereo", 1ULL << 31, 2, true, true},
    };
    // The chunks count toward the RIFF size, so their 30 bytes cost 15 mono frames. With fits - 15
    // frames the size is again 4,294,967,294; with fits - 14 it reaches 2^32 and RF64 is needed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = wavPcm16Layout(c.frames, c.channels, 384000,
                                           c.withChunks ? std::span(chunks) : std::span<const WavChunk>());
        ASSERT_TRUE(layout.ok()) << layout.error().toStdString();
        EXPECT_EQ(layout->rf64, c.rf64);
        const std::uint64_t dataBytes = c.frames * c.channels * 2;
        // What the RIFF size field counts: 4 bytes for "WAVE", 24 for the fmt chunk, the metadata
        // chunks, 8 for the data header and the samples themselves.
        const std::uint64_t body = 4 + 24 + (c.withChunks ? chunkBytes : 0) + 8 + dataBytes;
        if (!c.rf64) {
            EXPECT_EQ(layout->head.mid(4, 4), le32(std::uint32_t(body)));
            EXPECT_EQ(layout->head.right(4), le32(std::uint32_t(dataBytes)));
            continue;
        }
        // The "ds64" chunk comes first and carries the sizes that the 32-bit fields cannot.
        EXPECT_EQ(layout->head.left(48), rf64({}, dataBytes, c.frames, "RF64", 0xFFFFFFFF, body + 36));
        // The 48 bytes checked above are the 12-byte file header and the 36-byte ds64 chunk, which
        // is why the size there is body + 36. The data header keeps only the marker 0xFFFFFFFF,
        // which sends a reader to ds64 for the real size.
        EXPECT_EQ(layout->head.right(8), "data" + le32(0xFFFFFFFF));
        EXPECT_EQ(layout->tail, c.withChunks ? chunk("LIST", "INFO") : QByteArray());
    }
    // What no header can hold is still refused.
    EXPECT_FALSE(wavPcm16Layout(10, 32768, 8000).ok());
    // RF64 widens the sizes but not the fmt fields: this rate needs a byte rate of 2^32, and 32768
    // channels of 2 bytes need a block size of 65,536, more than its 16-bit field can hold.
    EXPECT_FALSE(wavPcm16Layout(10, 1, 2'147'483'648U).ok());
}

TEST(WavWriterLayout, AnRf64FileIsReadBackByTheReader) {
    // A small RF64 file, written with the layout's header, as the reader meets them past 4 GiB.
    const auto riffLayout =
        wavPcm16Layout(3, 2, 48000, std::vector<WavChunk>{metadataChunk("guan", "TE: 1\n")});
    ASSERT_TRUE(riffLayout.ok());
    const QByteArray& head = riffLayout->head;
    // Reuses the chunks of the small RIFF head: the 12-byte file header in front and the 8-byte
    // data header at the end are cut off, and a data header with the 32-bit marker is added in
    // place of the latter.
    const QByteArray chunks = head.mid(12, head.size() - 12 - 8) + "data" + le32(0xFFFFFFFF);
    // The size adds 4 bytes for "WAVE", 36 for the ds64 chunk, the chunks with the data header and
    // 12 bytes of samples. The real data size, 12, is now found only in ds64.
    const QByteArray wide =
        rf64(chunks, 12, 3, "RF64", 0xFFFFFFFF, 4 + 36 + std::uint64_t(chunks.size()) + 12);
    const QByteArray data = le16(1) + le16(2) + le16(3) + le16(4) + le16(5) + le16(6);
    const auto decoded = decodeWav(view(wide + data));
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    ASSERT_EQ(decoded->channels.size(), 2u);
    // Three stereo frames of 4 bytes; the right channel takes every second value, 2, 4 and 6. This
    // succeeds only if the reader takes the data size from ds64, since the marker would run far
    // past the end of the file.
    EXPECT_EQ(values(decoded->channels[1]), (std::vector<float>{2.0f / 32768, 4.0f / 32768, 6.0f / 32768}));
}

} // namespace
