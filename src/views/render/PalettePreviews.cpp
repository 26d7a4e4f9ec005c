/*
 * Converts each built-in spectrogram palette into the preview form of the shell, pairing its
 * colours with the shared stop positions.
 */
#include "views/render/PalettePreviews.h"

#include "views/render/SpectrogramPalette.h"

#include <QColor>

namespace kolibra {

std::vector<PalettePreview> palettePreviews() {
    std::vector<PalettePreview> previews;
    for (const SpectrogramPalette& palette : spectrogramPaletteList()) {
        PalettePreview preview{palette.key.toString(), palette.label.toString(), {}};
        // Colours and positions are parallel arrays, so one index serves both.
        for (std::size_t i = 0; i < palette.stops.size(); ++i) {
            const auto& [red, green, blue] = palette.stops[i];
            preview.stops.append({SpectrogramPalette::stopPositions[i], QColor(red, green, blue)});
        }
        previews.push_back(std::move(preview));
    }
    return previews;
}

} // namespace kolibra
