/*
 * Holds the built-in palettes and turns levels into colours by two routes. The spectrogram route
 * maps decibels to an index with SpectrogramLevelMap and reads the colour from a cached 256-entry
 * table; the amplitude scale computes a level and interpolates its colour directly. Both end in
 * SpectrogramPalette::colorAt and add contrast after the threshold mapping, so they agree up to
 * the table's rounding. The table cache is the only mutable shared state and is guarded by a
 * mutex.
 */
#include "SpectrogramPalette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace kolibra {

namespace {

using namespace Qt::StringLiterals;

// The order is what callers list, and the first entry is also the fallback for unknown keys. Each
// palette's colours follow stopPositions, one per position.
constexpr std::array<SpectrogramPalette, 9> kPalettes{{
    {u"prism",
     u"Prism",
     {{{255, 255, 255},
       {255, 255, 255},
       {255, 0, 0},
       {255, 220, 0},
       {0, 255, 0},
       {0, 255, 235},
       {0, 55, 255},
       {0, 6, 43}}}},
    {u"ember",
     u"Ember",
     {{{255, 255, 255},
       {255, 255, 255},
       {0, 55, 255},
       {0, 255, 235},
       {0, 255, 0},
       {255, 220, 0},
       {255, 80, 0},
       {180, 0, 0}}}},
    {u"aurora",
     u"Aurora",
     {{{255, 255, 255},
       {255, 255, 255},
       {180, 0, 120},
       {80, 0, 200},
       {0, 140, 255},
       {0, 230, 180},
       {120, 255, 80},
       {200, 255, 100}}}},
    {u"dusk",
     u"Dusk",
     {{{255, 255, 255},
       {255, 255, 255},
       {255, 80, 200},
       {255, 180, 0},
       {0, 200, 100},
       {0, 180, 255},
       {0, 40, 200},
       {20, 0, 80}}}},
    {u"prismDark",
     u"Prism Dark",
     {{{0, 0, 25},
       {0, 55, 255},
       {0, 255, 235},
       {0, 255, 0},
       {255, 220, 0},
       {255, 0, 0},
       {255, 255, 255},
       {255, 255, 255}}}},
    {u"solar",
     u"Solar",
     {{{0, 0, 0},
       {10, 0, 30},
       {80, 0, 120},
       {200, 0, 60},
       {255, 80, 0},
       {255, 200, 0},
       {255, 255, 255},
       {255, 255, 255}}}},
    {u"glacier",
     u"Glacier",
     {{{0, 0, 0},
       {10, 0, 60},
       {40, 0, 160},
       {0, 60, 210},
       {0, 160, 255},
       {0, 230, 200},
       {255, 255, 255},
       {255, 255, 255}}}},
    {u"acid",
     u"Acid",
     {{{0, 0, 0},
       {0, 15, 0},
       {0, 60, 0},
       {0, 140, 0},
       {60, 220, 0},
       {180, 255, 0},
       {255, 255, 255},
       {255, 255, 255}}}},
    {u"colorblindVivid",
     u"Colorblind",
     {{{255, 255, 255},
       {255, 255, 255},
       {255, 200, 50},
       {255, 130, 0},
       {100, 180, 255},
       {30, 80, 200},
       {10, 20, 90},
       {0, 0, 10}}}},
}};

// Halves round up: 127.5 becomes 128.
int roundComponent(double value) {
    return std::clamp(static_cast<int>(std::floor(value + 0.5)), 0, 255);
}

// NaN gives 0, because the inner comparison with it fails and keeps 0.
double clampUnit(double value) {
    return std::min(1.0, std::max(0.0, value));
}

} // namespace

QRgb PaletteColor::toRgb() const {
    return qRgb(roundComponent(red), roundComponent(green), roundComponent(blue));
}

PaletteColor SpectrogramPalette::colorAt(double v) const {
    // Finds the first stop at or above v, which is the upper end of the interval to interpolate
    // in.
    const auto found = std::find_if(stopPositions.begin(), stopPositions.end(),
                                    [v](double position) { return position >= v; });
    const auto asColor = [](const std::array<std::uint8_t, 3>& stop) {
        return PaletteColor{double(stop[0]), double(stop[1]), double(stop[2])};
    };
    // A level at or below 0 matches the first stop, while one above 1 or NaN matches none; both
    // get the first colour. Levels must therefore be clamped to 1 beforehand for strong values to
    // reach the last colour.
    if (found == stopPositions.begin() || found == stopPositions.end()) {
        return asColor(stops.front());
    }
    const auto index = static_cast<std::size_t>(found - stopPositions.begin());
    const double from = stopPositions[index - 1];
    // For v = 0.6 the surrounding stops are 0.52551 and 0.66582, so the weight is about 0.53. In
    // "prism" the blue component then goes from 0 towards 235 and lands near 124.8.
    const double weight = (v - from) / (stopPositions[index] - from);
    const auto& a = stops[index - 1];
    const auto& b = stops[index];
    const auto mix = [weight](double x, double y) { return x + (y - x) * weight; };
    return {mix(a[0], b[0]), mix(a[1], b[1]), mix(a[2], b[2])};
}

std::span<const SpectrogramPalette> spectrogramPaletteList() {
    return kPalettes;
}

// The reference points into the static array and stays valid for the whole program.
const SpectrogramPalette& spectrogramPalette(QStringView key) {
    for (const auto& palette : kPalettes) {
        if (palette.key == key) {
            return palette;
        }
    }
    return kPalettes.front();
}

std::shared_ptr<const SpectrogramColorTable> spectrogramColorTable(QStringView paletteKey, double contrast) {
    // Tables are cheap but asked for on every redraw; keep each one once made.
    static std::mutex mutex;
    static std::map<std::pair<QString, double>, std::shared_ptr<const SpectrogramColorTable>> tables;

    // Resolved before the lookup, so all unknown keys share the table of the fallback palette.
    const SpectrogramPalette& palette = spectrogramPalette(paletteKey);
    // NaN has no consistent order and would break the map's key comparison.
    if (!std::isfinite(contrast)) {
        contrast = 0;
    }
    // Held while a table is built too, so simultaneous requests for the same key build it once and
    // share it.
    const std::lock_guard lock(mutex);
    auto& slot = tables[{palette.key.toString(), contrast}];
    if (!slot) {
        auto table = std::make_shared<SpectrogramColorTable>();
        // Contrast shifts the level before the colour is looked up: entry 51 with contrast 10
        // takes the colour of 0.2 + 0.1 = 0.3.
        for (std::size_t p = 0; p < table->size(); ++p) {
            (*table)[p] = palette.colorAt(clampUnit(double(p) / 255.0 + contrast / 100.0)).toRgb();
        }
        slot = std::move(table);
    }
    return slot;
}

// m_scale reads m_threshold, so m_threshold must stay declared first in the class. A NaN threshold
// also fails the comparison and becomes -1. A threshold of -120 gives a scale of 2.125, which puts
// -60 dB at position 127.5.
SpectrogramLevelMap::SpectrogramLevelMap(double threshold)
    : m_threshold(static_cast<float>(threshold < 0 ? threshold : -1.0)), m_scale(255.0F / -m_threshold) {}

double amplitudeScaleLevel(double decibels, double threshold, double contrast) {
    const double t = std::clamp(threshold, -120.0, -1.0);
    // Clamped before contrast is added, so everything below the threshold gets the same level.
    // With threshold -60 and contrast 20, -30 dB gives 0.5 and then 0.7, while -90 dB gives 0 and
    // then 0.2.
    const double ratio = clampUnit((decibels - t) / -t);
    return clampUnit(ratio + contrast / 100.0);
}

PaletteColor amplitudeScaleColor(const SpectrogramPalette& palette, double decibels, double threshold,
                                 double contrast) {
    return palette.colorAt(amplitudeScaleLevel(decibels, threshold, contrast));
}

} // namespace kolibra
