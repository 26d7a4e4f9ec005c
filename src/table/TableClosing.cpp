/*
 * Decides when the table window may close or replace its contents, by way of one prompt. A waiting
 * action or a close request from the main window is stored while the prompt is up, and the answer
 * methods then run, refuse or complete it. Closing announces the closed state on the bus before
 * closeNow is emitted, and happens once.
 */
#include "table/TableClosing.h"

#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "table/TableModel.h"

#include <QFutureWatcher>

namespace kolibra {

TableClosing::TableClosing(TableModel& model, EventBus& bus, Save save, QObject* parent)
    : QObject(parent), m_model(model), m_bus(bus), m_save(std::move(save)) {
    m_bus.listen(event::analysisTableCloseRequested, this, [this](const QJsonValue& payload) {
        if (const std::optional<QString> id = event::readCloseRequested(payload)) {
            closeRequestedByMain(*id);
        }
    });
}

void TableClosing::announceOpen() {
    m_bus.emitEvent(event::analysisTableWindowState, event::windowStatePayload(true));
}

void TableClosing::requestUnsavedAction(std::function<void()> action) {
    if (!m_model.document().dirty) {
        action();
        return;
    }
    m_pendingAction = std::move(action);
    setPrompt(Prompt::UnsavedChanges);
}

void TableClosing::windowCloseRequested() {
    setPrompt(m_model.document().dirty ? Prompt::UnsavedChanges : Prompt::CloseConfirmation);
}

void TableClosing::closeRequestedByMain(const QString& requestId) {
    if (m_closed) {
        return;
    }
    m_pendingClose = requestId;
    // An action left waiting would make discard() run it instead of closing.
    m_pendingAction = nullptr;
    if (!m_model.document().dirty) {
        setPrompt(Prompt::None);
        // The answer goes out before close() announces the window as gone.
        respond(true);
        close();
        return;
    }
    setPrompt(Prompt::UnsavedChanges);
}

void TableClosing::cancel() {
    setPrompt(Prompt::None);
    m_pendingAction = nullptr;
    if (m_pendingClose) {
        respond(false);
    }
}

void TableClosing::discard() {
    setPrompt(Prompt::None);
    if (m_pendingAction) {
        // The member is emptied before the call, so the action can itself queue another one.
        std::exchange(m_pendingAction, nullptr)();
        return;
    }
    if (m_pendingClose) {
        respond(true);
    }
    close();
}

void TableClosing::saveFirst() {
    // A second press during a running save must not start another.
    if (m_saving) {
        return;
    }
    m_saving = true;
    // The prompt stays up while the save runs and after one that failed.
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_saving = false;
        // A future that finished without a result, such as a cancelled one, counts as not saved;
        // asking it for a result would be invalid.
        const bool saved = watcher->future().resultCount() > 0 && watcher->future().result();
        // If the prompt was cancelled meanwhile, the finished save triggers nothing further.
        // Otherwise discard() carries on, with the changes now written.
        if (saved && m_prompt == Prompt::UnsavedChanges) {
            discard();
        }
    });
    watcher->setFuture(m_save());
}

void TableClosing::dismissCloseConfirmation() {
    setPrompt(Prompt::None);
}

void TableClosing::confirmClose() {
    setPrompt(Prompt::None);
    close();
}

void TableClosing::respond(bool accepted) {
    // Dereferences without a check: callers must make sure a request is pending. Clearing the id
    // here prevents a second answer to it.
    const QString id = *std::exchange(m_pendingClose, std::nullopt);
    m_bus.emitEvent(event::analysisTableCloseResponse, event::closeResponsePayload({accepted, id}));
}

void TableClosing::close() {
    if (m_closed) {
        return;
    }
    // Set before the signals go out, so a close request arriving during them is ignored.
    m_closed = true;
    m_bus.emitEvent(event::analysisTableWindowState, event::windowStatePayload(false));
    emit closeNow();
}

void TableClosing::setPrompt(Prompt prompt) {
    if (m_prompt != prompt) {
        m_prompt = prompt;
        emit promptChanged();
    }
}

} // namespace kolibra
