#include "views/DecibelConversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>

// The dB loop is built twice, for AVX2 and for the baseline, and the loader picks the one the
// processor supports; the rest of the program keeps the baseline instruction set.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define KOLIBRA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KOLIBRA_VECTOR_CLONES
#endif

namespace kolibra {

namespace {

// Natural logarithm of a positive normal float: x = m·2^e with m in [√½, √2), then
// ln(1 + f) by the minimax polynomial of Cephes' logf (about one ulp).
inline float naturalLog(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    float exponent = static_cast<float>(static_cast<std::int32_t>(bits >> 23) - 127);
    float m = std::bit_cast<float>((bits & 0x007fffffu) | 0x3f800000u);
    const bool high = m > 1.41421356f;
    m = high ? m * 0.5f : m;
    exponent = high ? exponent + 1.0f : exponent;
    const float f = m - 1.0f;
    const float z = f * f;
    float p = 7.0376836292e-2f;
    p = p * f - 1.1514610310e-1f;
    p = p * f + 1.1676998740e-1f;
    p = p * f - 1.2420140846e-1f;
    p = p * f + 1.4249322787e-1f;
    p = p * f - 1.6668057665e-1f;
    p = p * f + 2.0000714765e-1f;
    p = p * f - 2.4999993993e-1f;
    p = p * f + 3.3333331174e-1f;
    float y = p * f * z;
    y += exponent * -2.12194440e-4f;
    y += -0.5f * z;
    return f + y + exponent * 0.693359375f;
}

} // namespace

KOLIBRA_VECTOR_CLONES
void levelsToDecibels(const float* levels, float* out, std::size_t count, float floorDb) {
    constexpr float decibelsPerNeper = 8.68588963806503655f; // 20 / ln 10
    for (std::size_t i = 0; i < count; ++i)
        out[i] = std::max(floorDb, naturalLog(levels[i]) * decibelsPerNeper);
}

} // namespace kolibra
