#include "views/spectral/DecibelConversion.h"

#include <bit>
#include <cmath>
#include <cstdint>

// Built with -fno-math-errno (see CMakeLists.txt) so that sqrt needs no error branch and the loop
// vectorises. The loop is built twice, for AVX2 and for the baseline, and the loader picks the one
// the processor supports; the rest of the program keeps the baseline instruction set. Not under
// ThreadSanitizer, whose runtime does not exist yet when the loader runs the picking function.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define KOLIBRA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KOLIBRA_VECTOR_CLONES
#endif

namespace kolibra {

namespace {

// 20·log10 of a positive normal float: x = m·2^k with m in [√½, √2), then
// ln m = 2·atanh(s) with s = (m - 1)/(m + 1), |s| <= 0.172, by its series to s⁷ (truncation
// error below 3e-7 dB); the constants carry the factor 20/ln 10.
inline float decibelsOf(float x) {
    // Subtracting the bits of √½ before taking the exponent puts the mantissa in [√½, √2)
    // without a branch, so the loop stays vectorisable.
    constexpr std::int32_t sqrtHalfBits = 0x3f3504f3;
    const auto bits = std::bit_cast<std::int32_t>(x);
    const std::int32_t k = (bits - sqrtHalfBits) >> 23;
    const float m =
        std::bit_cast<float>(bits - static_cast<std::int32_t>(static_cast<std::uint32_t>(k) << 23));
    const float s = (m - 1.0f) / (m + 1.0f);
    const float z = s * s;
    float p = 2.4816828f; // 2·(20/ln 10)/7
    p = p * z + 3.4743559f;
    p = p * z + 5.7905931f;
    p = p * z + 17.371779f;
    return static_cast<float>(k) * 6.0205999f + s * p; // 20·log10(2) per octave
}

// The power is rounded to single precision before its square root: the double square root cost as
// much as the transform, and the rounding moves a level by under 1e-6 dB. epsilon keeps the level a
// positive normal float, as the logarithm needs.
template <typename Real>
inline void convertBins(const Real* interleaved, float* out, std::size_t count, float scale, float epsilon,
                        float floorDb) {
    for (std::size_t k = 0; k < count; ++k) {
        const Real re = interleaved[2 * k];
        const Real im = interleaved[2 * k + 1];
        const auto power = static_cast<float>(re * re + im * im);
        const float level = std::sqrt(power) * scale + epsilon;
        const float decibels = decibelsOf(level);
        out[k] = decibels > floorDb ? decibels : floorDb;
    }
}

} // namespace

KOLIBRA_VECTOR_CLONES
void binsToDecibels(const double* interleaved, float* out, std::size_t count, double scale, double epsilon,
                    float floorDb) {
    convertBins(interleaved, out, count, static_cast<float>(scale), static_cast<float>(epsilon), floorDb);
}

KOLIBRA_VECTOR_CLONES
void binsToDecibels(const float* interleaved, float* out, std::size_t count, double scale, double epsilon,
                    float floorDb) {
    convertBins(interleaved, out, count, static_cast<float>(scale), static_cast<float>(epsilon), floorDb);
}

} // namespace kolibra
