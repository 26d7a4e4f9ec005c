#pragma once

#include "audio/EditSelection.h"
#include "audio/SampleArray.h"

#include <QString>

namespace kolibra {

/**
 * What edits read and change outside the audio document: the view's selection, the spectrogram tile
 * cache, playback, the menus and the status notice. The controller that owns the open sequence
 * implements it; tests record the calls.
 */
class EditTarget {
public:
    virtual ~EditTarget() = default;

    /** The view's selection, selection marker and selection channel. */
    virtual EditMarks editMarks() const = 0;
    /** Makes `selection` the view's selection and clears the selection marker. */
    virtual void selectRange(const EditSelection& selection) = 0;
    /** Clears the selection and the selection marker. */
    virtual void clearSelection() = 0;
    /** The view action "fit-duration", after the whole audio was replaced. */
    virtual void fitDuration(double totalDuration, double sampleRate) = 0;

    /** Drops spectrogram tiles computed from audio that has changed. */
    virtual void clearTileCache() = 0;
    /** Stops playback: what played is no longer the sequence. Time back to 0, the marker hidden. */
    virtual void rewindPlayback() = 0;
    /** Hands a fully decoded sequence to in-memory playback; no channels hands nothing. */
    virtual void installAudioPlayback(const SampleChannels& channels, double sampleRate) = 0;

    virtual void closeMenus() = 0;
    /** Shows a localised message in the status notice by its key. */
    virtual void showError(const QString& key) = 0;
};

} // namespace kolibra
