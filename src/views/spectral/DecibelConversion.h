#pragma once

#include <cstddef>

namespace kolibra {

/**
 * out[k] = max(floorDb, 20·log10(|X[k]|·scale + epsilon)) for interleaved complex bins
 * (re, im, re, im, ...): the magnitude in double precision, rounded to single precision, then a
 * branch-free polynomial logarithm that the compiler vectorises, since a scalar log10 per bin
 * would cost more than the transform itself. The logarithm is within about one unit in the last
 * place of the single-precision result (under 3e-5 dB down to -240 dB).
 */
void binsToDecibels(const double* interleaved, float* out, std::size_t count, double scale, double epsilon,
                    float floorDb);
/** The same for the bins of a single-precision transform. */
void binsToDecibels(const float* interleaved, float* out, std::size_t count, double scale, double epsilon,
                    float floorDb);

} // namespace kolibra
