#pragma once

#include "views/OscillogramRenderer.h"
#include "views/ui/GraphPanel.h"

namespace kolibra {

/** A lane's oscillogram panel: its canvas has no pixel cap. */
class OscillogramPanel : public GraphPanel {
    Q_OBJECT

public:
    explicit OscillogramPanel(QWidget* parent = nullptr);

    /** The waveform to draw; owner keeps alive the samples that input points to. */
    void setWaveform(const OscillogramInput& input, std::shared_ptr<const void> owner);

    /** Nothing to draw (no lane, no sample rate or no view duration). */
    void clearWaveform();
};

} // namespace kolibra
