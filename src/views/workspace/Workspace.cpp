/*
 * Ties the document, the view state, the loaders, the spectrogram runs and playback together,
 * mostly through the signal connections made in the constructor. A loaded sequence arrives through
 * installSequence, setAudioWindow and completeSequence, which write the document first, then
 * whatever settings and view state they touch, and emit changed() last. A change of the document
 * or the settings is handed to playback as a full set of inputs, and playback's own changes come
 * back to the view as playhead and heterodyne. updateSpectrogram and loadVisibleAudioWindow read
 * the same document and viewport, so both have to be up to date before they run.
 */
#include "views/workspace/Workspace.h"

#include "audio/Interpretation.h"
#include "audio/OpeningRules.h"
#include "host/HostRecords.h"
#include "shell/SettingsModel.h"
#include "views/power/PowerSpectrumLink.h"

#include <cmath>

namespace kolibra {

// Members are built in the order the header declares them, not in the order written here. The two
// loaders receive *this before the document and playback exist, so their constructors must not
// call back into it. The spectrogram needs the engine and playback needs the audio output, so each
// of these pairs has to keep its order. The range reader holds a pointer to `files`, which
// therefore has to outlive the workspace.
Workspace::Workspace(SettingsModel& settings, AudioFileAccess& files, QObject* parent,
                     std::unique_ptr<AudioOutput> output)
    : QObject(parent), m_settings(settings), m_view(this), m_loader(files, *this, this),
      m_windowLoader(*this, this), m_spectrogram(spectrogramComputer(m_engine), m_engine.workerCount(), this),
      m_document([files = &files](const QString& path, qint64 start,
                                  qint64 count) { return files->readFileRange(path, start, count); },
                 this),
      m_audioOutput(output ? std::move(output) : std::make_unique<SinkAudioOutput>()),
      m_playback(*m_audioOutput, this), m_editor(m_document, *this, this),
      m_files(m_document, m_view, settings, m_loader, m_playback, files, this) {
    // Qt's default coarse timer may shift its ticks to save wakeups, which would show as an uneven
    // playhead at frame intervals.
    m_playheadClock.setTimerType(Qt::PreciseTimer);
    m_playheadClock.setInterval(ViewState::frameIntervalMs);
    connect(&m_playheadClock, &QTimer::timeout, &m_playback, &PlaybackController::followPlayhead);
    connect(&m_playback, &PlaybackController::changed, this, &Workspace::showPlayback);
    // A document change and a settings change lead to the same full rebuild of the inputs, so a
    // setter need not know which of its values playback depends on.
    connect(&m_document, &AudioDocument::changed, this, &Workspace::updatePlayback);
    connect(&m_settings, &SettingsModel::changed, this, &Workspace::updatePlayback);
    connect(&m_view, &ViewState::selectionChanged, this, [this] {
        // Playback gets the time span without the selection's channel; a cleared selection goes
        // out as nullopt.
        const auto& selection = m_view.selection().temporalSelection;
        m_playback.setSelection(selection ? std::optional<PlaybackSpan>({selection->start, selection->end})
                                          : std::nullopt);
    });
    connect(&m_view, &ViewState::seekRequested, &m_playback, &PlaybackController::seek);
    connect(&m_view, &ViewState::heterodyneTuned, &m_playback, &PlaybackController::tuneHeterodyneAt);
    connect(&m_view, &ViewState::heterodyneWheeled, &m_playback,
            &PlaybackController::tuneHeterodyneWithWheel);
    // The next three signals cover what refreshBusy reads: the loader's state, the first tile, and
    // whether the spectrogram is shown.
    connect(&m_loader, &SequenceLoader::loadingChanged, this, &Workspace::refreshBusy);
    connect(&m_spectrogram, &ProgressiveSpectrogram::spectrogramsChanged, this, &Workspace::refreshBusy);
    connect(&m_view, &ViewState::interactionChanged, this, &Workspace::refreshBusy);
    // The factor depends on the applied settings, so it is worked out again before changed(), and
    // listeners that redraw find the new one in the view.
    connect(&m_settings, &SettingsModel::changed, this, [this] {
        m_view.setInterpretationFactor(interpretationFactor());
        emit changed();
    });
    connect(&m_editor, &AudioEditor::audioEdited, this, [this] {
        // An edit may change the length; the view keeps its place and span. A view of nothing (a blank
        // file receiving its first paste) opens onto the whole new sequence, or the paste would seem lost.
        const AudioDocumentState& doc = m_document.state();
        // Taken before setSequence, so that it describes the view as it was before the edit. A 3 s
        // paste into a blank file finds a duration of 0 and dispatches FitDuration with 3 s; a cut
        // in a view 2 s wide finds 2 and skips the fit.
        const bool viewedNothing = m_view.viewport().duration <= 0;
        m_view.setSequence(doc.duration, doc.sampleRate);
        if (viewedNothing && doc.duration > 0) {
            m_view.dispatch(viewport_action::FitDuration{doc.duration, doc.sampleRate});
        }
        emit changed();
    });
    // Of the document's change types this one alone is forwarded here. The install methods and the
    // edit handler above emit changed() themselves once their work is complete.
    connect(&m_document, &AudioDocument::changed, this, [this](const QString& type) {
        if (type == u"set-clipboard") {
            emit changed(); // Paste becomes available
        }
    });
    connect(&m_settings, &SettingsModel::frequencyBandApplied, this, [this](FrequencyBand band) {
        m_view.dispatch(viewport_action::SetFrequencies{band.min, band.max});
    });
    connect(&m_document, &AudioDocument::changed, &m_files, &SequenceFiles::documentChanged);
    connect(&m_files, &SequenceFiles::changed, this, &Workspace::changed);
    connect(&m_files, &SequenceFiles::fileListChanged, this, &Workspace::changed);
    connect(&m_files, &SequenceFiles::errorShown, this, &Workspace::errorShown);
    connect(&m_files.repair(), &RepairOffer::noticeShown, this, &Workspace::errorShown);
    // The connection above reports bands applied later, so the starting band has to be dispatched
    // by hand.
    const FrequencyBand band = m_settings.initialFrequencyBounds();
    m_view.dispatch(viewport_action::SetFrequencies{band.min, band.max});
}

// Defined here because the header only forward-declares PowerSpectrumLink, and destroying its
// unique_ptr needs the complete type.
Workspace::~Workspace() = default;

// Opening.

void Workspace::openFile(const QString& path) {
    // The unsaved-changes guard is not consulted here; openFileFromExplorer wraps this call in
    // requestUnsavedAction for that reason.
    if (!path.isEmpty()) {
        m_loader.openFile(path);
    }
}

void Workspace::chooseFile() {
    m_loader.chooseFile();
}

bool Workspace::openDroppedPaths(const QStringList& paths) {
    if (!firstWavPath(paths)) {
        return m_loader.openDroppedPaths(paths); // says that nothing can be opened
    }
    // A drop without a WAV file replaces nothing and so skips the guard. With one, true means that
    // a WAV path was found, not that it is open: the guard may still be waiting for an answer,
    // which is why the action carries its own copy of the paths.
    m_files.guard().requestUnsavedAction([this, paths] { m_loader.openDroppedPaths(paths); });
    return true;
}

bool Workspace::hasSequence() const {
    return m_document.state().activeFile || m_document.state().timeline;
}

QString Workspace::activePath() const {
    const FileEntryPtr& file = m_document.state().activeFile;
    return file ? file->path : QString();
}

DocumentFacts Workspace::documentFacts() const {
    const AudioDocumentState& doc = m_document.state();
    const Viewport& v = m_view.viewport();
    DocumentFacts facts{
        doc.sampleRate, std::nullopt, std::nullopt, doc.channelCount(), {v.frequencyMin, v.frequencyMax}};
    // Two channel counts go out: that of the samples held by the document, and that recorded in
    // the WAV metadata, which stays empty for a sequence without metadata.
    if (doc.wavMetadata) {
        facts.bitsPerSample = doc.wavMetadata->bitsPerSample;
        facts.fileChannels = doc.wavMetadata->channels;
    }
    return facts;
}

double Workspace::interpretationFactor() const {
    const AppliedSettings& s = m_settings.applied();
    const double factor = frequencyInterpretationFactor(s.soundFormatSampleRate,
                                                        m_document.state().sampleRate, s.timeExpansionFactor);
    // Zero, negative, infinite and NaN results become 1.0, so the setInterpretationFactor calls in
    // this class pass a finite, positive number.
    return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

// The sequence as the loader installs it.

OpenSettings Workspace::openSettings() const {
    const AppliedSettings& s = m_settings.applied();
    // The oscillogram's default span applies when the waveform is shown alone. With both graphs
    // on, or both off, the spectrogram's span is used.
    const bool oscillogramOnly = !m_view.interaction().showSpectrogram && m_view.interaction().showWaveform;
    return {oscillogramOnly ? s.oscillogramDefaultDurationMs : s.spectrogramDefaultDurationMs,
            s.autoDetectTimeExpansion, s.timeExpansionFactor};
}

// An empty id means that there is no timeline; updateSpectrogram and loadVisibleAudioWindow then
// use the active path as the key of the audio.
QString Workspace::currentTimelineId() const {
    const TimelinePtr& timeline = m_document.state().timeline;
    return timeline ? timeline->id : QString();
}

void Workspace::pausePlayback() {
    m_playback.pausePlayback();
}

void Workspace::installAudioPlayback(const SampleChannels& channels, double sampleRate) {
    m_playback.installAudioPlayback(channels, sampleRate);
}

void Workspace::updatePlayback() {
    const AudioDocumentState& doc = m_document.state();
    const AppliedSettings& s = m_settings.applied();
    PlaybackInputs inputs;
    inputs.activePath = activePath();
    inputs.sourceKey = currentTimelineId();
    // A range reader is handed over only with a timeline; otherwise playback gets a
    // default-constructed one beside the channels already loaded.
    inputs.readAudioRange = doc.timeline ? m_document.readAudioRange() : AudioRangeReader();
    inputs.channels = doc.channels;
    inputs.duration = doc.duration;
    inputs.sampleRate = doc.sampleRate;
    inputs.metadata = doc.wavMetadata;
    inputs.applyTimeExpansionToPlayback = s.applyTimeExpansionToPlayback;
    inputs.timeExpansionFactor = s.timeExpansionFactor;
    inputs.soundFormatSampleRate = s.soundFormatSampleRate;
    m_playback.update(inputs);
}

void Workspace::showPlayback() {
    m_view.setPlayhead(m_playback.currentTime(), m_playback.showPlaybackMarker());
    m_view.setHeterodyne(m_playback.heterodyneEnabled()
                             ? std::optional<double>(m_playback.heterodyneFrequency())
                             : std::nullopt);
    // QTimer::start on a running timer begins its interval again. This method runs on each
    // playback change, so without the isActive() test a quick series of changes could keep putting
    // off the next tick.
    if (m_playback.isPlaying() && !m_playheadClock.isActive()) {
        m_playheadClock.start();
    } else if (!m_playback.isPlaying()) {
        m_playheadClock.stop();
    }
}

void Workspace::installSequence(const SequenceStart& sequence) {
    // Cleared first, so that no field of the previous sequence survives among the new ones, such
    // as its clipboard-independent state or its timeline.
    m_document.clearDocument();
    m_document.setActiveFile(std::make_shared<const FileEntry>(
        FileEntry{sequence.name, sequence.path, FileEntry::Kind::File, {}}));
    m_document.setWavMetadata(sequence.metadata);
    m_document.setRecording(sequence.recording);
    m_document.setSampleRate(sequence.sampleRate);
    m_document.setTimeline(sequence.timeline);
    m_document.setDuration(sequence.duration);
    m_document.setChannels(sequence.channels, 0);
    // interpretationFactor() below reads the applied settings and the document's sample rate, so
    // this call and setSampleRate have to come before it; otherwise the view could get the factor
    // of the previous sequence.
    m_settings.setAudioInterpretation(sequence.sampleRate, sequence.timeExpansionFactor);
    m_view.setSequence(sequence.duration, sequence.sampleRate);
    m_view.setInterpretationFactor(interpretationFactor());
    m_view.clearMarks();
    // The old position belongs to the previous sequence and could lie beyond the end of a shorter
    // one.
    m_playback.setCurrentTime(0.0);
    m_playback.setShowPlaybackMarker(false);
    // Two durations are in play: setSequence got the length of the whole sequence, while this one
    // is the span the view opens with.
    m_view.dispatch(viewport_action::ResetSequence{sequence.viewDuration, sequence.sampleRate});
    emit changed();
}

void Workspace::setAudioWindow(const SampleChannels& channels, qint64 startSample) {
    // The channels may be a slice of the sequence, and startSample says where it begins. Duration,
    // sample rate, marks and viewport stay as they are.
    m_document.setChannels(channels, startSample);
    emit changed();
}

// Completes the sequence already open instead of replacing it: the active file, timeline, marks,
// playhead and visible span are not reset. The time expansion factor is the one applied now, so a
// change made since installSequence is kept.
void Workspace::completeSequence(const SampleChannels& channels, const WavMetadata& metadata) {
    m_document.setWavMetadata(metadata);
    m_document.setSampleRate(metadata.sampleRate);
    m_document.setDuration(metadata.duration);
    m_document.setChannels(channels, 0);
    m_settings.setAudioInterpretation(metadata.sampleRate, m_settings.applied().timeExpansionFactor);
    m_view.setSequence(metadata.duration, metadata.sampleRate);
    m_view.setInterpretationFactor(interpretationFactor());
    emit changed();
}

void Workspace::showError(const QString& key) {
    emit errorShown(key, {});
}

void Workspace::showErrorWithDetail(const QString& key, const QString& detail) {
    emit errorShown(key, detail);
}

// What edits read and change besides the document.

EditMarks Workspace::editMarks() const {
    const SelectionState& s = m_view.selection();
    EditMarks marks;
    if (s.temporalSelection) {
        marks.selection =
            EditSelection{s.temporalSelection->start, s.temporalSelection->end, s.temporalSelection->channel};
    }
    // The marker and the channel are handed over even when no range is selected.
    marks.marker = s.selectionMarker;
    marks.selectionChannel = s.selectionChannel;
    return marks;
}

void Workspace::selectRange(const EditSelection& selection) {
    TemporalSelection range;
    range.start = selection.start;
    range.end = selection.end;
    range.channel = selection.channel;
    m_view.dispatch(selection_action::SetRange{range});
    // A range set by an edit takes the marker's place, so the two do not remain side by side.
    m_view.dispatch(selection_action::SetMarker{std::nullopt});
}

void Workspace::clearSelection() {
    m_view.dispatch(selection_action::SetRange{std::nullopt});
    m_view.dispatch(selection_action::SetMarker{std::nullopt});
}

void Workspace::fitDuration(double totalDuration, double sampleRate) {
    // Always shows the whole of the new length, unlike the audioEdited handler, which fits only a
    // view that was empty.
    m_view.setSequence(totalDuration, sampleRate);
    m_view.dispatch(viewport_action::FitDuration{totalDuration, sampleRate});
}

void Workspace::clearTileCache() {
    m_spectrogram.clearTileCache();
}

// An edit or an undo stops playback: what played is no longer the sequence.
void Workspace::rewindPlayback() {
    m_playback.stopPlayback();
}

// The menu bar closes its menus itself when one of their entries runs.
void Workspace::closeMenus() {}

// Work that follows the view.

std::vector<PanelEntry> Workspace::panels() const {
    const AppliedSettings& s = m_settings.applied();
    const int channelCount = m_document.state().channelCount();
    return panelEntries(visibleChannelEntries(channelCount, s.showLeftChannel, s.showRightChannel),
                        channelCount);
}

void Workspace::updateSpectrogram(const std::vector<PanelEntry>& panels, double boxWidth) {
    // With no lane to draw, empty inputs and an empty reader replace those of the earlier run.
    if (panels.empty()) {
        m_spectrogram.setInputs({}, {});
        return;
    }
    const AudioDocumentState& doc = m_document.state();
    const AppliedSettings& s = m_settings.applied();
    const Viewport& v = m_view.viewport();
    SpectrogramInputs inputs;
    inputs.activeFilePath = activePath();
    // The timeline id identifies the audio where there is one, the path otherwise;
    // loadVisibleAudioWindow chooses its key by the same rule.
    inputs.audioSourceKey = currentTimelineId().isEmpty() ? activePath() : currentTimelineId();
    inputs.hasProgressiveSource = doc.timeline != nullptr;
    inputs.audioVersion = doc.audioVersion;
    inputs.audioWindowStartSample = doc.audioWindowStartSample;
    inputs.sampleRate = doc.sampleRate;
    inputs.totalSamples = doc.timeline ? doc.timeline->length : 0;
    inputs.showSpectrogram = m_view.interaction().showSpectrogram;
    inputs.viewStart = v.start;
    inputs.viewDuration = v.duration;
    inputs.fftSize = s.spectral.fftSize;
    inputs.overlap = s.spectral.overlap;
    inputs.windowKind = s.spectral.windowKind;
    inputs.boxWidth = boxWidth;
    for (const PanelEntry& entry : panels) {
        // entry.channel indexes the document's channels directly, so `panels` has to be made for
        // the current document, as panels() does.
        inputs.lanes.push_back({entry.channel, doc.channels[std::size_t(entry.channel)]});
    }
    m_spectrogram.setInputs(std::move(inputs), m_document.readAudioRange());
}

void Workspace::loadVisibleAudioWindow() {
    AudioWindowInputs in;
    const AudioDocumentState& doc = m_document.state();
    in.key = currentTimelineId().isEmpty() ? activePath() : currentTimelineId();
    in.channels = doc.channels;
    in.windowStart = doc.audioWindowStartSample;
    // Without a timeline the length comes from the WAV metadata, and is 0 when that is absent too.
    in.total =
        doc.timeline ? doc.timeline->length : (doc.wavMetadata ? qint64(doc.wavMetadata->sampleCount) : 0);
    in.sampleRate = doc.sampleRate;
    in.viewStart = m_view.viewport().start;
    in.viewDuration = m_view.viewport().duration;
    in.readAudioRange = m_document.readAudioRange();
    m_windowLoader.run(in);
    refreshBusy();
}

void Workspace::refreshBusy() {
    const bool loading = m_loader.isLoading();
    const bool shown = m_view.interaction().showSpectrogram;
    const AudioDocumentState& doc = m_document.state();
    // The wait outlasts the loading. While a load runs with the spectrogram shown, the flag is
    // set; when it ends before a tile exists, neither branch applies and the workspace stays busy;
    // the first tile then clears it. Where no tile is to be expected (spectrogram hidden, no
    // active file, no channels) the flag is dropped as well, or the busy state would not end.
    if (loading && shown) {
        m_waitingForFirstTile = true;
    } else if (!loading && (!shown || !doc.activeFile || doc.channels.empty() ||
                            m_spectrogram.hasFirstSpectrogramTile())) {
        m_waitingForFirstTile = false;
    }
    const bool busy = loading || m_waitingForFirstTile;
    // Called from several signals, so listeners are told only when the value flips.
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged(busy);
    }
}

} // namespace kolibra
