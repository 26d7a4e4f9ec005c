#include "views/workspace/Workspace.h"

#include "audio/Interpretation.h"
#include "audio/OpeningRules.h"
#include "host/HostRecords.h"
#include "shell/ActionDispatcher.h"
#include "shell/SettingsModel.h"
#include "views/power/PowerSpectrumLink.h"

#include <cmath>

namespace kolibra {

Workspace::Workspace(SettingsModel& settings, AudioFileAccess& files, QObject* parent,
                     std::unique_ptr<AudioOutput> output)
    : QObject(parent), m_settings(settings), m_view(this), m_loader(files, *this, this),
      m_windowLoader(*this, this), m_spectrogram(spectrogramComputer(m_engine), m_engine.workerCount(), this),
      m_document([files = &files](const QString& path, qint64 start,
                                  qint64 count) { return files->readFileRange(path, start, count); },
                 this),
      m_audioOutput(output ? std::move(output) : std::make_unique<SinkAudioOutput>()),
      m_playback(*m_audioOutput, this), m_editor(m_document, *this, this),
      m_files(m_document, m_view, settings, m_loader, files, this) {
    m_playheadClock.setTimerType(Qt::PreciseTimer);
    m_playheadClock.setInterval(ViewState::frameIntervalMs);
    connect(&m_playheadClock, &QTimer::timeout, &m_playback, &PlaybackController::followPlayhead);
    connect(&m_playback, &PlaybackController::changed, this, &Workspace::showPlayback);
    connect(&m_document, &AudioDocument::changed, this, &Workspace::updatePlayback);
    connect(&m_settings, &SettingsModel::changed, this, &Workspace::updatePlayback);
    connect(&m_view, &ViewState::selectionChanged, this, [this] {
        const auto& selection = m_view.selection().temporalSelection;
        m_playback.setSelection(selection ? std::optional<PlaybackSpan>({selection->start, selection->end})
                                          : std::nullopt);
    });
    connect(&m_view, &ViewState::seekRequested, &m_playback, &PlaybackController::seek);
    connect(&m_view, &ViewState::heterodyneTuned, &m_playback, &PlaybackController::tuneHeterodyneAt);
    connect(&m_view, &ViewState::heterodyneWheeled, &m_playback,
            &PlaybackController::tuneHeterodyneWithWheel);
    connect(&m_loader, &SequenceLoader::loadingChanged, this, &Workspace::refreshBusy);
    connect(&m_spectrogram, &ProgressiveSpectrogram::spectrogramsChanged, this, &Workspace::refreshBusy);
    connect(&m_view, &ViewState::interactionChanged, this, &Workspace::refreshBusy);
    connect(&m_settings, &SettingsModel::changed, this, [this] {
        m_view.setInterpretationFactor(interpretationFactor());
        emit changed();
    });
    connect(&m_editor, &AudioEditor::audioEdited, this, [this] {
        // An edit may change the length; the view keeps its place and span.
        m_view.setSequence(m_document.state().duration, m_document.state().sampleRate);
        emit changed();
    });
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
    connect(&m_files, &SequenceFiles::errorShown, this,
            [this](const QString& key) { emit errorShown(key, {}); });
    const FrequencyBand band = m_settings.initialFrequencyBounds();
    m_view.dispatch(viewport_action::SetFrequencies{band.min, band.max});
}

Workspace::~Workspace() = default;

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
    dispatcher.bind(PlayPause, [this] { m_playback.togglePlayback(); });
    dispatcher.bind(Stop, [this] { m_playback.stopPlayback(); });
    dispatcher.bind(ToolbarStop, [this] { m_playback.stopPlayback(); });
    dispatcher.bind(PlaySelection, [this] { m_playback.playSelection(); });
    dispatcher.bind(GoToStart, onSequence([this] { m_view.goToSequenceBoundary(false); }));
    dispatcher.bind(GoToEnd, onSequence([this] { m_view.goToSequenceBoundary(true); }));
    dispatcher.bind(Heterodyne, [this] { m_playback.toggleHeterodyne(); });
    const std::pair<ActionId, double> rates[] = {{Rate10th, 0.1}, {RateQuarter, 0.25}, {RateHalf, 0.5},
                                                 {Rate1, 1.0},    {Rate2, 2.0},        {Rate4, 4.0},
                                                 {Rate10, 10.0}};
    for (const auto& [id, rate] : rates) {
        dispatcher.bind(id, [this, rate] { m_playback.setPlaybackRate(rate); });
    }
    // Playing, the marker, the rate and the heterodyne enable and check menu entries.
    connect(&m_playback, &PlaybackController::changed, &dispatcher, &ActionDispatcher::refresh);
    dispatcher.bind(Undo, [this] { m_editor.undoLastEdit(); });
    dispatcher.bind(Cut, [this] { m_editor.cutSelection(); });
    dispatcher.bind(Copy, [this] { m_editor.copySelection(); });
    dispatcher.bind(Paste, [this] { m_editor.pasteClipboard(); });
    dispatcher.bind(SelectSequence, [this] { m_editor.selectEntireSequence(); });
    dispatcher.bind(DeleteSelection, [this] { m_editor.deleteSelection(); });
    dispatcher.bind(Silence, [this] { m_editor.silenceSelection(); });
    dispatcher.bind(Volume, [this] { m_editor.openPopup(EditPopup::Volume); });
    dispatcher.bind(Filters, [this] { m_editor.openPopup(EditPopup::Filters); });
}

void Workspace::attachPowerSpectrum(EventBus& bus, KvStore& store, PowerWindowHost& window,
                                    ActionDispatcher& dispatcher) {
    m_power = std::make_unique<PowerSpectrumLink>(m_document, m_view, m_settings, m_engine, bus, store);
    m_power->setWindowHost(&window);
    m_view.setNavigateClickSelector(
        [this](double time, int channel) { return m_power->selectAtClick(time, channel); });
    connect(m_power.get(), &PowerSpectrumLink::openChanged, this, &Workspace::changed);
    dispatcher.bind(ActionId::PowerSpectrum, onSequence([this] { m_power->open(); }));
    dispatcher.bind(ActionId::TogglePowerSpectrum, onSequence([this] { m_power->toggle(); }));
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
    state.powerSpectrumOpen = m_power && m_power->isOpen();
    state.language = s.language;
    state.playing = m_playback.isPlaying();
    state.playbackMarkerShown = m_playback.showPlaybackMarker();
    state.heterodyne = m_playback.heterodyneEnabled();
    state.playbackRate = m_playback.playbackRate();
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

DocumentFacts Workspace::documentFacts() const {
    const AudioDocumentState& doc = m_document.state();
    const Viewport& v = m_view.viewport();
    DocumentFacts facts{
        doc.sampleRate, std::nullopt, std::nullopt, doc.channelCount(), {v.frequencyMin, v.frequencyMax}};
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
    if (m_playback.isPlaying() && !m_playheadClock.isActive()) {
        m_playheadClock.start();
    } else if (!m_playback.isPlaying()) {
        m_playheadClock.stop();
    }
}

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
    m_playback.setCurrentTime(0.0);
    m_playback.setShowPlaybackMarker(false);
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
    m_view.dispatch(selection_action::SetMarker{std::nullopt});
}

void Workspace::clearSelection() {
    m_view.dispatch(selection_action::SetRange{std::nullopt});
    m_view.dispatch(selection_action::SetMarker{std::nullopt});
}

void Workspace::fitDuration(double totalDuration, double sampleRate) {
    m_view.setSequence(totalDuration, sampleRate);
    m_view.dispatch(viewport_action::FitDuration{totalDuration, sampleRate});
}

void Workspace::clearTileCache() {
    m_spectrogram.clearTileCache();
}

// Until the player exists there is no playhead to hide; the zoom anchor goes back to the start.
void Workspace::rewindPlayback() {
    m_playback.setCurrentTime(0);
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
