#pragma once

#include "views/render/GraphPictures.h"
#include "views/render/ui/GraphPanel.h"

namespace kolibra {

/** A lane's spectrogram panel: its canvas is capped at 1,000,000 device pixels. */
class SpectrogramPanel : public GraphPanel {
    Q_OBJECT

public:
    explicit SpectrogramPanel(QWidget* parent = nullptr);

    /** The picture to draw; null clears the canvas to the background. */
    void setPicture(std::shared_ptr<const SpectrogramPicture> picture);

    /** Clears the canvas to the background (hidden spectrogram, no lane record, failed run). */
    void clearPicture();
};

} // namespace kolibra
