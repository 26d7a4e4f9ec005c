/*
 * Draws small power charts and reads single pixels back to check background, grid, curve and
 * clamping, then checks the values and texts behind the cursor. Sizes are chosen so that decibels
 * fall on whole rows: with 121 rows, 0 dB is row 0 and -120 dB is row 120.
 */
#include "views/power/PowerChart.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Pixels are compared for exact equality, so the helper below counts the curve only where it is
// drawn in its full colour.
const QRgb curve = QColor("#197b9d").rgb();

int curvePixels(const QImage& image, int x) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        count += image.pixel(x, y) == curve ? 1 : 0;
    }
    return count;
}

TEST(PowerChart, BackgroundAndSevenGridLinesPerTheme) {
    for (const bool dark : {false, true}) {
        const QImage image = drawPowerChart({60, 120}, 1, {}, powerBand(0, 1000), dark);
        EXPECT_EQ(image.pixel(5, 5), QColor(dark ? "#111824" : "#ffffff").rgb());
        int lines = 0;
        for (int y = 0; y < image.height(); ++y) {
            // One column is enough for horizontal lines; a line two pixels thick would be counted
            // twice.
            lines += image.pixel(30, y) == QColor(dark ? "#273c50" : "#e3eaef").rgb() ? 1 : 0;
        }
        EXPECT_EQ(lines, 7);
    }
}

TEST(PowerChart, PointsOutsideTheBandSitOnTheEdgeColumns) {
    // Up to the Nyquist frequency over a band of 20 to 40 kHz: both ends land on the edge columns.
    std::vector<PowerSpectrumPoint> points;
    // Points from 0 to 63 kHz, so there are some on both sides of the band.
    for (int k = 0; k < 64; ++k) {
        points.push_back({k * 1000.0, -60});
    }
    const QImage image = drawPowerChart({100, 121}, 1, points, powerBand(20000, 40000), false);
    EXPECT_GT(curvePixels(image, 0), 0);
    EXPECT_GT(curvePixels(image, 99), 0);
    EXPECT_EQ(image.pixel(50, 60), curve); // -60 dB halfway down
}

TEST(PowerChart, LevelsAreClampedAndDotsScaleWithThePixelRatio) {
    // A single point in the middle of the band lands on column 20 of 40, and its 10 dB are held at
    // 0.
    const QImage one = drawPowerChart({40, 121}, 1, {{500, 10}}, powerBand(0, 1000), false);
    EXPECT_EQ(one.pixel(20, 0), curve); // above 0 dB: top row
    const QImage two = drawPowerChart({40, 121}, 2, {{500, -200}}, powerBand(0, 1000), false);
    // A 2 × 2 dot whose top-left corner is one pixel above and left of the point on the bottom row.
    EXPECT_EQ(two.pixel(19, 119), curve);
    EXPECT_EQ(two.pixel(20, 120), curve);
    // Exactly two rows in this column: the dot grows with the ratio while the image keeps its size
    // in pixels.
    EXPECT_EQ(curvePixels(two, 20), 2);
}

TEST(PowerChart, LinesJoinEveryOctantWithoutGaps) {
    // A steep fall over the first few columns, then a gentle rise. A line stepped along one axis
    // only would leave holes in one of the two.
    const std::vector<PowerSpectrumPoint> points{{0, 0}, {100, -120}, {1000, -60}};
    const QImage image = drawPowerChart({50, 61}, 1, points, powerBand(0, 1000), false);
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_GT(curvePixels(image, x), 0) << x;
    }
}

TEST(PowerChart, CursorInterpolatesBetweenPoints) {
    const std::vector<PowerSpectrumPoint> points{{0, -100}, {1000, -50}, {2000, -10}};
    // A quarter of the way into 0 to 2000 Hz is 500 Hz, halfway between -100 and -50 dB. The
    // height fraction is measured from 0 dB at the top: 75 / 120.
    const auto middle = powerCursorAt(0.25, points, powerBand(0, 2000));
    ASSERT_TRUE(middle);
    EXPECT_DOUBLE_EQ(middle->frequency, 500);
    EXPECT_DOUBLE_EQ(middle->decibels, -75);
    EXPECT_DOUBLE_EQ(middle->heightFraction, 75.0 / 120);
    // A position beyond the right edge is held there and gives the last point's level.
    EXPECT_DOUBLE_EQ(powerCursorAt(2.0, points, powerBand(0, 2000))->decibels, -10);
    EXPECT_EQ(powerCursorText(*middle), QStringLiteral("500 Hz · -75.0 dB"));
    EXPECT_EQ(powerFrequencyText(35270), QStringLiteral("35.27 kHz"));
    // With no points there is nothing to interpolate, so no cursor is returned.
    EXPECT_FALSE(powerCursorAt(0.5, {}, powerBand(0, 1)));
}

} // namespace
} // namespace kolibra
