#pragma once

#include "audio/SampleArray.h"
#include "shell/Settings.h"
#include "views/render/OscillogramRenderer.h"
#include "views/tiles/ProgressiveSpectrogram.h"
#include "views/render/SpectrogramRenderer.h"

#include <memory>
#include <vector>

namespace kolibra {

/** A lane's spectrogram ready to draw: it owns the tiles its render input points to. */
struct SpectrogramPicture {
    LaneSpectrogram lane;
    std::vector<SpectrogramTileView> tiles;
    SpectrogramRenderInput input;
};

/**
 * The picture of a lane record for the view band (file Hz) with the palette, contrast and threshold
 * of the settings. Tiles are placed with the record's own view, not the live one.
 */
std::shared_ptr<const SpectrogramPicture> makeSpectrogramPicture(LaneSpectrogram lane, double frequencyMin,
                                                                 double frequencyMax, double sampleRate,
                                                                 const AppliedSettings& settings);

/** A lane's oscillogram ready to draw: it owns the samples its render input points to. */
struct OscillogramPicture {
    SampleArray samples;
    OscillogramInput input;
};

/** Where the lane's waveform comes from and how it is shown. */
struct OscillogramSource {
    SampleArray samples; ///< the lane's audio window array
    qint64 windowStartSample = 0;
    double sampleRate = 0;
    double viewStart = 0;
    double viewDuration = 0;
    int lanePosition = 0;
};

/** The oscillogram of a lane with the amplitude scale, sample joining and zero line of the settings. */
std::shared_ptr<const OscillogramPicture> makeOscillogramPicture(OscillogramSource source,
                                                                 const AppliedSettings& settings,
                                                                 bool darkTheme, double visualScale = 1);

} // namespace kolibra
