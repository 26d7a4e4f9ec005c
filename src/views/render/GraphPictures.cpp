/*
 * Bundles a lane's data with the render input that refers to it, so that a picture can be kept and
 * drawn later without its source. Each function first moves the data into a heap-allocated
 * picture, then points the input at the picture's own members. The result is shared as const, so
 * the data and the references to it stay in step.
 */
#include "GraphPictures.h"

namespace kolibra {

std::shared_ptr<const SpectrogramPicture> makeSpectrogramPicture(LaneSpectrogram lane, double frequencyMin,
                                                                 double frequencyMax, double sampleRate,
                                                                 const AppliedSettings& settings) {
    auto picture = std::make_shared<SpectrogramPicture>();
    picture->lane = std::move(lane);
    for (const SpectrogramTile& tile : picture->lane.tiles) {
        // The view holds a raw pointer; the tile kept in picture->lane is what keeps its
        // spectrogram alive.
        picture->tiles.push_back({tile.startSample, tile.endSample, tile.spectrogram.get()});
    }
    SpectrogramRenderInput& input = picture->input;
    // Set only after the loop, since a push_back can relocate the elements the input refers to.
    input.tiles = picture->tiles;
    input.viewStart = picture->lane.viewStart;
    input.viewDuration = picture->lane.viewDuration;
    input.frequencyMin = frequencyMin;
    input.frequencyMax = frequencyMax;
    input.sampleRate = sampleRate;
    input.palette = settings.spectrogramPalette;
    input.contrast = settings.spectrogramContrast;
    input.threshold = settings.spectral.threshold;
    return picture;
}

std::shared_ptr<const OscillogramPicture> makeOscillogramPicture(OscillogramSource source,
                                                                 const AppliedSettings& settings,
                                                                 bool darkTheme, double visualScale) {
    auto picture = std::make_shared<OscillogramPicture>();
    picture->samples = std::move(source.samples);
    OscillogramInput& input = picture->input;
    // Taken after the move, so the span refers to the picture's array and not to the emptied
    // source.
    input.samples = picture->samples.span();
    input.windowStartSample = source.windowStartSample;
    input.sampleRate = source.sampleRate;
    input.viewStart = source.viewStart;
    input.viewDuration = source.viewDuration;
    // Any value other than exactly "auto" selects the fixed scale of 1.
    input.automaticScale = settings.oscillogramAmplitudeScale == u"auto";
    input.connectSamples = settings.oscillogramLines;
    input.showZeroLine = settings.oscillogramShowZeroLine;
    input.darkTheme = darkTheme;
    input.lanePosition = source.lanePosition;
    input.visualScale = visualScale;
    return picture;
}

} // namespace kolibra
