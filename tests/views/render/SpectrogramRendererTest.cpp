/*
 * Checks renderSpectrogram pixel by pixel against colours looked up for known decibel values. Bin
 * values go into a frame block, a tile view says which sample range the block serves, and the
 * render input adds the time window and frequency band. Expected colours come from the same
 * palette table and level map as the picture, so a wrong pixel points at the choice of column, row
 * or tile rather than at the palette. Tile views point at their blocks and the input only refers
 * to the tiles, so both must outlive the render call.
 */
#include "views/render/SpectrogramRenderer.h"

#include "views/render/SpectrogramPalette.h"

#include <gtest/gtest.h>
#include <vector>

namespace kolibra {
namespace {

// A frame block whose every frame holds the given bin values.
SpectrogramFrames framesOf(std::vector<std::vector<float>> frames, int fftSize, int hop, std::int64_t start) {
    SpectrogramFrames block;
    block.fftSize = fftSize;
    block.hopSize = hop;
    block.startSample = start;
    for (const auto& frame : frames) {
        // Frames lie end to end in one flat array, so with N = 8 and four bins each, frame k
        // starts at element 4k. The row length is not checked here: each row must hold fftSize / 2
        // values or later frames shift.
        block.frames.insert(block.frames.end(), frame.begin(), frame.end());
    }
    return block;
}

// Matches a picture only while its input uses prism, contrast 0 and threshold -120. At that
// threshold -120 dB has index 0, so colorOf(-120) is also the colour of silence.
QRgb colorOf(double decibels) {
    return (
        *spectrogramColorTable(u"prism", 0))[std::size_t(SpectrogramLevelMap(-120).index(float(decibels)))];
}

// The view start, palette, contrast and threshold keep their defaults. The band reaches up to half
// the sample rate, and the tiles are referenced, not copied.
SpectrogramRenderInput inputFor(std::span<const SpectrogramTileView> tiles, double sampleRate) {
    SpectrogramRenderInput input;
    input.tiles = tiles;
    input.viewDuration = 1;
    input.sampleRate = sampleRate;
    input.frequencyMax = sampleRate / 2;
    return input;
}

TEST(SpectrogramRenderer, ColumnOnATileEndUsesTheNextTileAndGapsShowSilence) {
    // sr 1000, one second over 10 columns: column x sits at sample 100x.
    const SpectrogramFrames loud = framesOf({{0, 0, 0, 0}}, 8, 8, 0);
    const SpectrogramFrames quiet = framesOf({{-60, -60, -60, -60}}, 8, 8, 500);
    const std::vector<SpectrogramTileView> tiles{{0, 500, &loud}, {500, 800, &quiet}};
    QImage image(10, 3, QImage::Format_RGB32);
    ASSERT_TRUE(renderSpectrogram(image, inputFor(tiles, 1000)));
    for (int x = 0; x < 10; ++x) {
        // Tiles are half-open: column 5 sits at sample 500, the end of the first tile and the
        // start of the second, and must be quiet. Columns 8 and 9, at samples 800 and 900, lie
        // past the last tile.
        const QRgb expected = x < 5 ? colorOf(0) : x < 8 ? colorOf(-60) : colorOf(-120);
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(image.pixel(x, y), expected) << "column " << x << " row " << y;
        }
    }
}

TEST(SpectrogramRenderer, ColumnsBeforeTheFirstTileAndTilesWithoutFramesShowSilence) {
    const SpectrogramFrames loud = framesOf({{0, 0, 0, 0}}, 8, 8, 300);
    const SpectrogramFrames empty = framesOf({}, 8, 8, 600);
    const std::vector<SpectrogramTileView> tiles{{300, 600, &loud}, {600, 1000, &empty}};
    QImage image(10, 1, QImage::Format_RGB32);
    ASSERT_TRUE(renderSpectrogram(image, inputFor(tiles, 1000)));
    // Columns 0 to 2 come before sample 300. Columns 6 to 9 do have a tile, but its block holds no
    // frame to read, so they must look like a gap.
    const QRgb expected[] = {colorOf(-120), colorOf(-120), colorOf(-120), colorOf(0),    colorOf(0),
                             colorOf(0),    colorOf(-120), colorOf(-120), colorOf(-120), colorOf(-120)};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(image.pixel(x, 0), expected[x]) << x;
    }
}

TEST(SpectrogramRenderer, BilinearInTimeBetweenFrameCentres) {
    // N 8, hop 8: frame k centred on sample 8k + 4. At sr 32 over 4 columns, column 1 sits at
    // sample 8, half-way between the centres of frames 0 and 1.
    const SpectrogramFrames block = framesOf({{-120, -120, -120, -120}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 8, 8, 0);
    const std::vector<SpectrogramTileView> tiles{{0, 32, &block}};
    QImage image(4, 1, QImage::Format_RGB32);
    ASSERT_TRUE(renderSpectrogram(image, inputFor(tiles, 32)));
    EXPECT_EQ(image.pixel(0, 0), colorOf(-120)); // before the first centre: clamped to frame 0
    // The frame position is (8 - 4) / 8 = 0.5, and the blend is taken in decibels: half of -120
    // and half of 0 is -60. Averaging power instead would give about -3 dB.
    EXPECT_EQ(image.pixel(1, 0), colorOf(-60));
    EXPECT_EQ(image.pixel(2, 0), colorOf(0));
    EXPECT_EQ(image.pixel(3, 0), colorOf(0)); // beyond the last frame: clamped to it
}

TEST(SpectrogramRenderer, RowsMapToBinsAndTheTopRowRepeatsTheHighestBin) {
    // Bins 0..3 of N = 8 at sr 32 stand for 0, 4, 8 and 12 Hz; the band 0-16 Hz over 8 rows puts
    // row y at 16 - 2y Hz, bin position 4 - y/2.
    const SpectrogramFrames block = framesOf({{-120, -90, -60, 0}}, 8, 8, 0);
    const std::vector<SpectrogramTileView> tiles{{0, 32, &block}};
    QImage image(1, 8, QImage::Format_RGB32);
    ASSERT_TRUE(renderSpectrogram(image, inputFor(tiles, 32)));
    // Row 0 is at bin position 4 and row 1 at 3.5, both above the last bin, so they repeat bin 3.
    // Row 3 is at 2.5, half-way between -60 and 0, hence -30; row 7 is at 0.5, hence -105.
    const double expected[] = {0, 0, 0, -30, -60, -75, -90, -105};
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(image.pixel(0, y), colorOf(expected[y])) << "row " << y;
    }
}

TEST(SpectrogramRenderer, TilesOfDifferentFftSizesEachGetTheirRowMap) {
    const SpectrogramFrames small = framesOf({{-120, 0}}, 4, 4, 0);
    // Bins are 2 Hz apart here but 8 Hz apart in the small block. The top row, at 16 Hz, is held
    // to bin 7 here and to bin 1 there; with the small block's row map, column 1 would read bin 1
    // and show -120.
    const SpectrogramFrames large = framesOf({{-120, -120, -120, -120, -120, -120, -120, 0}}, 16, 16, 16);
    const std::vector<SpectrogramTileView> tiles{{0, 16, &small}, {16, 32, &large}};
    QImage image(2, 2, QImage::Format_RGB32);
    ASSERT_TRUE(renderSpectrogram(image, inputFor(tiles, 32)));
    EXPECT_EQ(image.pixel(0, 0), colorOf(0));
    EXPECT_EQ(image.pixel(1, 0), colorOf(0));
    EXPECT_EQ(image.pixel(1, 1), colorOf(-120));
}

TEST(SpectrogramRenderer, TilesDrawnOneByOneMatchThePictureDrawnAtOnce) {
    // Three tiles with ramps in time and frequency; columns fall on and between tile edges.
    std::vector<SpectrogramFrames> blocks;
    for (int tile = 0; tile < 3; ++tile) {
        std::vector<std::vector<float>> frames;
        for (int k = 0; k < 7; ++k) {
            frames.push_back({-100.0F + 10 * k, -80.0F + 5 * tile, -60.0F + k, -20.0F * tile});
        }
        // Each block starts one hop before its tile. The seven centres of tile 0 run from sample
        // -4 to 44, so every column in 0 to 40 has a frame on both sides and tile edges need no
        // clamping.
        blocks.push_back(framesOf(frames, 8, 8, tile * 40 - 8));
    }
    // The addresses are taken only after the last push_back, since a growing vector may move its
    // elements.
    const std::vector<SpectrogramTileView> tiles{
        {0, 40, &blocks[0]}, {40, 80, &blocks[1]}, {80, 120, &blocks[2]}};
    SpectrogramRenderInput input = inputFor(tiles, 100);
    input.viewStart = 0.05;
    input.viewDuration = 1.1;
    QImage whole(37, 9, QImage::Format_RGB32);
    ASSERT_TRUE(renderSpectrogram(whole, input));
    QImage pieces(37, 9, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and Keep leaves columns outside the tile as they are, so
    // the canvas needs a background first.
    pieces.fill(colorOf(-120));
    for (const SpectrogramTileView& tile : tiles) {
        SpectrogramRenderInput one = input;
        one.tiles = std::span(&tile, 1);
        // Without Keep, each call would paint silence over the columns drawn from the other tiles.
        ASSERT_TRUE(renderSpectrogram(pieces, one, UncoveredColumns::Keep));
    }
    EXPECT_EQ(pieces, whole);

    // The same pieces as colour-table indices give the same colours, whatever the palette settings.
    const struct {
        const char16_t* palette;
        double contrast;
        double threshold;
    } settings[] = {{u"prism", 0, -120}, {u"solar", 20, -90}, {u"colorblindVivid", -35, -60}};
    for (const auto& c : settings) {
        input.palette = QString::fromUtf16(c.palette);
        input.contrast = c.contrast;
        input.threshold = c.threshold;
        ASSERT_TRUE(renderSpectrogram(whole, input));
        QImage indexed = indexedSpectrogramCanvas(whole.size(), input.palette, c.contrast);
        // The fill value is a table index, not a colour. -120 dB is at or below all three
        // thresholds, so it is clamped to index 0 each time.
        indexed.fill(uint(SpectrogramLevelMap(c.threshold).index(-120.0F)));
        for (const SpectrogramTileView& tile : tiles) {
            SpectrogramRenderInput one = input;
            one.tiles = std::span(&tile, 1);
            ASSERT_TRUE(renderSpectrogram(indexed, one, UncoveredColumns::Keep));
        }
        EXPECT_EQ(indexed.convertToFormat(QImage::Format_RGB32), whole) << input.palette.toStdString();
    }
}

TEST(SpectrogramRenderer, NothingIsDrawnWithoutRateDurationOrBand) {
    const SpectrogramFrames block = framesOf({{0, 0, 0, 0}}, 8, 8, 0);
    const std::vector<SpectrogramTileView> tiles{{0, 32, &block}};
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    // The input is rebuilt before each case, so that a bad value from one case cannot cause the
    // refusal in the next.
    SpectrogramRenderInput input = inputFor(tiles, 32);
    input.frequencyMin = input.frequencyMax;
    EXPECT_FALSE(renderSpectrogram(image, input));
    input = inputFor(tiles, 32);
    input.viewDuration = 0;
    EXPECT_FALSE(renderSpectrogram(image, input));
    input = inputFor(tiles, 0);
    EXPECT_FALSE(renderSpectrogram(image, input));
    // A refused render must leave the caller's pixels untouched, not clear them.
    EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(graphBackground(true), qRgb(0x11, 0x18, 0x24));
    EXPECT_EQ(graphBackground(false), qRgb(0xff, 0xff, 0xff));
}

TEST(SpectrogramRenderer, CanvasBufferIsKeptWhileItsSizeIsUnchanged) {
    QImage image;
    ensureCanvas(image, {20, 10});
    // constBits() does not detach the image, so an equal pointer means that the buffer really was
    // reused.
    const uchar* buffer = image.constBits();
    ensureCanvas(image, {20, 10});
    EXPECT_EQ(image.constBits(), buffer);
    ensureCanvas(image, {21, 10});
    EXPECT_EQ(image.size(), QSize(21, 10));
}

} // namespace
} // namespace kolibra
