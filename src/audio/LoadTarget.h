#pragma once

#include "audio/SampleArray.h"
#include "audio/Timeline.h"
#include "host/WavMetadata.h"
#include "metadata/RecordingMetadata.h"

#include <QString>

namespace kolibra {

/** The settings an opening reads when it starts. */
struct OpenSettings {
    /** The default duration of the graphs shown (ms; 0 or less for the whole sequence). */
    double defaultDurationMs = 0.0;
    bool autoDetectTimeExpansion = true;
    double timeExpansionFactor = 10.0;
};

/** A sequence as an opening installs it, before or together with its samples. */
struct SequenceStart {
    QString name;
    QString path;
    TimelinePtr timeline;
    WavMetadata metadata;
    /** The recorder's metadata chunks; null when the file has none. */
    RecordingMetadataPtr recording;
    double sampleRate = 0.0;
    double duration = 0.0;
    /** For the applied and draft settings (the sound format rate is the declared rate). */
    double timeExpansionFactor = 1.0;
    /** For the view's "reset-sequence". */
    double viewDuration = 0.0;
    /** The audio window from sample 0: empty while the samples are still to come. */
    SampleChannels channels;
};

/**
 * What an opening changes outside itself: the audio document, playback, the view state, the settings
 * and the status notice. The main window implements it; tests record the calls.
 */
class LoadTarget {
public:
    virtual ~LoadTarget() = default;

    virtual OpenSettings openSettings() const = 0;
    /** The id of the document's current timeline, empty without one. */
    virtual QString currentTimelineId() const = 0;

    virtual void pausePlayback() = 0;
    /** Hands a fully decoded sequence to in-memory playback; no channels hands nothing. */
    virtual void installAudioPlayback(const SampleChannels& channels, double sampleRate) = 0;

    /**
     * Replaces the sequence: active file, timeline, audio window, metadata, rate, duration, the
     * interpretation settings; clears the dirty flag, the history, the playback marker, the selection,
     * the marker and the measurement; resets the view ("reset-sequence").
     */
    virtual void installSequence(const SequenceStart& sequence) = 0;
    /** Replaces the audio window ("set-channels"). */
    virtual void setAudioWindow(const SampleChannels& channels, qint64 startSample) = 0;
    /** The whole file is decoded: audio window from 0, and the metadata, rate and duration again. */
    virtual void completeSequence(const SampleChannels& channels, const WavMetadata& metadata) = 0;

    /** Shows a localised message in the status notice by its key; an empty key clears it. */
    virtual void showError(const QString& key) = 0;
    /** Shows the message of `key` with the unlocalised reason of the failure as a detail line. A
     * target with nowhere to show the detail shows the message alone. */
    virtual void showErrorWithDetail(const QString& key, const QString& detail) {
        Q_UNUSED(detail);
        showError(key);
    }
};

} // namespace kolibra
