/*
 * Hands a waveform picture to the base panel as a render function, or clears it.
 */
#include "OscillogramPanel.h"

namespace kolibra {

OscillogramPanel::OscillogramPanel(QWidget* parent) : GraphPanel(0, parent) {}

void OscillogramPanel::setPicture(std::shared_ptr<const OscillogramPicture> picture) {
    if (!picture) {
        clearPicture();
        return;
    }
    // Taken before the move; the panel's owner pointer keeps it valid.
    const OscillogramPicture* drawn = picture.get();
    setRenderFunction([drawn](QImage& canvas) { return renderOscillogram(canvas, drawn->input); },
                      std::move(picture));
}

void OscillogramPanel::clearPicture() {
    setRenderFunction({}, nullptr);
}

} // namespace kolibra
