#include "views/render/OscillogramRenderer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kolibra {
namespace {

// Rows of column x that differ from the background.
std::vector<int> paintedRows(const QImage& image, int x, QRgb background) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != background) {
            rows.push_back(y);
        }
    }
    return rows;
}

OscillogramInput viewOf(const std::vector<float>& samples, double sampleRate, double duration) {
    OscillogramInput input;
    input.samples = samples;
    input.sampleRate = sampleRate;
    input.viewDuration = duration;
    input.showZeroLine = false;
    return input;
}

TEST(OscillogramMode, LinePointsOnlyWhenConnectedAndAtMostTwoSamplesPerColumn) {
    EXPECT_EQ(oscillogramMode(2000, 1000, true), OscillogramMode::LinePoints);
    EXPECT_EQ(oscillogramMode(2001, 1000, true), OscillogramMode::Bars);
    EXPECT_EQ(oscillogramMode(10, 1000, false), OscillogramMode::Bars);
    EXPECT_EQ(oscillogramMode(1, 0, true), OscillogramMode::LinePoints);
}

TEST(OscillogramMode, ViewSamplesAreFlooredAndAtLeastOne) {
    const OscillogramViewSamples view = oscillogramViewSamples(0.5, 0.00001, 48'000);
    EXPECT_EQ(view.first, 24'000);
    EXPECT_EQ(view.count, 1);
    EXPECT_EQ(oscillogramViewSamples(1.99999, 1, 1000).first, 1999);
}

TEST(OscillogramColumns, ColumnsWithoutSamplesStayEmpty) {
    // 4 samples over 8 columns: column x spans [floor(x/2), floor((x+1)/2)), so only the odd
    // columns hold a sample.
    const std::vector<float> samples{0.5F, -0.25F, 0.75F, 0.0F};
    const OscillogramColumns columns = oscillogramColumns(viewOf(samples, 4, 1), 8);
    for (std::size_t x = 0; x < 8; ++x) {
        EXPECT_EQ(columns.isEmpty(x), x % 2 == 0) << x;
    }
    EXPECT_FLOAT_EQ(columns.minima[3], -0.25F);
    EXPECT_FLOAT_EQ(columns.maxima[3], -0.25F);
}

TEST(OscillogramColumns, NonFiniteSamplesAreDrawnAsSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Two samples per column: NaN first (which no comparison moves), infinities, then a broken sample
    // beside a real one.
    const std::vector<float> samples{nan, nan, inf, -inf, nan, 0.5F, -0.25F, inf};
    const OscillogramColumns columns = oscillogramColumns(viewOf(samples, 8, 1), 4);
    const float minima[] = {0.0F, 0.0F, 0.0F, -0.25F};
    const float maxima[] = {0.0F, 0.0F, 0.5F, 0.0F};
    for (std::size_t x = 0; x < 4; ++x) {
        EXPECT_EQ(columns.minima[x], minima[x]) << x;
        EXPECT_EQ(columns.maxima[x], maxima[x]) << x;
    }

    // Whole pictures of broken samples, with the automatic scale, are pictures of silence.
    const std::vector<float> silence(64, 0.0F);
    for (const std::vector<float>& broken : {std::vector<float>(64, nan), std::vector<float>(64, inf)}) {
        for (const bool connect : {false, true}) {
            OscillogramInput input = viewOf(broken, 64, 1);
            input.automaticScale = true;
            input.connectSamples = connect;
            OscillogramInput quiet = viewOf(silence, 64, 1);
            quiet.automaticScale = true;
            quiet.connectSamples = connect;
            QImage picture(connect ? 64 : 16, 40, QImage::Format_RGB32);
            QImage expected = picture.copy();
            renderOscillogram(picture, input);
            renderOscillogram(expected, quiet);
            EXPECT_EQ(picture, expected) << "connect " << connect;
        }
    }
}

TEST(OscillogramColumns, ViewBeyondTheAudioWindowLeavesColumnsEmpty) {
    // Window holds absolute samples [100, 200); the view shows [50, 250) over 4 columns.
    std::vector<float> samples(100);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = std::sin(float(i));
    }
    OscillogramInput input = viewOf(samples, 100, 2);
    input.viewStart = 0.5;
    input.windowStartSample = 100;
    const OscillogramColumns columns = oscillogramColumns(input, 4);
    EXPECT_TRUE(columns.isEmpty(0));
    EXPECT_FALSE(columns.isEmpty(1));
    EXPECT_FALSE(columns.isEmpty(2));
    EXPECT_TRUE(columns.isEmpty(3));
    // Column 1 spans [100, 150): its extremes come from the window's first half only.
    const auto [low, high] = std::minmax_element(samples.begin(), samples.begin() + 50);
    EXPECT_FLOAT_EQ(columns.minima[1], *low);
    EXPECT_FLOAT_EQ(columns.maxima[1], *high);
}

TEST(OscillogramColumns, PiecesAddUpToTheWholeWindowsColumnsAndPicture) {
    // A long view is read a piece at a time: cut anywhere, even inside a column, the columns and the
    // bars drawn from them are those of the whole window, NaN and clipping included.
    std::vector<float> samples(10'007);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 1.3F * std::sin(float(i) * 0.01F) * std::cos(float(i) * 0.37F);
    }
    samples[4'321] = std::numeric_limits<float>::quiet_NaN();
    OscillogramInput whole = viewOf(samples, 1'000, 9.5);
    whole.viewStart = 0.3;
    whole.windowStartSample = 200;
    whole.automaticScale = true;
    constexpr int width = 333;
    const OscillogramColumns expected = oscillogramColumns(whole, width);
    for (const std::size_t pieceLength : {std::size_t(1), std::size_t(17), std::size_t(4'096)}) {
        OscillogramColumns columns = OscillogramColumns::empty(width);
        for (std::size_t at = 0; at < samples.size(); at += pieceLength) {
            OscillogramInput piece = whole;
            piece.samples = std::span(samples).subspan(at, std::min(pieceLength, samples.size() - at));
            piece.windowStartSample = whole.windowStartSample + std::int64_t(at);
            addOscillogramColumns(columns, piece);
        }
        EXPECT_EQ(columns.minima, expected.minima) << pieceLength;
        EXPECT_EQ(columns.maxima, expected.maxima) << pieceLength;
        QImage fromPieces(width, 120, QImage::Format_RGB32);
        QImage fromWhole(width, 120, QImage::Format_RGB32);
        OscillogramInput look = whole;
        look.samples = {};
        ASSERT_TRUE(renderOscillogramColumns(fromPieces, look, columns));
        ASSERT_TRUE(renderOscillogram(fromWhole, whole));
        EXPECT_TRUE(fromPieces == fromWhole) << pieceLength;
    }
}

TEST(OscillogramBars, FlatColumnsAreDrawnOnePixelTall) {
    // A constant passage: every column's minimum equals its maximum. Flat line ends alone would
    // draw nothing at all.
    const std::vector<float> samples(400, 0.5F);
    QImage image(100, 200, QImage::Format_RGB32);
    ASSERT_TRUE(renderOscillogram(image, viewOf(samples, 400, 1)));
    const QRgb background = oscillogramColors(false).background;
    const double expectedY = 100 - 0.5 * 200 * 0.46;
    for (int x = 1; x < 100; ++x) {
        const auto rows = paintedRows(image, x, background);
        ASSERT_FALSE(rows.empty()) << "column " << x;
        EXPECT_LE(rows.size(), 2U);
        EXPECT_NEAR(rows.front(), expectedY, 1.0);
    }
}

TEST(OscillogramBars, FixedScaleClipsAndAutomaticScaleHasAFloor) {
    std::vector<float> samples(2000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.004F * std::sin(float(i) * 0.3F);
    }
    QImage image(100, 1000, QImage::Format_RGB32);
    const QRgb background = oscillogramColors(false).background;
    OscillogramInput input = viewOf(samples, 2000, 1);
    // Fixed: 0.004 of full scale is barely 4 pixels off the centre.
    renderOscillogram(image, input);
    auto rows = paintedRows(image, 50, background);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 494);
    // Automatic: the scale floor of 0.01 puts 0.004 at 40 % of the half-height (184 pixels).
    input.automaticScale = true;
    renderOscillogram(image, input);
    rows = paintedRows(image, 50, background);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), 500 - 184, 2);
    EXPECT_NEAR(rows.back(), 500 + 184, 2);
}

TEST(OscillogramLinePoints, SilentViewIsAFlatLineAtTheCentreAndBreaksOutsideTheWindow) {
    // 50 silent samples in a window at [25, 75) of a 100-sample view over 100 columns.
    const std::vector<float> samples(50, 0.0F);
    OscillogramInput input = viewOf(samples, 100, 1);
    input.windowStartSample = 25;
    input.connectSamples = true;
    input.automaticScale = true;
    QImage image(100, 100, QImage::Format_RGB32);
    ASSERT_TRUE(renderOscillogram(image, input));
    const QRgb background = oscillogramColors(false).background;
    for (int x : {10, 20, 80, 90}) {
        EXPECT_TRUE(paintedRows(image, x, background).empty()) << x;
    }
    for (int x : {30, 50, 70}) {
        const auto rows = paintedRows(image, x, background);
        ASSERT_FALSE(rows.empty()) << x;
        EXPECT_NEAR(rows.front(), 49, 1);
        EXPECT_NEAR(rows.back(), 50, 1);
    }
}

TEST(OscillogramColours, ThemesLanesAndZeroLine) {
    EXPECT_EQ(oscillogramColors(false).trace(0), qRgb(0x26, 0x7f, 0x9f));
    EXPECT_EQ(oscillogramColors(false).trace(1), qRgb(0x7a, 0x55, 0xb5));
    EXPECT_EQ(oscillogramColors(false).trace(2), qRgb(0x26, 0x7f, 0x9f));
    EXPECT_EQ(oscillogramColors(true).trace(1), qRgb(0xc4, 0xa7, 0xff));
    EXPECT_EQ(oscillogramColors(true).background, qRgb(0x11, 0x18, 0x24));

    // With nothing to draw only the background remains; the zero line sits at the centre.
    const std::vector<float> none;
    OscillogramInput input = viewOf(none, 48'000, 1);
    input.darkTheme = true;
    input.showZeroLine = true;
    QImage image(10, 10, QImage::Format_RGB32);
    ASSERT_TRUE(renderOscillogram(image, input));
    EXPECT_EQ(paintedRows(image, 5, oscillogramColors(true).background), (std::vector<int>{4, 5}));
    input.viewDuration = 0;
    EXPECT_FALSE(renderOscillogram(image, input));
    EXPECT_TRUE(paintedRows(image, 5, oscillogramColors(true).background).empty());
}

} // namespace
} // namespace kolibra
