/*
 * Runs call detection in the background for the open sequence and turns its result into state,
 * display levels, view selections and CSV tables. Commands and workspace signals come in here, and
 * m_state changes only through dispatch, which applies reduceCalls and then emits changed.
 * startRun creates a run whose signals carry a ticket; those of the newest run lead to finishRun,
 * those of older ones are ignored. followSequence drops the run and the results when the sequence
 * key changes, so it has to act before a run for a newly opened file starts.
 */
#include "calls/workspace/CallsController.h"

#include "audio/FutureSupport.h"
#include "calls/CallDetectionRun.h"
#include "calls/CallTable.h"
#include "calls/DisplayLevels.h"
#include "calls/workspace/CallGeometry.h"
#include "host/DialogProvider.h"
#include "host/PathRules.h"
#include "shell/ActionDispatcher.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/SettingsModel.h"
#include "shell/Translator.h"
#include "table/TableFileAccess.h"
#include "views/workspace/Workspace.h"

#include <QLoggingCategory>

namespace kolibra {
namespace {
Q_LOGGING_CATEGORY(lcCalls, "kolibra.calls")
} // namespace

CallsController::CallsController(Workspace& workspace, KvStore& store, CallsOutlets outlets, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_outlets(std::move(outlets)), m_settings(store) {
    connect(&m_workspace, &Workspace::changed, this, &CallsController::followSequence);
    // A file that opens gets its display levels when the user asked for that; an edit keeps them.
    connect(&m_workspace.loader(), &SequenceLoader::opened, this, [this] {
        // The state must be on the new sequence before a run starts; otherwise the next workspace
        // change would see another key and drop that run.
        followSequence();
        // Reading the request also clears it, so it serves one opening. detect() then sets
        // m_detectionAsked again, which lets the next reviewed recording carry it on.
        if (std::exchange(m_detectOnOpen, false)) {
            detect();
            return;
        }
        m_detectionAsked = false;
        // This run measures the noise floor only: without listCalls, its calls are not kept and
        // the list does not open.
        if (m_settings.applied().autoLevel) {
            startRun({false, true});
        }
    });
    connect(&m_settings, &CallSettingsModel::committed, this, &CallsController::detect);
    // A recording the table's review opens keeps the calls boxed when the one before had them.
    m_outlets.bus.listen(event::analysisTableFollowWav, this,
                         [this](const QJsonValue&) { keepDetectingOnNextOpen(); });
    // Picks up a sequence that was already open before the signals above were connected.
    followSequence();
}

CallsController::~CallsController() {
    dropRun();
}

void CallsController::bindOperations(ActionDispatcher& dispatcher) {
    using enum ActionId;
    // The command only opens the dialog; detection starts when the dialog's settings are
    // committed.
    dispatcher.bind(DetectCalls, [this] { m_settings.openDialog(); });
    dispatcher.bind(NextCall, [this] { stepCall(1); });
    dispatcher.bind(PreviousCall, [this] { stepCall(-1); });
    dispatcher.bind(ExportCalls, [this] { exportCalls(); });
    dispatcher.bind(OpenCallsInTable, [this] { openInTable(); });
    dispatcher.bind(ShowCallBoxes, [this] { showBoxes(!m_state.boxesShown); });
    dispatcher.bind(ShowCallsList, [this] { showList(!m_state.listShown); });
    dispatcher.bind(AutoLevel, [this] { autoLevel(); });
    // The commands' enabling depends on the state read by extendDerivedState, so each change has
    // to refresh it.
    connect(this, &CallsController::changed, &dispatcher, &ActionDispatcher::refresh);
}

void CallsController::extendDerivedState(DerivedState& state) const {
    // A detection that found nothing still counts as detected: this is then true while callCount
    // is 0.
    state.callsDetected = m_state.detection != nullptr;
    state.callCount = m_state.callCount();
    state.callBoxesShown = m_state.boxesShown;
    // The user's wish to see the list survives a change of sequence, but the list counts as shown
    // only once there is a detection to fill it.
    state.callsListShown = m_state.listShown && m_state.detection;
}

void CallsController::dispatch(const CallsAction& action) {
    // The new state is in place before the signal, so listeners that call state() see the result
    // of the action.
    m_state = reduceCalls(m_state, action);
    emit changed(actionType(action));
}

void CallsController::followSequence() {
    const QString key = m_workspace.currentTimelineId();
    const FileEntryPtr& file = m_workspace.document().state().activeFile;
    const QString name = file ? file->name : QString();
    // Returns early on workspace changes that touch neither the key nor the name. A new name under
    // the same key goes on to SetSequence, which then keeps the run and the results.
    if (key == m_state.sequenceKey && name == m_state.fileName) {
        return;
    }
    if (key != m_state.sequenceKey) {
        dropRun();
    }
    dispatch(calls_action::SetSequence{key, name});
}

// Runs.

void CallsController::detect() {
    // Records the request, not its success: it stays set when startRun finds no audio or the run
    // fails.
    m_detectionAsked = true;
    startRun({true, false});
}

void CallsController::keepDetectingOnNextOpen() {
    // Assigned rather than only switched on, so a request left from before is withdrawn when the
    // open file had no detection asked.
    m_detectOnOpen = m_detectionAsked;
}

void CallsController::autoLevel() {
    // A floor measured by an earlier run of either purpose is used at once. It goes when the
    // sequence key changes, so it belongs to the open sequence.
    if (m_state.noiseFloor) {
        applyLevels(*m_state.noiseFloor);
        return;
    }
    startRun({false, true});
}

void CallsController::startRun(RunPurpose purpose) {
    const AudioDocumentState& doc = m_workspace.document().state();
    if (!doc.timeline || doc.timeline->length <= 0 || doc.sampleRate <= 0) {
        return;
    }
    // Fitted again to this recording, because the settings may have been committed while one with
    // another channel count was open.
    const CallDetectionParameters parameters =
        usableParameters(m_settings.applied().parameters, doc.channelCount());
    // The run under way already searches with these parameters: it serves this purpose too.
    if (m_state.running && m_run && parameters == m_runParameters) {
        // StartRun replaces the stored purpose, so the old one is merged in first: a levels-only
        // run {false, true} joined by detect's {true, false} goes on as {true, true}, keeping its
        // progress.
        purpose.listCalls |= m_state.running->listCalls;
        purpose.setLevels |= m_state.running->setLevels;
        dispatch(calls_action::StartRun{purpose, true});
        return;
    }
    dropRun();
    CallDetectionJob job;
    job.read = m_workspace.document().readAudioRange();
    job.input.sampleRate = doc.sampleRate;
    job.input.interpretationFactor = m_workspace.interpretationFactor();
    job.input.firstSample = 0;
    job.input.sampleCount = doc.timeline->length;
    job.parameters = parameters;
    m_runParameters = parameters;
    // The signal handlers capture this number by value. If the counter was 4, dropRun has made it
    // 5 and this run gets 6, so anything still arriving from run 4 is ignored.
    const quint64 ticket = ++m_ticket;
    m_run = new CallDetectionRun(std::move(job), this);
    connect(m_run, &CallDetectionRun::progressed, this, [this, ticket](double fraction) {
        if (ticket == m_ticket) {
            dispatch(calls_action::SetProgress{fraction});
        }
    });
    connect(m_run, &CallDetectionRun::finished, this, [this, ticket](const CallDetectionResult& result) {
        if (ticket == m_ticket) {
            finishRun(result);
        }
    });
    connect(m_run, &CallDetectionRun::failed, this, [this, ticket](const QString& reason) {
        if (ticket != m_ticket) {
            return;
        }
        qCWarning(lcCalls).noquote() << "Unable to detect the calls:" << reason;
        // m_run points at the failed run until the event loop deletes it. StopRun clears running,
        // which keeps startRun from joining that run in the meantime.
        m_run->deleteLater();
        dispatch(calls_action::StopRun{});
        emit errorShown(QString::fromLatin1(textKey("error.detectCalls")), reason);
    });
    // Dispatched before start(), because reduceCalls ignores progress and results while no run is
    // recorded.
    dispatch(calls_action::StartRun{purpose, false});
    m_run->start();
}

void CallsController::dropRun() {
    // The number moves on before the cancel, so a signal raised by the cancel itself is already
    // out of date.
    ++m_ticket;
    if (m_run) {
        // Later signals of the run are ignored by their ticket; it may be in one of them now.
        m_run->cancel();
        m_run->deleteLater();
        m_run = nullptr;
    }
    if (m_state.running) {
        dispatch(calls_action::StopRun{});
    }
}

void CallsController::finishRun(const CallDetectionResult& result) {
    // Read before FinishRun, which clears the running purpose.
    const bool setLevels = m_state.running && m_state.running->setLevels;
    // Deletion is deferred because the run is still emitting the signal that led here.
    m_run->deleteLater();
    m_run = nullptr;
    // The state gets its own shared copy of the result, which can outlive the run.
    dispatch(calls_action::FinishRun{std::make_shared<const CallDetectionResult>(result)});
    if (setLevels) {
        applyLevels(result.noiseFloor);
    }
}

void CallsController::applyLevels(const NoiseFloor& floor) {
    SettingsModel& settings = m_workspace.settings();
    // The levels are worked out for the frequencies visible now; a later zoom does not recompute
    // them.
    const Viewport& v = m_workspace.view().viewport();
    const DisplayLevels levels =
        autoDisplayLevels(floor, settings.applied().spectral, v.frequencyMin, v.frequencyMax);
    settings.setThreshold(levels.threshold);
    settings.setSpectrogramContrast(levels.spectrogramContrast);
}

// The calls in the view.

std::optional<int> CallsController::selectedCall() const {
    if (!m_state.detection) {
        return std::nullopt;
    }
    // Derived from the view's selection each time instead of being stored, so a selection made
    // elsewhere cannot leave it stale.
    return selectedCallIndex(m_state.detection->calls, m_state.detection->interpretationFactor,
                             m_workspace.view().selection().temporalSelection);
}

void CallsController::selectCall(int index) {
    if (!m_state.detection || index < 0 || index >= m_state.callCount()) {
        return;
    }
    // Uses the factor stored with the detection, not the workspace's present one, so times match
    // the calls as they were found.
    const TemporalSelection selection =
        callSelection(m_state.detection->calls[std::size_t(index)], m_state.detection->interpretationFactor);
    m_workspace.selectRange({selection.start, selection.end, selection.channel});
    ViewState& view = m_workspace.view();
    if (const auto span =
            viewShowing(view.viewport(), view.totalDuration(), selection.start, selection.end)) {
        view.dispatch(viewport_action::SetTime{span->start, span->duration});
    }
}

void CallsController::stepCall(int direction) {
    if (!m_state.detection) {
        return;
    }
    const SelectionState& selection = m_workspace.view().selection();
    const double time = selection.temporalSelection ? selection.temporalSelection->start
                        : selection.selectionMarker ? *selection.selectionMarker
                                                    : m_workspace.view().viewport().start;
    if (const auto index = steppedCallIndex(m_state.detection->calls, m_state.detection->interpretationFactor,
                                            selectedCall(), time, direction)) {
        selectCall(*index);
    }
}

void CallsController::showBoxes(bool shown) {
    dispatch(calls_action::ShowBoxes{shown});
}

void CallsController::showList(bool shown) {
    dispatch(calls_action::ShowList{shown});
}

// The table of calls.

QString CallsController::tableName() const {
    const QString stem = path::stem(m_state.fileName);
    return (stem.isEmpty() ? QStringLiteral("Kolibra") : stem) + QStringLiteral("_calls.csv");
}

QString CallsController::tableText() const {
    // Needs a detection; both callers return early without one.
    return callTableCsv(m_state.fileName, m_state.detection->calls,
                        m_workspace.settings().applied().language);
}

void CallsController::exportCalls() {
    if (!m_state.detection) {
        return;
    }
    // Captured by value in both callbacks below, since they may run after this method has
    // returned.
    const auto failed = [this](const QString& reason) {
        qCWarning(lcCalls).noquote() << "Unable to save the CSV file." << reason;
        emit errorShown(QString::fromLatin1(textKey("error.saveCsv")), reason);
    };
    whenSettled(
        m_outlets.tableFiles.saveCsvFile(tableName(), tableText(), true, TextEncoding::Utf8), this,
        [failed](const Result<QString>& written) {
            // Cancelling the file dialog arrives as an error too, but is the user's choice and
            // shows no message.
            if (!written.ok() && written.error() != kDialogCancelled) {
                failed(written.error());
            }
        },
        [failed](std::exception_ptr) { failed(QString()); });
}

void CallsController::openInTable() {
    if (!m_state.detection) {
        return;
    }
    // The window is asked for before the event goes out. The table travels in the event as text,
    // with the recording's folder, or an empty string when its path has no parent.
    m_outlets.openTableWindow();
    m_outlets.bus.emitEvent(
        event::analysisTableOpenTable,
        event::tableToOpenPayload(
            {tableName(), tableText(), path::parent(m_workspace.activePath()).value_or(QString())}));
}

} // namespace kolibra
