#pragma once

#include "views/render/GraphPictures.h"
#include "views/render/ui/GraphPanel.h"

namespace kolibra {

/** A lane's oscillogram panel: its canvas has no pixel cap. */
class OscillogramPanel : public GraphPanel {
    Q_OBJECT

public:
    explicit OscillogramPanel(QWidget* parent = nullptr);

    /** The waveform to draw; null leaves only the background. */
    void setPicture(std::shared_ptr<const OscillogramPicture> picture);

    /** Nothing to draw (no lane, no sample rate or no view duration). */
    void clearPicture();
};

} // namespace kolibra
