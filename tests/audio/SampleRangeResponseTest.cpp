/*
 * Checks the decoder of the binary sample-range response: a 32-byte little-endian header, optional
 * padding, then 32-bit floats with one whole channel after the other. The tests build responses
 * byte by byte and decode them either to the response type or, through decodeSampleRange, to a
 * RangeResult. Samples are viewed where they lie if their address suits a float and are copied
 * otherwise. Both forms have to stay readable after the input bytes and the first result are gone,
 * so several tests run once with each.
 */
#include "audio/SampleRangeResponse.h"

#include "support/WavBytes.h"

#include <bit>
#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// The header is 4 bytes of magic, three 32-bit and two 64-bit fields: 4 + 12 + 16 = 32. Padding
// fills the gap up to dataOffset, so 34 adds two bytes. Channels and count are written as given
// and not checked against the samples, which lets a test make a header that contradicts its data.
QByteArray response(std::uint32_t dataOffset, std::uint32_t channels, std::uint32_t rate, std::uint64_t start,
                    std::uint64_t count, const std::vector<float>& samples) {
    QByteArray out = "KVR1" + le32(dataOffset) + le32(channels) + le32(rate) + le64(start) + le64(count);
    out.append(QByteArray(static_cast<qsizetype>(dataOffset) - 32, '\x55'));
    for (float s : samples) {
        // Stores the bit pattern of the float, so the bytes are little-endian whatever the
        // machine's own order is.
        out += le32(std::bit_cast<std::uint32_t>(s));
    }
    return out;
}

// Sample i of channel c is at c × 3 + i, so channel 1 starts with 0.125.
const std::vector<float> stereo = {0.5F, -0.25F, 1.5F, 0.125F, -1.0F, 2.0F}; // 2 channels × 3 frames

TEST(SampleRangeResponse, DecodesPlanarChannels) {
    const auto r = SampleRangeResponse::decode(response(32, 2, 384000, 7, 3, stereo));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r->channelCount(), 2U);
    EXPECT_EQ(r->sampleRate(), 384000U);
    EXPECT_EQ(r->startSample(), 7U);
    EXPECT_EQ(r->sampleCount(), 3U);
    EXPECT_DOUBLE_EQ(r->duration(), 3.0 / 384000);
    const auto left = r->channel(0);
    const auto right = r->channel(1);
    EXPECT_EQ(std::vector<float>(left.begin(), left.end()),
              std::vector<float>(stereo.begin(), stereo.begin() + 3));
    EXPECT_EQ(std::vector<float>(right.begin(), right.end()),
              std::vector<float>(stereo.begin() + 3, stereo.end()));
}

TEST(SampleRangeResponse, UsesAlignedSamplesInPlaceAndCopiesOthers) {
    struct Case {
        std::uint32_t dataOffset;
        bool inPlace;
    };
    // A float needs an address divisible by 4: offsets 32 and 36 keep that, 34 does not.
    for (const Case c : {Case{32, true}, Case{34, false}, Case{36, true}}) {
        // Needs a name: the pointer check below compares against this buffer, which must still
        // exist then.
        const QByteArray bytes = response(c.dataOffset, 2, 8000, 0, 3, stereo);
        const auto r = SampleRangeResponse::decode(bytes);
        ASSERT_TRUE(r.ok()) << c.dataOffset << ": " << r.error().toStdString();
        EXPECT_EQ(r->isInPlace(), c.inPlace) << c.dataOffset;
        if (c.inPlace) {
            EXPECT_EQ(reinterpret_cast<const char*>(r->channel(0).data()), bytes.constData() + c.dataOffset);
        }
        EXPECT_EQ(r->channel(1)[2], 2.0F) << c.dataOffset;
    }
    // The same bytes at an odd address in memory must be copied, and read correctly.
    const QByteArray aligned = response(32, 2, 8000, 0, 3, stereo);
    // One byte in front moves the samples to byte 33 of the buffer, although the header still says
    // 32. The decoder therefore has to test the real address, not the offset.
    QByteArray shifted = "x" + aligned;
    // fromRawData does not copy, so the odd address reaches the decoder and shifted has to outlive
    // the view.
    const auto r =
        SampleRangeResponse::decode(QByteArray::fromRawData(shifted.constData() + 1, aligned.size()));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->isInPlace());
    EXPECT_EQ(r->channel(0)[1], -0.25F);
    EXPECT_EQ(r->channel(1)[2], 2.0F);
}

TEST(SampleRangeResponse, KeepsItsSamplesAliveAndValidWhenCopied) {
    std::optional<SampleRangeResponse> kept;
    {
        // Offset 34 forces the copying form. The original dies with this block, and its own sample
        // storage with it.
        auto r = SampleRangeResponse::decode(response(34, 2, 8000, 0, 3, stereo));
        ASSERT_TRUE(r.ok());
        kept = *r; // a copy of the copying form must not point into the original
    }
    EXPECT_EQ(kept->channel(1)[0], 0.125F);
    {
        // Offset 32 gives the form that reads in place. The byte array is a temporary, so the
        // result must hold a share of it.
        auto r = SampleRangeResponse::decode(response(32, 2, 8000, 0, 3, stereo));
        ASSERT_TRUE(r.ok());
        kept = *r;
    }
    EXPECT_EQ(kept->channel(0)[2], 1.5F);
}

TEST(SampleRangeResponse, AcceptsByteValuesAndExtraBytes) {
    // The header promises 32 + 2 × 4 = 40 bytes and 48 arrive. Surplus bytes are ignored, while
    // missing ones are an error.
    QByteArray bytes = response(32, 1, 8000, 1, 2, {0.25F, 0.75F}) + "trailing";
    std::vector<std::uint8_t> values(bytes.begin(), bytes.end());
    const auto r = SampleRangeResponse::decode(std::span<const std::uint8_t>(values));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r->channel(0)[1], 0.75F);
}

// The data offset equals the total size here, which is allowed as long as no samples are promised.
TEST(SampleRangeResponse, EmptyRangeDecodesToEmptyChannels) {
    const auto r = SampleRangeResponse::decode(response(32, 2, 8000, 0, 0, {}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->channelCount(), 2U);
    EXPECT_TRUE(r->channel(0).empty());
    EXPECT_TRUE(r->channel(1).empty());
    EXPECT_EQ(r->duration(), 0.0);
}

TEST(SampleRangeResponse, RefusesMalformedResponses) {
    const char* truncated = "The binary WAV response is truncated.";
    const char* invalid = "The binary WAV response is invalid.";
    const char* inconsistent = "The binary WAV response is inconsistent.";
    const char* precision = "The binary WAV range exceeds the numeric precision of the UI.";
    // Up to this value a double holds every whole number exactly.
    const std::uint64_t limit = (std::uint64_t{1} << 53) - 1;
    QByteArray badMagic = response(32, 1, 8000, 0, 0, {});
    badMagic[3] = '2';
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    // Offsets 28 and 0xFFFFFFFF are patched into a finished response, as the helper cannot pad to
    // them sensibly. 2 channels × 10 frames need 80 bytes, not 60. 65535 × (2^53 - 1) × 4 does not
    // fit in 64 bits, so a plain product would wrap. A count of 2^53 has no samples behind it
    // either, yet expects the precision error, so that check has to come before the size check.
    const std::vector<Case> cases = {
        {"empty", QByteArray(), truncated},
        {"31 bytes", response(32, 1, 8000, 0, 0, {}).left(31), truncated},
        {"wrong magic", badMagic, invalid},
        {"2 channels × 10 frames in 60 sample bytes", response(32, 2, 8000, 0, 10, std::vector<float>(15)),
         inconsistent},
        {"zero channels", response(32, 0, 8000, 0, 0, {}), inconsistent},
        {"zero rate", response(32, 1, 0, 0, 0, {}), inconsistent},
        {"data offset below the header", response(32, 1, 8000, 0, 1, {1.0F}).replace(4, 4, le32(28)),
         inconsistent},
        {"data offset past the end", response(32, 1, 8000, 0, 0, {}).replace(4, 4, le32(0xFFFFFFFF)),
         inconsistent},
        {"more channels than a WAV file can hold", response(32, 65536, 8000, 0, 0, {}), inconsistent},
        {"count whose byte size overflows", response(32, 65535, 8000, 0, limit, {}), inconsistent},
        {"start above 2^53 - 1", response(32, 1, 8000, limit + 1, 0, {}), precision},
        {"count above 2^53 - 1", response(32, 1, 8000, 0, limit + 1, {}), precision},
    };
    for (const Case& c : cases) {
        const auto r = SampleRangeResponse::decode(c.bytes);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error(), QString::fromUtf8(c.error)) << c.name;
    }
    // The limits themselves are still accepted: the highest start, and the highest channel count
    // with no frames.
    EXPECT_TRUE(SampleRangeResponse::decode(response(32, 1, 8000, limit, 0, {})).ok());
    EXPECT_TRUE(SampleRangeResponse::decode(response(32, 65535, 8000, 0, 0, {})).ok());
}

TEST(SampleRangeResponse, RangeResultViewsOutliveTheBytes) {
    for (const std::uint32_t dataOffset : {32U, 34U}) {
        SampleChannels channels;
        {
            const auto r = decodeSampleRange(response(dataOffset, 2, 8000, 5, 3, stereo));
            ASSERT_TRUE(r.ok()) << r.error().toStdString();
            EXPECT_EQ(r->startSample, 5);
            EXPECT_EQ(r->sampleCount, 3);
            EXPECT_DOUBLE_EQ(r->duration, 3.0 / 8000);
            // Just the channels leave the block. Result and bytes are destroyed, so each channel
            // must keep its storage alive, in place (32) or copied (34).
            channels = r->channels;
        }
        ASSERT_EQ(channels.size(), 2U);
        EXPECT_EQ(std::vector<float>(channels[1].begin(), channels[1].end()),
                  std::vector<float>(stereo.begin() + 3, stereo.end()))
            << dataOffset;
    }
    // Four bytes are less than a header, and the decoder's message comes through unchanged.
    EXPECT_EQ(decodeSampleRange(QByteArray("KVR1")).error(),
              QStringLiteral("The binary WAV response is truncated."));
}

} // namespace
