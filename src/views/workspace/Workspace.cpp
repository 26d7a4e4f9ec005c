#include "views/workspace/Workspace.h"

#include "audio/Interpretation.h"
#include "audio/OpeningRules.h"
#include "host/HostRecords.h"
#include "shell/ActionDispatcher.h"
#include "shell/SettingsModel.h"

#include <cmath>

namespace kolibra {

Workspace::Workspace(SettingsModel& settings, AudioFileAccess& files, QObject* parent)
    : QObject(parent), m_settings(settings), m_view(this), m_loader(files, *this, this),
      m_windowLoader(*this, this), m_spectrogram(spectrogramComputer(m_engine), m_engine.workerCount(), this),
      m_document([files = &files](const QString& path, qint64 start,
                                  qint64 count) { return files->readFileRange(path, start, count); },
                 this),
      m_files(m_document, m_view, settings, m_loader, files, this) {
    connect(&m_loader, &SequenceLoader::loadingChanged, this, &Workspace::refreshBusy);
    connect(&m_spectrogram, &ProgressiveSpectrogram::spectrogramsChanged, this, &Workspace::refreshBusy);
    connect(&m_view, &ViewState::interactionChanged, this, &Workspace::refreshBusy);
    connect(&m_settings, &SettingsModel::changed, this, [this] {
        m_view.setInterpretationFactor(interpretationFactor());
        emit changed();
    });
    connect(&m_document, &AudioDocument::changed, &m_files, &SequenceFiles::documentChanged);
    connect(&m_files, &SequenceFiles::changed, this, &Workspace::changed);
    connect(&m_files, &SequenceFiles::fileListChanged, this, &Workspace::changed);
    connect(&m_files, &SequenceFiles::errorShown, this, &Workspace::errorShown);
    const FrequencyBand band = m_settings.initialFrequencyBounds();
    m_view.dispatch(viewport_action::SetFrequencies{band.min, band.max});
}

template <typename Operation> auto Workspace::onSequence(Operation operation) {
    return [this, operation] {
        if (hasSequence()) {
            operation();
        }
    };
}

void Workspace::bindOperations(ActionDispatcher& dispatcher) {
    using enum ActionId;
    // Everything that replaces the sequence goes through the unsaved-changes guard.
    const auto guarded = [this](std::function<void()> operation) {
        return [this, operation] { m_files.guard().requestUnsavedAction(operation); };
    };
    dispatcher.bind(NewFile, guarded([this] { m_files.createBlankFile(); }));
    dispatcher.bind(OpenFile, guarded([this] { chooseFile(); }));
    dispatcher.bind(CloseSequence, [this] { m_files.guard().closeSequence(); });
    dispatcher.bind(NextSequence, guarded([this] { m_files.openNextFile(); }));
    dispatcher.bind(PreviousSequence, guarded([this] { m_files.openPreviousFile(); }));
    dispatcher.bind(Save, [this] { m_files.save(false); });
    dispatcher.bind(SaveAs, [this] { m_files.save(true); });
    dispatcher.bind(ZoomIn, onSequence([this] { m_view.zoom(ViewState::zoomInFactor); }));
    dispatcher.bind(ZoomOut, onSequence([this] { m_view.zoom(ViewState::zoomOutFactor); }));
    dispatcher.bind(ZoomSequence, onSequence([this] { m_view.zoomSequence(); }));
    dispatcher.bind(ResetZoom, onSequence([this] { m_view.resetView(); }));
    dispatcher.bind(FitView, onSequence([this] { m_view.resetView(); }));
    dispatcher.bind(ZoomSelection, [this] { m_view.zoomTemporalSelection(); });
    dispatcher.bind(ClearSelection, [this] { m_view.clearMarks(); });
    dispatcher.bind(ToggleLeftChannel,
                    [this] { m_settings.setShowLeftChannel(!m_settings.applied().showLeftChannel); });
    dispatcher.bind(ToggleRightChannel,
                    [this] { m_settings.setShowRightChannel(!m_settings.applied().showRightChannel); });
    dispatcher.bind(SelectCursor, onSequence([this] { m_view.selectMode(PointerMode::Navigate); }));
    dispatcher.bind(MeasureCursor, onSequence([this] { m_view.selectMode(PointerMode::Measure); }));
    dispatcher.bind(RightChannelOnly, [this] { showChannels(false, true); });
    dispatcher.bind(LeftChannelOnly, [this] { showChannels(true, false); });
    dispatcher.bind(BothChannels, [this] { showChannels(true, true); });
    dispatcher.bind(SpectrogramOnly, [this] { m_view.setShownGraphs(true, false); });
    dispatcher.bind(WaveformOnly, [this] { m_view.setShownGraphs(false, true); });
    dispatcher.bind(BothGraphs, [this] { m_view.setShownGraphs(true, true); });
}

DerivedState Workspace::derivedState() const {
    const AudioDocumentState& doc = m_document.state();
    const Viewport& v = m_view.viewport();
    const SelectionState& selection = m_view.selection();
    const InteractionState& interaction = m_view.interaction();
    const AppliedSettings& s = m_settings.applied();
    DerivedState state;
    state.fileActive = hasSequence();
    state.dirty = doc.isDirty;
    state.samples = doc.hasAudioSamples();
    state.selection = selection.temporalSelection.has_value();
    state.marks = state.selection || selection.selectionMarker || interaction.measurementStart;
    state.clipboard =
        doc.audioClipboard && !doc.audioClipboard->empty() && !doc.audioClipboard->front().isEmpty();
    state.undo = !doc.undoHistory.empty();
    state.channels = doc.channelCount();
    state.fileIndex = m_files.fileIndex();
    state.fileCount = int(m_files.fileList().files().size());
    state.cursorMode = interaction.mode == PointerMode::Measure ? CursorMode::Measure : CursorMode::Navigate;
    state.showSpectrogram = interaction.showSpectrogram;
    state.showWaveform = interaction.showWaveform;
    state.showLeftChannel = s.showLeftChannel;
    state.showRightChannel = s.showRightChannel;
    state.defaultView = v.start <= 0 && v.duration >= m_view.totalDuration() && v.frequencyMin <= 0 &&
                        v.frequencyMax >= doc.sampleRate / 2;
    state.language = s.language;
    return state;
}

void Workspace::showChannels(bool left, bool right) {
    m_settings.setShowLeftChannel(left);
    m_settings.setShowRightChannel(right);
}

// Opening.

void Workspace::openFile(const QString& path) {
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

double Workspace::interpretationFactor() const {
    const AppliedSettings& s = m_settings.applied();
    const double factor = frequencyInterpretationFactor(s.soundFormatSampleRate,
                                                        m_document.state().sampleRate, s.timeExpansionFactor);
    return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

// The sequence as the loader installs it.

OpenSettings Workspace::openSettings() const {
    const AppliedSettings& s = m_settings.applied();
    const bool oscillogramOnly = !m_view.interaction().showSpectrogram && m_view.interaction().showWaveform;
    return {oscillogramOnly ? s.oscillogramDefaultDurationMs : s.spectrogramDefaultDurationMs,
            s.autoDetectTimeExpansion, s.timeExpansionFactor};
}

QString Workspace::currentTimelineId() const {
    const TimelinePtr& timeline = m_document.state().timeline;
    return timeline ? timeline->id : QString();
}

// In-memory playback comes with the player; until then there is nothing to pause or hand over.
void Workspace::pausePlayback() {}

void Workspace::installAudioPlayback(const SampleChannels&, double) {}

void Workspace::installSequence(const SequenceStart& sequence) {
    m_document.clearDocument();
    m_document.setActiveFile(std::make_shared<const FileEntry>(
        FileEntry{sequence.name, sequence.path, FileEntry::Kind::File, {}}));
    m_document.setWavMetadata(sequence.metadata);
    m_document.setSampleRate(sequence.sampleRate);
    m_document.setTimeline(sequence.timeline);
    m_document.setDuration(sequence.duration);
    m_document.setChannels(sequence.channels, 0);
    m_settings.setAudioInterpretation(sequence.sampleRate, sequence.timeExpansionFactor);
    m_view.setSequence(sequence.duration, sequence.sampleRate);
    m_view.setInterpretationFactor(interpretationFactor());
    m_view.clearMarks();
    m_view.dispatch(viewport_action::ResetSequence{sequence.viewDuration, sequence.sampleRate});
    emit changed();
}

void Workspace::setAudioWindow(const SampleChannels& channels, qint64 startSample) {
    m_document.setChannels(channels, startSample);
    emit changed();
}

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
    emit errorShown(key);
}

// Work that follows the view.

std::vector<PanelEntry> Workspace::panels() const {
    const AppliedSettings& s = m_settings.applied();
    const int channelCount = m_document.state().channelCount();
    return panelEntries(visibleChannelEntries(channelCount, s.showLeftChannel, s.showRightChannel),
                        channelCount);
}

void Workspace::updateSpectrogram(const std::vector<PanelEntry>& panels, double boxWidth) {
    if (panels.empty()) {
        m_spectrogram.setInputs({}, {});
        return;
    }
    const AudioDocumentState& doc = m_document.state();
    const AppliedSettings& s = m_settings.applied();
    const Viewport& v = m_view.viewport();
    SpectrogramInputs inputs;
    inputs.activeFilePath = activePath();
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
    if (loading && shown) {
        m_waitingForFirstTile = true;
    } else if (!loading && (!shown || !doc.activeFile || doc.channels.empty() ||
                            m_spectrogram.hasFirstSpectrogramTile())) {
        m_waitingForFirstTile = false;
    }
    const bool busy = loading || m_waitingForFirstTile;
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged(busy);
    }
}

} // namespace kolibra
