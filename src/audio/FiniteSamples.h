#pragma once

#include <bit>
#include <cstdint>

namespace kolibra {

/**
 * All ones when `x` is a finite number, zero for an infinity or a NaN (all its exponent bits set). Masks
 * made of it clear broken samples in loops the compiler vectorises; a test and a branch per sample, or
 * std::isfinite, keep it from doing so.
 */
inline std::uint32_t finiteMask(float x) {
    constexpr std::uint32_t exponentBits = 0x7f80'0000u;
    return 0u - std::uint32_t((std::bit_cast<std::uint32_t>(x) & exponentBits) != exponentBits);
}

/** `x` when it is finite, 0 otherwise, without a branch. */
inline float finiteOrZero(float x) {
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & finiteMask(x));
}

} // namespace kolibra
