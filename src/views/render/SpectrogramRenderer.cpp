/*
 * Draws spectrogram tiles into an image by working out, once per picture, which frequency bins
 * each pixel row needs and which tile and frames each column needs. renderSpectrogram() checks the
 * input, builds one row map per FFT size and one column map, then fills the image column by
 * column. Each column is first blended in time into a buffer of levels, from which the rows are
 * blended in frequency. The same loop writes colours or table indices, depending on the image
 * format. The image must be allocated beforehand, for instance by ensureCanvas() or
 * indexedSpectrogramCanvas().
 */
#include "SpectrogramRenderer.h"

#include "views/render/SpectrogramPalette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace kolibra {

namespace {

// Level that stands for silence wherever there is no data to draw.
constexpr float kFloorDecibels = -120.0F;

// Bin pair and weight of one pixel row, for one FFT size.
struct RowBins {
    int bin;
    int nextBin;
    float weight;
};

// Frame pair and weight of one pixel column inside its tile; tile < 0 when the column has none.
struct ColumnFrames {
    // Index into the input's tiles, not a sample position.
    int tile = -1;
    int frame = 0;
    int nextFrame = 0;
    float weight = 0;
};

// Rows from top to bottom, with the range of bins they read, so that bins outside the visible band
// need no work.
struct RowMap {
    std::vector<RowBins> rows;
    int lowestBin = 0;
    int highestBin = 0;
};

// Row 0 lies exactly at frequencyMax, and the last row one step above frequencyMin. With an FFT
// size of 1024 at 48000 Hz there are 512 bins up to 24000 Hz, so 1000 Hz falls at 21.33: bins 21
// and 22, weight 0.33. A block drawn with this map must hold at least fftSize / 2 bins.
RowMap makeRowMap(int fftSize, int height, const SpectrogramRenderInput& input) {
    RowMap map;
    const int bins = fftSize / 2;
    const double nyquist = input.sampleRate / 2;
    const double span = input.frequencyMax - input.frequencyMin;
    map.rows.reserve(std::size_t(height));
    // Starts at the top bin so that the first row can only lower it.
    map.lowestBin = bins - 1;
    for (int y = 0; y < height; ++y) {
        const double f = input.frequencyMax - double(y) / height * span;
        const double e = std::clamp(f / nyquist * bins, 0.0, double(bins - 1));
        const int bin = static_cast<int>(e);
        // At the top bin both ends of the pair are the same, which avoids reading past the block.
        const int next = std::min(bins - 1, bin + 1);
        map.rows.push_back({bin, next, static_cast<float>(e - bin)});
        map.lowestBin = std::min(map.lowestBin, bin);
        map.highestBin = std::max(map.highestBin, next);
    }
    return map;
}

std::vector<ColumnFrames> makeColumnMap(int width, const SpectrogramRenderInput& input) {
    std::vector<ColumnFrames> columns(static_cast<std::size_t>(width));
    const auto& tiles = input.tiles;
    std::size_t pointer = 0;
    for (int x = 0; x < width; ++x) {
        const double s = (input.viewStart + double(x) / width * input.viewDuration) * input.sampleRate;
        // Sample positions grow with x, so the search only moves forward and one pass over the
        // tiles serves all columns. This relies on the tiles being sorted. It stops at the last
        // tile, and the range check below handles columns beyond it.
        while (pointer + 1 < tiles.size() && s >= double(tiles[pointer].endSample)) {
            ++pointer;
        }
        if (tiles.empty()) {
            continue;
        }
        const SpectrogramTileView& tile = tiles[pointer];
        if (!(double(tile.startSample) <= s && s < double(tile.endSample)) || tile.spectrogram == nullptr) {
            continue;
        }
        const SpectrogramFrames& block = *tile.spectrogram;
        const int frames = block.frameCount();
        ColumnFrames& column = columns[std::size_t(x)];
        // Set before the frame check, so a tile with no frames still counts as covering its
        // columns: they are drawn as silence even with UncoveredColumns::Keep.
        column.tile = static_cast<int>(pointer);
        if (frames == 0) {
            continue;
        }
        // A frame stands for the middle of its FFT window, hence the half window subtracted. For a
        // block starting at 0 with FFT size 1024 and hop 256, sample 1152 gives 2.5: frames 2 and
        // 3, equally weighted. Positions before the first centre or after the last use the end
        // frame alone.
        const double e = std::clamp((s - double(block.startSample) - block.fftSize / 2.0) / block.hopSize,
                                    0.0, double(frames - 1));
        column.frame = static_cast<int>(e);
        column.nextFrame = std::min(frames - 1, column.frame + 1);
        column.weight = static_cast<float>(e - column.frame);
    }
    return columns;
}

} // namespace

QRgb graphBackground(bool darkTheme) {
    return darkTheme ? qRgb(0x11, 0x18, 0x24) : qRgb(0xff, 0xff, 0xff);
}

bool canRenderSpectrogram(const SpectrogramRenderInput& input) {
    return input.sampleRate > 0 && input.viewDuration > 0 && input.frequencyMax > input.frequencyMin;
}

void ensureCanvas(QImage& image, QSize size) {
    // A new buffer has undefined contents, whereas a kept one still shows the previous picture. An
    // indexed image of the right size is replaced as well.
    if (image.size() != size || image.format() != QImage::Format_RGB32) {
        image = QImage(size, QImage::Format_RGB32);
    }
}

QImage indexedSpectrogramCanvas(QSize size, QStringView paletteKey, double contrast) {
    QImage image(size, QImage::Format_Indexed8);
    const auto table = spectrogramColorTable(paletteKey, contrast);
    image.setColorTable(QList<QRgb>(table->begin(), table->end()));
    return image;
}

bool renderSpectrogram(QImage& image, const SpectrogramRenderInput& input, UncoveredColumns uncovered) {
    if (!canRenderSpectrogram(input) || image.isNull()) {
        return false;
    }
    const int width = image.width();
    const int height = image.height();
    const auto table = spectrogramColorTable(input.palette, input.contrast);
    const SpectrogramLevelMap levels(input.threshold);

    // Tiles may differ in FFT size, and the bins of a row depend on it. Blocks without bins get no
    // map; the drawing loop treats them as silence before it looks one up.
    std::map<int, RowMap> rowMaps;
    for (const SpectrogramTileView& tile : input.tiles) {
        if (tile.spectrogram != nullptr && tile.spectrogram->binCount() > 0 &&
            !rowMaps.contains(tile.spectrogram->fftSize)) {
            rowMaps.emplace(tile.spectrogram->fftSize, makeRowMap(tile.spectrogram->fftSize, height, input));
        }
    }
    const std::vector<ColumnFrames> columns = makeColumnMap(width, input);

    // Reused from column to column to avoid an allocation for each.
    std::vector<float> levelOfBin;
    // One loop for both kinds of image: `pixelOf` turns a colour-table index into what is stored.
    const auto draw = [&](auto* pixels, std::size_t stride, auto pixelOf) {
        // Not necessarily index 0: with a threshold of -150, -120 dB maps to index 51.
        const auto silence = pixelOf(levels.index(kFloorDecibels));
        for (int x = 0; x < width; ++x) {
            const ColumnFrames& column = columns[std::size_t(x)];
            auto* out = pixels + x;
            const SpectrogramFrames* block =
                column.tile >= 0 ? input.tiles[std::size_t(column.tile)].spectrogram : nullptr;
            if (block == nullptr && uncovered == UncoveredColumns::Keep) {
                continue;
            }
            if (block == nullptr || block->frameCount() == 0 || block->binCount() == 0) {
                for (int y = 0; y < height; ++y) {
                    out[std::size_t(y) * stride] = silence;
                }
                continue;
            }
            const RowMap& map = rowMaps.at(block->fftSize);
            const float* first = block->frame(column.frame).data();
            const float* second = block->frame(column.nextFrame).data();
            const float t = column.weight;
            // The level map is affine below its clamp, so it is applied to the column's bins before the
            // frequency interpolation: per pixel there remain two loads, one multiply-add and one lookup.
            levelOfBin.resize(std::size_t(block->binCount()));
            float* level = levelOfBin.data();
            // Blends the two frames for just the bins that some row reads; the other entries of
            // the buffer may be stale.
            for (int b = map.lowestBin; b <= map.highestBin; ++b) {
                const float value = first[b] + (second[b] - first[b]) * t;
                level[b] = levels.position(value);
            }
            for (int y = 0; y < height; ++y) {
                const RowBins& row = map.rows[std::size_t(y)];
                const float a = level[row.bin];
                const float v = a + (level[row.nextBin] - a) * row.weight;
                // Clamping comes after both blends, so a bin below the threshold still pulls its
                // neighbour down by its true amount.
                out[std::size_t(y) * stride] = pixelOf(SpectrogramLevelMap::indexOfPosition(v));
            }
        }
    };
    if (image.format() == QImage::Format_Indexed8) {
        // The stride comes from bytesPerLine() because image lines are padded to four bytes and
        // can be longer than the width.
        draw(image.bits(), std::size_t(image.bytesPerLine()), [](int index) { return uchar(index); });
    } else {
        draw(reinterpret_cast<QRgb*>(image.bits()), std::size_t(image.bytesPerLine()) / sizeof(QRgb),
             [&table](int index) { return (*table)[std::size_t(index)]; });
    }
    return true;
}

} // namespace kolibra
