/*
 * Gives the base panel a render function with its own copy of the input, plus the owner of the
 * tiles.
 */
#include "SpectrogramPanel.h"

#include "views/CanvasSize.h"

namespace kolibra {

SpectrogramPanel::SpectrogramPanel(QWidget* parent) : GraphPanel(kSpectrogramPixelCap, parent) {}

void SpectrogramPanel::setPicture(const SpectrogramRenderInput& input, std::shared_ptr<const void> owner) {
    // Without an owner, input could point to tiles that nobody holds.
    if (!owner) {
        clearPicture();
        return;
    }
    setRenderFunction([input](QImage& canvas) { return renderSpectrogram(canvas, input); }, std::move(owner));
}

void SpectrogramPanel::clearPicture() {
    setRenderFunction({}, nullptr);
}

} // namespace kolibra
