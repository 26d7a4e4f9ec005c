#include "audio/BiquadCascade.h"

#include "audio/SelectionFilters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <span>
#include <vector>

using namespace kolibra;

namespace {

// Sections of a steep low-pass (high Q, slow decay) and of a high-pass, the kinds the dialog builds.
std::vector<BiquadCoefficients> sections(std::size_t count) {
    const double qualities[] = {0.51, 0.6, 0.9, 2.56};
    std::vector<BiquadCoefficients> result;
    for (std::size_t k = 0; k < count; ++k) {
        result.push_back(biquadCoefficients(384'000, k % 2 == 0 ? 15'000 : 2'000,
                                            k % 2 == 0 ? FilterKind::Lowpass : FilterKind::Highpass,
                                            qualities[k]));
    }
    return result;
}

// The definition: each section in turn over the whole signal in double precision (direct form I, the
// newest output subtracted last), rounded to 32 bits once at the end.
std::vector<float> textbook(const std::vector<BiquadCoefficients>& cascade, std::span<const float> input) {
    std::vector<double> signal(input.begin(), input.end());
    for (double& x : signal) {
        x = std::isfinite(x) ? x : 0.0;
    }
    for (const BiquadCoefficients& c : cascade) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& x : signal) {
            const double y = (c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a2 * y2) - c.a1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            x = y;
        }
    }
    return {signal.begin(), signal.end()};
}

std::vector<float> noise(std::size_t count) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-1.0F, 1.0F);
    std::vector<float> samples(count);
    for (float& x : samples) {
        x = uniform(random);
    }
    return samples;
}

} // namespace

TEST(BiquadCascade, EqualsTheSectionsRunOneAfterTheOtherToTheBit) {
    // Lengths below, at and past the size from which four sections run side by side, and not whole
    // blocks of it, with a NaN and an infinity inside.
    for (const std::size_t length : {0UL, 1UL, 255UL, 2'047UL, 2'048UL, 2'049UL, 9'999UL}) {
        std::vector<float> input = noise(length);
        if (length > 300) {
            input[100] = std::numeric_limits<float>::quiet_NaN();
            input[length - 3] = std::numeric_limits<float>::infinity();
        }
        for (std::size_t count = 1; count <= 4; ++count) {
            std::vector<float> out(length);
            BiquadCascade(sections(count)).process(input, out);
            EXPECT_EQ(out, textbook(sections(count), input))
                << length << " samples, " << count << " sections";
        }
    }
}

TEST(BiquadCascade, PiecesAndInPlaceGiveTheResultOfOneCall) {
    const std::vector<float> input = noise(20'000);
    std::vector<float> whole(input.size());
    BiquadCascade(sections(4)).process(input, whole);
    // Pieces that start and end inside blocks, shorter and longer than the side-by-side threshold.
    BiquadCascade pieces(sections(4));
    std::vector<float> inPlace = input;
    std::size_t at = 0;
    for (const std::size_t size : {1UL, 300UL, 2'048UL, 5'000UL, 2'047UL, 7'000UL, 3'604UL}) {
        const std::span<float> piece = std::span(inPlace).subspan(at, size);
        pieces.process(piece, piece);
        at += size;
    }
    ASSERT_EQ(at, input.size());
    EXPECT_EQ(inPlace, whole);
}
