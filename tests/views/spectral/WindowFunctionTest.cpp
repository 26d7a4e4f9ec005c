/*
 * Checks the window coefficients and the mapping from names to window kinds. Small windows are
 * compared with values worked out by hand, Parzen also with its formula, and long ones with their
 * own mirror image.
 */
#include "views/spectral/WindowFunction.h"

#include <QString>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// A window kind added later must be listed here to be covered by the size-one and symmetry tests.
constexpr WindowKind allKinds[] = {WindowKind::Hann,   WindowKind::Hamming, WindowKind::Blackman,
                                   WindowKind::Parzen, WindowKind::Cosine,  WindowKind::Rectangular};

TEST(WindowFunction, NamesMapToKindsAndUnknownNamesAreRectangular) {
    // The match is case-sensitive, so "Hann" falls back to rectangular just as an unknown name
    // does.
    const struct {
        const char* name;
        WindowKind kind;
    } cases[] = {{"hann", WindowKind::Hann},
                 {"hamming", WindowKind::Hamming},
                 {"blackman", WindowKind::Blackman},
                 {"parzen", WindowKind::Parzen},
                 {"cosine", WindowKind::Cosine},
                 {"rectangular", WindowKind::Rectangular},
                 {"triangle", WindowKind::Rectangular},
                 {"Hann", WindowKind::Rectangular},
                 {"", WindowKind::Rectangular}};
    for (const auto& c : cases)
        EXPECT_EQ(windowKindFromName(QString::fromLatin1(c.name)), c.kind) << c.name;
}

TEST(WindowFunction, SizeOneIsTheSingleCoefficientOne) {
    // With one point the usual n / (N - 1) would be 0 / 0, and a coefficient of 0, the edge value
    // of several shapes, would silence the frame.
    for (WindowKind kind : allKinds)
        EXPECT_EQ(windowCoefficients(kind, 1), std::vector<float>{1.0f}) << static_cast<int>(kind);
}

// Five points put n at the edges, the quarter points and the centre of the symmetric window.
TEST(WindowFunction, CoefficientsOfFivePointWindows) {
    // At n = 1 Blackman gives 0.42 - 0.5·cos(π/2) + 0.08·cos(π) = 0.34.
    const struct {
        WindowKind kind;
        float expected[5];
    } cases[] = {
        {WindowKind::Hann, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
        {WindowKind::Hamming, {0.08f, 0.54f, 1.0f, 0.54f, 0.08f}},
        {WindowKind::Blackman, {0.0f, 0.34f, 1.0f, 0.34f, 0.0f}},
        {WindowKind::Cosine, {0.0f, 0.70710678f, 1.0f, 0.70710678f, 0.0f}},
        // Piecewise cubic: 0.25 at x = 0.5, where a triangle would give 0.5.
        {WindowKind::Parzen, {0.0f, 0.25f, 1.0f, 0.25f, 0.0f}},
        {WindowKind::Rectangular, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        const auto window = windowCoefficients(c.kind, 5);
        ASSERT_EQ(window.size(), 5u);
        for (int n = 0; n < 5; ++n)
            EXPECT_NEAR(window[n], c.expected[n], 1e-6) << static_cast<int>(c.kind) << " n=" << n;
    }
}

TEST(WindowFunction, ParzenFollowsBothCubicPieces) {
    const int size = 9; // x = |n - 4| / 4
    const auto window = windowCoefficients(WindowKind::Parzen, size);
    // n = 2 gives x = 0.5, where both pieces meet at 0.25; n = 1 gives x = 0.75 and 2 · 0.25³ =
    // 0.03125.
    for (int n = 0; n < size; ++n) {
        const double x = std::abs((n - 4.0) / 4.0);
        const double expected = x <= 0.5 ? 1 - 6 * x * x + 6 * x * x * x : 2 * (1 - x) * (1 - x) * (1 - x);
        EXPECT_NEAR(window[n], expected, 1e-7) << n;
    }
}

TEST(WindowFunction, LongWindowsAreSymmetric) {
    for (WindowKind kind : allKinds) {
        const auto window = windowCoefficients(kind, 512);
        // 256 pairs cover the whole window. Its centre lies between 255 and 256, so no sample is
        // its own mirror image.
        for (int n = 0; n < 256; ++n)
            EXPECT_NEAR(window[n], window[511 - n], 1e-7) << static_cast<int>(kind) << " n=" << n;
    }
}

} // namespace
} // namespace kolibra
