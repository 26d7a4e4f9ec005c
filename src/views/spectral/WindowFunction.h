#pragma once

#include <QStringView>
#include <vector>

namespace kolibra {

/** The analysis window applied to every frame before its transform. */
enum class WindowKind { Hann, Hamming, Blackman, Parzen, Cosine, Rectangular };

/** Reads a `windowKind` setting value; any unknown text is rectangular. */
WindowKind windowKindFromName(QStringView name);

/**
 * The N symmetric coefficients (denominator N - 1) of a window, in single precision.
 * N <= 1 gives the single coefficient 1 whatever the kind.
 */
std::vector<float> windowCoefficients(WindowKind kind, int size);

} // namespace kolibra
