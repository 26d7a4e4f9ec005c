#pragma once

#include "shell/PalettePreview.h"

#include <vector>

namespace kolibra {

/** The nine spectrogram palettes as the settings dialog's palette choice shows them, in choice order. */
std::vector<PalettePreview> palettePreviews();

} // namespace kolibra
