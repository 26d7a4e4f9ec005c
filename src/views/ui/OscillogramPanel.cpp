/*
 * Wraps a waveform in a render function that holds its own copy of the input; clearing installs an
 * empty function without an owner.
 */
#include "OscillogramPanel.h"

namespace kolibra {

OscillogramPanel::OscillogramPanel(QWidget* parent) : GraphPanel(0, parent) {}

void OscillogramPanel::setWaveform(const OscillogramInput& input, std::shared_ptr<const void> owner) {
    setRenderFunction([input](QImage& canvas) { return renderOscillogram(canvas, input); }, std::move(owner));
}

void OscillogramPanel::clearWaveform() {
    setRenderFunction({}, nullptr);
}

} // namespace kolibra
