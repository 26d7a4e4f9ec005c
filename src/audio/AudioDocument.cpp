/*
 * Holds the state of the open sequence and changes it in one place. Each setter wraps its argument
 * in an action and hands it to dispatch(), which lets the pure function reduceDocument() build the
 * next state, renews the audio range reader if the timeline is a different one, and then emits
 * changed() with the action's type. A setter touches its own fields and derives nothing from them,
 * so a caller that swaps the audio must also set the duration, sample rate, metadata and dirty
 * flag itself.
 */
#include "audio/AudioDocument.h"

#include "audio/Overloaded.h"
#include "audio/WavConsistencyWarning.h"

namespace kolibra {

QString actionType(const DocumentAction& action) {
    return std::visit([](const auto& a) { return QString::fromLatin1(a.type); }, action);
}

// Works on a copy and leaves `state` untouched, so the result depends on the arguments alone. The
// visitor has no catch-all: a new action type in the variant does not compile until it gets its
// own case here.
AudioDocumentState reduceDocument(const AudioDocumentState& state, const DocumentAction& action) {
    using namespace document_action;
    AudioDocumentState next = state;
    std::visit(Overloaded{
                   [&](const SetActiveFile& a) { next.activeFile = a.activeFile; },
                   [&](const SetChannels& a) {
                       next.channels = a.channels;
                       next.audioWindowStartSample = a.audioWindowStartSample;
                       ++next.audioVersion;
                   },
                   [&](const SetClipboard& a) { next.audioClipboard = a.audioClipboard; },
                   [&](const SetDirty& a) { next.isDirty = a.isDirty; },
                   [&](const SetDuration& a) { next.duration = a.duration; },
                   [&](const SetHistory& a) { next.undoHistory = a.undoHistory; },
                   [&](const SetMetadata& a) { next.wavMetadata = a.wavMetadata; },
                   [&](const SetRecording& a) { next.recording = a.recording; },
                   [&](const SetSampleRate& a) { next.sampleRate = a.sampleRate; },
                   [&](const SetTimeline& a) {
                       next.timeline = a.timeline;
                       ++next.audioVersion;
                   },
                   [&](const Clear&) {
                       next = AudioDocumentState{};
                       // `next` has just been reset, so the values that survive are taken from the
                       // old `state`.
                       next.sampleRate = state.sampleRate;
                       next.audioClipboard = state.audioClipboard;
                   },
               },
               action);
    return next;
}

// Members are initialised in the order the header declares them: m_readFileRange comes before
// m_readAudioRange, which is built from it. Swapping the declarations would pass on a reader that
// is not yet constructed.
AudioDocument::AudioDocument(FileRangeReader readFileRange, QObject* parent)
    : QObject(parent), m_readFileRange(std::move(readFileRange)),
      m_readAudioRange(makeAudioRangeReader(nullptr, m_readFileRange)) {}

void AudioDocument::dispatch(const DocumentAction& action) {
    const TimelinePtr before = m_state.timeline;
    m_state = reduceDocument(m_state, action);
    // Compares pointers, not contents. `before` keeps the old timeline alive, so a new one cannot
    // get its address and pass for it. The reader is replaced before the signal, so observers
    // already find the matching one.
    if (m_state.timeline != before) {
        m_readAudioRange = makeAudioRangeReader(m_state.timeline, m_readFileRange);
    }
    emit changed(actionType(action));
}

void AudioDocument::setActiveFile(FileEntryPtr file) {
    dispatch(document_action::SetActiveFile{std::move(file)});
}

void AudioDocument::setChannels(SampleChannels channels, qint64 audioWindowStartSample) {
    dispatch(document_action::SetChannels{std::move(channels), audioWindowStartSample});
}

void AudioDocument::setAudioClipboard(std::optional<SampleChannels> channels) {
    dispatch(document_action::SetClipboard{std::move(channels)});
}

void AudioDocument::setIsDirty(bool flag) {
    dispatch(document_action::SetDirty{flag});
}

void AudioDocument::setDuration(double seconds) {
    dispatch(document_action::SetDuration{seconds});
}

void AudioDocument::setUndoHistory(std::vector<AudioSnapshot> list) {
    dispatch(document_action::SetHistory{std::move(list)});
}

void AudioDocument::setWavMetadata(std::optional<WavMetadata> metadata) {
    dispatch(document_action::SetMetadata{std::move(metadata)});
}

void AudioDocument::setRecording(RecordingMetadataPtr recording) {
    dispatch(document_action::SetRecording{std::move(recording)});
}

void AudioDocument::setSampleRate(double hz) {
    dispatch(document_action::SetSampleRate{hz});
}

void AudioDocument::setTimeline(TimelinePtr timeline) {
    dispatch(document_action::SetTimeline{std::move(timeline)});
}

void AudioDocument::clearDocument() {
    dispatch(document_action::Clear{});
}

std::optional<QString> AudioDocument::wavConsistencyWarning(Language language) const {
    // The qualified name is needed because the method hides the free function of the same name.
    // The length passed is that of the loaded window's first channel, not of the timeline.
    return kolibra::wavConsistencyWarning(
        m_state.wavMetadata, m_state.channels.empty() ? 0 : m_state.channels.front().size(), language);
}

} // namespace kolibra
