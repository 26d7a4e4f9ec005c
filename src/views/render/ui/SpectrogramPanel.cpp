/*
 * Hands a spectrogram picture to the base panel as a render function, or clears it.
 */
#include "SpectrogramPanel.h"

#include "views/render/CanvasSize.h"

namespace kolibra {

SpectrogramPanel::SpectrogramPanel(QWidget* parent) : GraphPanel(kSpectrogramPixelCap, parent) {}

void SpectrogramPanel::setPicture(std::shared_ptr<const SpectrogramPicture> picture) {
    if (!picture) {
        clearPicture();
        return;
    }
    // Taken before the pointer is moved away; the panel then holds the owner, keeping it valid.
    const SpectrogramPicture* drawn = picture.get();
    setRenderFunction([drawn](QImage& canvas) { return renderSpectrogram(canvas, drawn->input); },
                      std::move(picture));
}

void SpectrogramPanel::clearPicture() {
    setRenderFunction({}, nullptr);
}

} // namespace kolibra
