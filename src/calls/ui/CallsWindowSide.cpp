/*
 * Connects call detection to the main window. The constructor gives the window callbacks for
 * derived state, progress text and box painting, and routes signals of the controller and the
 * settings to repaints, notices, theme and language updates. The dialog follows the settings
 * model: opening or closing it there emits a change, and followDialog() then creates or drops the
 * widget. The callbacks capture this object, so they must be removed before it is gone.
 */
#include "calls/ui/CallsWindowSide.h"

#include "calls/ui/CallBoxPainter.h"
#include "calls/ui/CallsDialog.h"
#include "calls/ui/CallsPanel.h"
#include "calls/workspace/CallGeometry.h"
#include "shell/SettingsModel.h"
#include "shell/ui/StatusNotice.h"
#include "views/navigation/Lanes.h"
#include "views/workspace/ui/MainWindow.h"
#include "views/workspace/ui/WorkspaceView.h"

#include <cmath>

namespace kolibra {
namespace {

// The commands that the destructor unbinds. One that is bound to the controller but absent here
// would keep its handler after the controller is destroyed.
constexpr ActionId callActions[] = {
    ActionId::DetectCalls,      ActionId::NextCall,      ActionId::PreviousCall,  ActionId::ExportCalls,
    ActionId::OpenCallsInTable, ActionId::ShowCallBoxes, ActionId::ShowCallsList, ActionId::AutoLevel};

} // namespace

// The panel's constructor already reads the controller's state, so m_controller has to stay
// declared before m_panel.
CallsWindowSide::CallsWindowSide(MainWindow& window, KvStore& store, CallsOutlets outlets)
    : m_window(window), m_translator(window.workspace().settings().applied().language),
      m_controller(window.workspace(), store, std::move(outlets)),
      m_panel(new CallsPanel(m_controller, window.actions())) {
    Workspace& workspace = window.workspace();
    m_controller.bindOperations(window.actions());
    window.extendDerivedState([this](DerivedState& state) { m_controller.extendDerivedState(state); });
    window.setBackgroundProgress([this] { return progressText(); });
    window.workspaceView().addBottomPanel(m_panel);
    window.workspaceView().setSpectrogramUnderlay(
        [this](QPainter& painter, const QRectF& box, int channel) { paintBoxes(painter, box, channel); });
    window.installActions(window.actions(), m_translator.language());

    connect(&m_controller, &CallsController::changed, this, [this] {
        m_window.refreshLoading();
        m_window.workspaceView().repaintOverlays();
    });
    connect(&m_controller, &CallsController::errorShown, this,
            [this](const QString& key, const QString& detail) {
                m_window.statusNotice().setError(m_translator.t(key), detail);
            });
    // The highlighted row follows the view's selection, so the panel must also look again when
    // only that changes.
    connect(&workspace.view(), &ViewState::selectionChanged, m_panel, &CallsPanel::refresh);
    connect(&m_controller.settings(), &CallSettingsModel::changed, this, &CallsWindowSide::followDialog);
    connect(&workspace.settings(), &SettingsModel::languageChanged, this, &CallsWindowSide::retranslate);
    connect(&workspace.settings(), &SettingsModel::changed, this, &CallsWindowSide::applyTheme);
    // The signals report later changes only; the first texts and colours are set here.
    m_panel->retranslate(m_translator);
    applyTheme();
}

CallsWindowSide::~CallsWindowSide() {
    // The window outlives this: nothing of it may call back here any more.
    for (const ActionId id : callActions) {
        m_window.actions().bind(id, {});
    }
    m_window.extendDerivedState({});
    m_window.setBackgroundProgress({});
    m_window.workspaceView().setSpectrogramUnderlay({});
    // The panel holds a reference to m_controller and so has to go before the members do. Both
    // pointers are QPointers: if Qt has already deleted a widget, its pointer is null and the
    // delete does nothing.
    delete m_dialog;
    delete m_panel;
}

CallsPanel& CallsWindowSide::panel() {
    return *m_panel;
}

CallsDialog* CallsWindowSide::dialog() const {
    return m_dialog;
}

// Runs on each settings change, draft edits included. While the dialog is open and exists, neither
// branch applies, so editing a field does not rebuild it.
void CallsWindowSide::followDialog() {
    const bool open = m_controller.settings().isDialogOpen();
    if (open && !m_dialog) {
        showDialog();
    } else if (!open) {
        dropDialog();
    }
}

void CallsWindowSide::dropDialog() {
    // It may be answering the click that closes it: it goes once that click is done.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
        // Cleared now, not when the deferred deletion happens, so that a new dialog can take its
        // place at once.
        m_dialog = nullptr;
    }
}

void CallsWindowSide::showDialog() {
    dropDialog();
    const AudioDocumentState& doc = m_window.workspace().document().state();
    CallsDialogFacts facts;
    const int channels = channelCount();
    for (const PanelEntry& entry : panelEntries(visibleChannelEntries(channels, true, true), channels)) {
        facts.channelLabels << entry.label;
    }
    // The rate in real time: a file at 44,100 Hz with a factor of 10 counts as 441,000 Hz.
    facts.interpretedSampleRate = doc.sampleRate * m_window.workspace().interpretationFactor();
    auto* dialog = new CallsDialog(m_controller.settings(), facts, m_translator, &m_window);
    dialog->setDarkTheme(m_dark.value_or(false));
    // The dialog is not closed directly: closeDialog() emits the change that brings followDialog()
    // to drop it.
    connect(dialog, &CallsDialog::cancelRequested, this, [this] { m_controller.settings().closeDialog(); });
    // The channel count is read when the user applies, so the chosen channel is limited by the
    // document as it is then.
    connect(dialog, &CallsDialog::applyRequested, this,
            [this](bool saveAsDefault) { m_controller.settings().apply(saveAsDefault, channelCount()); });
    m_dialog = dialog;
    dialog->show();
    dialog->raise();
}

void CallsWindowSide::applyTheme() {
    const bool dark = m_window.darkTheme();
    // m_dark is empty before the first call and so equals neither true nor false, which makes the
    // first call style the panel in either theme.
    if (dark == m_dark) {
        return;
    }
    m_dark = dark;
    m_panel->setDarkTheme(dark);
    if (m_dialog) {
        m_dialog->setDarkTheme(dark);
    }
}

void CallsWindowSide::retranslate(Language language) {
    if (language == m_translator.language()) {
        return;
    }
    // Set before the panel and a rebuilt dialog take their texts from it.
    m_translator.setLanguage(language);
    m_panel->retranslate(m_translator);
    // The dialog holds no state of its own (its drafts live in the settings): it is drawn again.
    if (m_dialog) {
        showDialog();
    }
    m_window.refreshLoading();
}

int CallsWindowSide::channelCount() const {
    return m_window.workspace().document().state().channelCount();
}

void CallsWindowSide::paintBoxes(QPainter& painter, const QRectF& box, int channel) const {
    const CallsState& state = m_controller.state();
    if (!state.boxesShown || !state.detection) {
        return;
    }
    // The factor is the one stored with the detection, as the calls' times were measured with it.
    // The workspace's present factor could differ and would misplace the boxes.
    paintCallBoxes(painter, box,
                   visibleCallBoxes(state.detection->calls, state.detection->interpretationFactor,
                                    m_window.workspace().view().viewport(), channel),
                   m_controller.selectedCall());
}

std::optional<QString> CallsWindowSide::progressText() const {
    const CallsState& state = m_controller.state();
    if (!state.running) {
        return std::nullopt;
    }
    // Rounded down, so 0.999 shows 99 and 100 appears only once the progress reaches 1.
    const int percent = int(std::floor(state.progress * 100));
    return state.running->listCalls ? m_translator.t(u"status.detectingCalls", {{"percent", percent}})
                                    : m_translator.t(u"status.measuringNoise", {{"percent", percent}});
}

} // namespace kolibra
