/*
 * Turns a setting's text into a window kind and evaluates that kind's formula at each sample of a
 * frame, in double precision, rounding to float only when the coefficient is stored.
 */
#include "views/spectral/WindowFunction.h"

#include <cmath>
#include <numbers>

namespace kolibra {

WindowKind windowKindFromName(QStringView name) {
    if (name == u"hann")
        return WindowKind::Hann;
    if (name == u"hamming")
        return WindowKind::Hamming;
    if (name == u"blackman")
        return WindowKind::Blackman;
    if (name == u"parzen")
        return WindowKind::Parzen;
    if (name == u"cosine")
        return WindowKind::Cosine;
    return WindowKind::Rectangular;
}

namespace {

double coefficient(WindowKind kind, int n, int size) {
    const double last = size - 1;
    const double r = 2.0 * std::numbers::pi * n / last;
    switch (kind) {
    case WindowKind::Hann:
        return 0.5 - 0.5 * std::cos(r);
    case WindowKind::Hamming:
        return 0.54 - 0.46 * std::cos(r);
    case WindowKind::Blackman:
        return 0.42 - 0.5 * std::cos(r) + 0.08 * std::cos(2.0 * r);
    case WindowKind::Cosine:
        return std::sin(std::numbers::pi * n / last);
    // The two pieces meet at x = 0.5, where both give 0.25. With size 5, half is 2, so n = 1 gives
    // x = 0.5 and 0.25, and n = 2 gives 1.
    case WindowKind::Parzen: {
        const double half = last / 2.0;
        const double x = std::abs((n - half) / half);
        return x <= 0.5 ? 1.0 - 6.0 * x * x + 6.0 * x * x * x : 2.0 * std::pow(1.0 - x, 3);
    }
    case WindowKind::Rectangular:
        break;
    }
    return 1.0;
}

} // namespace

std::vector<float> windowCoefficients(WindowKind kind, int size) {
    // A size of 1 would make the formulas divide by zero, so it is answered here; zero or less
    // gives an empty vector.
    if (size <= 1)
        return std::vector<float>(size < 1 ? 0 : 1, 1.0f);
    std::vector<float> window(static_cast<std::size_t>(size));
    for (int n = 0; n < size; ++n)
        window[static_cast<std::size_t>(n)] = static_cast<float>(coefficient(kind, n, size));
    return window;
}

} // namespace kolibra
