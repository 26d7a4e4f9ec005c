#include "views/render/SpectrogramPalette.h"

#include "shell/SettingsConstants.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

QRgb tableColor(const char16_t* palette, double contrast, double decibels, double threshold = -120) {
    const auto table = spectrogramColorTable(QStringView(palette), contrast);
    return (*table)[std::size_t(SpectrogramLevelMap(threshold).index(static_cast<float>(decibels)))];
}

TEST(SpectrogramPalette, NinePalettesInChoiceOrderAndUnknownKeyFallsBackToPrism) {
    // The same keys, in the same order, as the settings accept.
    const auto palettes = spectrogramPaletteList();
    ASSERT_EQ(palettes.size(), spectrogramPalettes.size());
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        EXPECT_EQ(palettes[i].key, spectrogramPalettes[i]);
    }
    EXPECT_EQ(palettes[4].label.toString(), "Prism Dark");
    EXPECT_EQ(palettes[8].label.toString(), "Colorblind");
    EXPECT_EQ(spectrogramPalette(u"nope").key.toString(), "prism");
    EXPECT_EQ(spectrogramPalette(u"acid").key.toString(), "acid");
}

TEST(SpectrogramPalette, ColourInterpolatesBetweenSurroundingStops) {
    const SpectrogramPalette& prism = spectrogramPalette(u"prism");
    // Below or at the first stop: the first colour; exactly on a stop: that stop.
    EXPECT_EQ(prism.colorAt(-0.5).toRgb(), qRgb(255, 255, 255));
    EXPECT_EQ(prism.colorAt(0.32398).toRgb(), qRgb(255, 0, 0));
    EXPECT_EQ(prism.colorAt(1).toRgb(), qRgb(0, 6, 43));
    // Above the last stop no stop qualifies: the first colour.
    EXPECT_EQ(prism.colorAt(1.5).toRgb(), qRgb(255, 255, 255));
    // Half-way between 0.45408 (255,220,0) and 0.52551 (0,255,0).
    const PaletteColor mid = prism.colorAt((0.45408 + 0.52551) / 2);
    EXPECT_NEAR(mid.red, 127.5, 1e-9);
    EXPECT_NEAR(mid.green, 237.5, 1e-9);
    EXPECT_NEAR(mid.blue, 0, 1e-9);
}

TEST(SpectrogramPalette, CanvasLevelsWithDefaultThresholdAndNoContrast) {
    EXPECT_EQ(tableColor(u"prism", 0, -120), qRgb(255, 255, 255));
    EXPECT_EQ(tableColor(u"prism", 0, 0), qRgb(0, 6, 43));
    // -60 dB: ratio 0.5, index 128, level 128/255 between the stops at 0.45408 and 0.52551.
    const double level = 128.0 / 255.0;
    const double w = (level - 0.45408) / (0.52551 - 0.45408);
    const QRgb expected = PaletteColor{255 * (1 - w), 220 + 35 * w, 0}.toRgb();
    EXPECT_EQ(tableColor(u"prism", 0, -60), expected);
    EXPECT_EQ(SpectrogramLevelMap(-120).index(-60), 128);
    // Below the threshold and above 0 dB the level is clamped.
    EXPECT_EQ(tableColor(u"prism", 0, -200), qRgb(255, 255, 255));
    EXPECT_EQ(tableColor(u"prism", 0, 12), qRgb(0, 6, 43));
}

TEST(SpectrogramPalette, ContrastSaturatesOrDarkens) {
    struct Case {
        double contrast;
        double decibels;
        QRgb expected;
    };
    const Case cases[] = {
        {50, -60, qRgb(0, 6, 43)},       {50, -30, qRgb(0, 6, 43)},        {50, 0, qRgb(0, 6, 43)},
        {-50, -61, qRgb(255, 255, 255)}, {-50, -120, qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tableColor(u"prism", c.contrast, c.decibels), c.expected)
            << "contrast " << c.contrast << " dB " << c.decibels;
    }
    // Just below -60 dB a lift of 50 stays short of the last colour.
    EXPECT_NE(tableColor(u"prism", 50, -62), qRgb(0, 6, 43));
    // Dark palettes start dark and end white.
    EXPECT_EQ(tableColor(u"solar", 0, -120), qRgb(0, 0, 0));
    EXPECT_EQ(tableColor(u"solar", 0, 0), qRgb(255, 255, 255));
}

TEST(SpectrogramPalette, ThresholdMovesTheFirstColourAndZeroThresholdStaysDefined) {
    // With -60 dB as threshold, -60 dB already is the weakest colour and -30 dB is half-way.
    EXPECT_EQ(SpectrogramLevelMap(-60).index(-60), 0);
    EXPECT_EQ(SpectrogramLevelMap(-60).index(-30), 128);
    // A stored threshold of 0 dB or above is read as -1 dB instead of dividing by zero.
    EXPECT_EQ(SpectrogramLevelMap(0).index(-1), 0);
    EXPECT_EQ(SpectrogramLevelMap(5).index(0), 255);
}

TEST(SpectrogramPalette, ColourTablesAreSharedPerPaletteAndContrast) {
    EXPECT_EQ(spectrogramColorTable(u"ember", 10), spectrogramColorTable(u"ember", 10));
    EXPECT_NE(spectrogramColorTable(u"ember", 10), spectrogramColorTable(u"ember", 11));
    // An unknown key shares prism's table.
    EXPECT_EQ(spectrogramColorTable(u"unknown", 0), spectrogramColorTable(u"prism", 0));
}

TEST(SpectrogramPalette, AmplitudeScaleClampsThresholdAndSkipsQuantisation) {
    EXPECT_DOUBLE_EQ(amplitudeScaleLevel(-60, -120, 0), 0.5);
    EXPECT_DOUBLE_EQ(amplitudeScaleLevel(-60, -300, 0), 0.5);  // threshold clamped to -120
    EXPECT_DOUBLE_EQ(amplitudeScaleLevel(-0.5, 0, 0), 0.5);    // threshold clamped to -1
    EXPECT_DOUBLE_EQ(amplitudeScaleLevel(-90, -120, 25), 0.5); // 0.25 + 0.25
    EXPECT_DOUBLE_EQ(amplitudeScaleLevel(-10, -120, 50), 1.0);
    const SpectrogramPalette& prism = spectrogramPalette(u"prism");
    EXPECT_EQ(amplitudeScaleColor(prism, 0, -120, 0).toRgb(), qRgb(0, 6, 43));
}

} // namespace
} // namespace kolibra
