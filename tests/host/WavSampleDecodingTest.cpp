#include "host/WavSampleDecoding.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace kolibra {
namespace {

// The 24-bit reference: three little-endian bytes, sign-extended, divided by 2^23.
float reference24(const std::uint8_t* p) {
    std::int32_t value = p[0] | (p[1] << 8) | (p[2] << 16);
    if (value & 0x800000) {
        value -= 0x1000000;
    }
    return static_cast<float>(value) / 8388608.0F;
}

// Packed mono and stereo take a path four frames at a time; every frame count around its block size,
// with extreme values at both ends, must decode like the plain rule, and nothing past the end is written.
TEST(WavSampleDecoding, Packed24BitFramesOfEveryCountMatchThePlainRule) {
    std::mt19937 random(24);
    for (std::size_t channels : {1u, 2u}) {
        for (std::size_t frames = 0; frames <= 19; ++frames) {
            const std::size_t blockAlign = 3 * channels;
            std::vector<std::uint8_t> bytes(frames * blockAlign);
            for (auto& b : bytes) {
                b = static_cast<std::uint8_t>(random());
            }
            if (bytes.size() >= 6) { // the most negative sample first, the largest last
                bytes[0] = 0x00, bytes[1] = 0x00, bytes[2] = 0x80;
                bytes[bytes.size() - 3] = 0xFF, bytes[bytes.size() - 2] = 0xFF,
                                     bytes[bytes.size() - 1] = 0x7F;
            }
            std::vector<std::vector<float>> out(channels, std::vector<float>(frames + 1, 42.0F));
            float* outs[2] = {out[0].data(), out[channels - 1].data()};
            decodeFrames(SampleEncoding::Pcm24, bytes.data(), frames, blockAlign, channels, outs);
            for (std::size_t c = 0; c < channels; ++c) {
                for (std::size_t i = 0; i < frames; ++i) {
                    ASSERT_EQ(out[c][i], reference24(&bytes[i * blockAlign + 3 * c]))
                        << channels << " channel(s), " << frames << " frames, frame " << i;
                }
                EXPECT_EQ(out[c][frames], 42.0F) << "written past the end";
            }
            if (bytes.size() >= 6) {
                EXPECT_EQ(out[0][0], -1.0F);
                EXPECT_EQ(out[channels - 1][frames - 1], 8388607.0F / 8388608.0F);
            }
        }
    }
}

} // namespace
} // namespace kolibra
