/*
 * Checks the warning given when a WAV header's byte rate disagrees with its sample rate, then two
 * conversions: header fields into a timeline, and a binary sample response into per-channel
 * ranges. The warning and timeline tests start from one metadata builder and vary the fields that
 * matter. The response test lays out its bytes by hand, so it pins the layout without relying on
 * an encoder.
 */
#include "audio/WavConsistencyWarning.h"

#include "audio/RangeResult.h"
#include "audio/SampleRangeResponse.h"
#include "audio/Timeline.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

WavMetadata mono16(std::uint32_t sampleRate, std::uint32_t byteRate, std::uint16_t blockAlign = 2) {
    WavMetadata m;
    m.audioFormat = 1;
    m.channels = 1;
    m.sampleRate = sampleRate;
    m.byteRate = byteRate;
    m.blockAlign = blockAlign;
    m.bitsPerSample = 16;
    m.sampleCount = 384000;
    return m;
}

} // namespace

TEST(WavConsistencyWarning, NamesBothRatesInFrenchFormat) {
    // The second rate is byte rate over block size, 768000 / 2 = 384000 Hz. The time divides the
    // frame count passed in by that rate, 576000 / 384000 = 1.50 s; the metadata's own 384000
    // samples would give 1.00 s.
    const std::optional<QString> en = wavConsistencyWarning(mono16(38400, 768000), 576000, Language::En);
    ASSERT_TRUE(en);
    EXPECT_EQ(en->toStdString(),
              "Inconsistent WAV metadata: the RIFF block declares 38 400 Hz, but the byte rate "
              "corresponds to 384 000 Hz and 1.50 s. Check the sample rate used in Audio Format.");
    // An odd byte rate leaves half a hertz, 76801 / 2 = 38400.5, written with a decimal comma in
    // French, while the time, 1000 / 38400.5 = 0.026 s, keeps its point.
    const std::optional<QString> fr = wavConsistencyWarning(mono16(38400, 76801), 1000, Language::Fr);
    ASSERT_TRUE(fr);
    EXPECT_TRUE(fr->contains(QStringLiteral("38 400 Hz"))) << fr->toStdString();
    EXPECT_TRUE(fr->contains(QStringLiteral("38 400,5 Hz"))) << fr->toStdString();
    EXPECT_TRUE(fr->contains(QStringLiteral("0.03 s"))) << fr->toStdString();
}

TEST(WavConsistencyWarning, NoneWhenThereIsNothingUsefulToSay) {
    EXPECT_FALSE(wavConsistencyWarning(std::nullopt, 1000, Language::En));
    EXPECT_FALSE(wavConsistencyWarning(mono16(38400, 768000), 0, Language::En));
    // 76800 / 2 is exactly the declared 38400 Hz, so the rates agree.
    EXPECT_FALSE(wavConsistencyWarning(mono16(38400, 76800), 1000, Language::En));
    // A byte rate of 0 or a block size of 0 would read "0 Hz and Infinity s" or divide by zero.
    EXPECT_FALSE(wavConsistencyWarning(mono16(38400, 0), 1000, Language::En));
    EXPECT_FALSE(wavConsistencyWarning(mono16(38400, 76800, 0), 1000, Language::En));
}

TEST(Timeline, FromMetadata) {
    WavMetadata m = mono16(48000, 96000);
    m.channels = 2;
    const TimelinePtr t = timelineFromMetadata("/rec/x.wav", m);
    EXPECT_EQ(t->length, 384000);
    EXPECT_EQ(t->channelCount, 2);
    EXPECT_EQ(t->sampleRate, 48000);
    ASSERT_EQ(t->segments.size(), 1u);
    EXPECT_EQ(t->segments[0]->path, "/rec/x.wav");
    // A recording without samples gets a timeline with no segment rather than one of length zero.
    m.sampleCount = 0;
    EXPECT_TRUE(timelineFromMetadata("/rec/x.wav", m)->segments.empty());
}

TEST(RangeResult, ViewsTheDecodedResponse) {
    // KVR1, offset 32, 2 channels, 1000 Hz, start 5, count 3, then planar floats.
    QByteArray bytes(32 + 4 * 6, '\0');
    char* d = bytes.data();
    memcpy(d, "KVR1", 4);
    qToLittleEndian<quint32>(32, d + 4);
    qToLittleEndian<quint32>(2, d + 8);
    qToLittleEndian<quint32>(1000, d + 12);
    qToLittleEndian<quint64>(5, d + 16);
    qToLittleEndian<quint64>(3, d + 24);
    // Planar order puts three samples of channel 0 first, then three of channel 1, so channel 1
    // reads 1, 2, 3; interleaved reading would give 0.25, 1, 3.
    const float samples[6] = {0.5f, 0.25f, -1, 1, 2, 3};
    memcpy(d + 32, samples, sizeof samples);
    Result<SampleRangeResponse> decoded = SampleRangeResponse::decode(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    const RangeResult r = rangeResultFromResponse(std::move(decoded).value());
    ASSERT_EQ(r.channels.size(), 2u);
    EXPECT_EQ(std::vector<float>(r.channels[1].begin(), r.channels[1].end()), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(r.channels[0][2], -1.0f);
    EXPECT_EQ(r.startSample, 5);
    EXPECT_EQ(r.sampleCount, 3);
    EXPECT_DOUBLE_EQ(r.duration, 0.003);
}
