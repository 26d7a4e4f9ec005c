// The commands this workspace runs, and the one state that decides which of them can run.
#include "shell/ActionDispatcher.h"
#include "shell/SettingsModel.h"
#include "views/power/PowerSpectrumLink.h"
#include "views/workspace/Workspace.h"

namespace kolibra {

// The check for an open sequence runs when the command is triggered, not when it is bound, so
// commands bound at startup do nothing until a file is open and then work without rebinding. The
// return type is deduced, so this definition has to stay above the methods that use it.
template <typename Operation> auto Workspace::onSequence(Operation operation) {
    return [this, operation] {
        if (hasSequence()) {
            operation();
        }
    };
}

// The bound lambdas hold a plain pointer to this workspace, so it has to be alive whenever the
// dispatcher triggers one of them.
void Workspace::bindOperations(ActionDispatcher& dispatcher) {
    using enum ActionId;
    // Everything that replaces the sequence goes through the unsaved-changes guard.
    const auto guarded = [this](std::function<void()> operation) {
        // The operation is not run here but handed to the guard, and it is captured by value
        // because the guarded helper is gone by the time a command is triggered.
        return [this, operation] { m_files.guard().requestUnsavedAction(operation); };
    };
    dispatcher.bind(NewFile, guarded([this] { m_files.createBlankFile(); }));
    dispatcher.bind(OpenFile, guarded([this] { chooseFile(); }));
    // Closing has its own entry in the guard, so it is not wrapped in guarded like the commands
    // around it.
    dispatcher.bind(CloseSequence, [this] { m_files.guard().closeSequence(); });
    dispatcher.bind(NextSequence, guarded([this] { m_files.openNextFile(); }));
    dispatcher.bind(PreviousSequence, guarded([this] { m_files.openPreviousFile(); }));
    dispatcher.bind(Save, [this] { m_files.save(false); });
    dispatcher.bind(SaveAs, [this] { m_files.save(true); });
    dispatcher.bind(ZoomIn, onSequence([this] { m_view.zoom(ViewState::zoomInFactor); }));
    dispatcher.bind(ZoomOut, onSequence([this] { m_view.zoom(ViewState::zoomOutFactor); }));
    dispatcher.bind(ZoomSequence, onSequence([this] { m_view.zoomSequence(); }));
    dispatcher.bind(ResetZoom, onSequence([this] { m_view.resetView(); }));
    // Same operation as ResetZoom under a second id; a change to one of them has to be made to
    // both if they are to stay alike.
    dispatcher.bind(FitView, onSequence([this] { m_view.resetView(); }));
    dispatcher.bind(ZoomSelection, [this] { m_view.zoomTemporalSelection(); });
    dispatcher.bind(ClearSelection, [this] { m_view.clearMarks(); });
    // The new value is the inverse of the applied setting at the moment of the trigger, so a
    // change made meanwhile by LeftChannelOnly or BothChannels is taken into account.
    dispatcher.bind(ToggleLeftChannel,
                    [this] { m_settings.setShowLeftChannel(!m_settings.applied().showLeftChannel); });
    dispatcher.bind(ToggleRightChannel,
                    [this] { m_settings.setShowRightChannel(!m_settings.applied().showRightChannel); });
    // Without a sequence the mode is still chosen: the next file opens with it.
    dispatcher.bind(SelectCursor, [this] { m_view.selectMode(PointerMode::Navigate); });
    dispatcher.bind(MeasureCursor, [this] { m_view.selectMode(PointerMode::Measure); });
    dispatcher.bind(RightChannelOnly, [this] { showChannels(false, true); });
    dispatcher.bind(LeftChannelOnly, [this] { showChannels(true, false); });
    dispatcher.bind(BothChannels, [this] { showChannels(true, true); });
    // The first argument is the spectrogram and the second the waveform, so (true, false) leaves
    // only the spectrogram.
    dispatcher.bind(SpectrogramOnly, [this] { m_view.setShownGraphs(true, false); });
    dispatcher.bind(WaveformOnly, [this] { m_view.setShownGraphs(false, true); });
    dispatcher.bind(BothGraphs, [this] { m_view.setShownGraphs(true, true); });
    dispatcher.bind(PlaySequence, [this] { m_playback.playSequence(); });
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
        // The table is local to this method, so each lambda copies its rate; a reference would
        // dangle once the method returns.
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
    // No dialog is built here: MainWindow::showEditDialog creates it from the editPopup in the
    // editor's state.
    dispatcher.bind(Volume, [this] { m_editor.openPopup(EditPopup::Volume); });
    dispatcher.bind(Filters, [this] { m_editor.openPopup(EditPopup::Filters); });
}

// Kept apart from bindOperations because the bus, the store and the window host reach the
// workspace only through MainWindow::connectWindows. The link receives the host's address, not
// ownership; MainWindow owns the host.
void Workspace::attachPowerSpectrum(EventBus& bus, KvStore& store, PowerWindowHost& window,
                                    ActionDispatcher& dispatcher) {
    m_power = std::make_unique<PowerSpectrumLink>(m_document, m_view, m_settings, m_engine, bus, store);
    m_power->setWindowHost(&window);
    // The lambda uses m_power without a null test, which holds because m_power is assigned above,
    // before the view can call it.
    m_view.setNavigateClickSelector(
        [this](double time, int channel) { return m_power->selectAtClick(time, channel); });
    // Forwarded as the workspace's own change, which makes MainWindow refresh the commands and
    // read powerSpectrumOpen again.
    connect(m_power.get(), &PowerSpectrumLink::openChanged, this, &Workspace::changed);
    dispatcher.bind(ActionId::PowerSpectrum, onSequence([this] { m_power->open(); }));
    dispatcher.bind(ActionId::TogglePowerSpectrum, onSequence([this] { m_power->toggle(); }));
}

// Everything is read afresh on each call and nothing is cached, so a change in one of these
// sources reaches the commands only when something calls ActionDispatcher::refresh. MainWindow
// adds the facts the workspace does not hold, such as analysisTableOpen.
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
    // Wider than selection: a lone marker or a started measurement sets marks while selection
    // stays false.
    state.marks = state.selection || selection.selectionMarker || interaction.measurementStart;
    // The clipboard counts only when its first entry holds something. The order of the tests
    // matters, since front() must not be called on an empty container.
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
    // True when the viewport covers the whole recording in time and frequency. For 10 seconds at
    // 250000 Hz, a view from 0 lasting 10 seconds and reaching from 0 to 125000 Hz qualifies,
    // while zooming in to 5 seconds does not. The inequalities also accept a view larger than the
    // recording.
    state.defaultView = v.start <= 0 && v.duration >= m_view.totalDuration() && v.frequencyMin <= 0 &&
                        v.frequencyMax >= doc.sampleRate / 2;
    // m_power is null until attachPowerSpectrum has run, and the window then counts as closed.
    state.powerSpectrumOpen = m_power && m_power->isOpen();
    state.language = s.language;
    state.playing = m_playback.isPlaying();
    state.playbackMarkerShown = m_playback.showPlaybackMarker();
    state.heterodyne = m_playback.heterodyneEnabled();
    state.playbackRate = m_playback.playbackRate();
    return state;
}

// Sets both channels outright instead of toggling them, so the result does not depend on what was
// shown before. The left channel comes first: RightChannelOnly passes (false, true).
void Workspace::showChannels(bool left, bool right) {
    m_settings.setShowLeftChannel(left);
    m_settings.setShowRightChannel(right);
}

} // namespace kolibra
