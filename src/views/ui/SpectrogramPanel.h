#pragma once

#include "views/SpectrogramRenderer.h"
#include "views/ui/GraphPanel.h"

namespace kolibra {

/** A lane's spectrogram panel: its canvas is capped at 1,000,000 device pixels. */
class SpectrogramPanel : public GraphPanel {
    Q_OBJECT

public:
    explicit SpectrogramPanel(QWidget* parent = nullptr);

    /**
     * The picture to draw; owner keeps alive the tiles that input points to (the lane record).
     * A null owner clears the canvas to the background.
     */
    void setPicture(const SpectrogramRenderInput& input, std::shared_ptr<const void> owner);

    /** Clears the canvas to the background (hidden spectrogram, no lane record, failed run). */
    void clearPicture();
};

} // namespace kolibra
