#pragma once

#include <cstddef>

namespace kolibra {

/**
 * out[i] = max(floorDb, 20·log10(levels[i])) for strictly positive, finite levels.
 * A branch-free polynomial logarithm that the compiler vectorises: a scalar log10 per bin
 * would cost more than the transform itself. Its error is about one unit in the last place of
 * the single-precision result (under 3e-5 dB down to -240 dB).
 */
void levelsToDecibels(const float* levels, float* out, std::size_t count, float floorDb);

} // namespace kolibra
