/*
 * Turns requests to close, replace or quit into either an immediate action or a prompt flag in
 * m_state, which listeners read after stateChanged. The answer methods lower the flag first, then
 * continueByKind picks the continuation from pendingKind. Lowering the flag leaves pendingKind as
 * it was, so the choice is still known once the prompt is gone.
 */
#include "audio/UnsavedChangesGuard.h"

#include "audio/FutureSupport.h"

namespace kolibra {

UnsavedChangesGuard::UnsavedChangesGuard(Hooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)) {}

void UnsavedChangesGuard::setState(const GuardState& next) {
    if (next != m_state) {
        m_state = next;
        emit stateChanged();
    }
}

// Sets the kind and the flag in one setState call, so listeners get a single signal and do not see
// the prompt with a stale kind.
void UnsavedChangesGuard::ask(PendingKind kind) {
    GuardState next = m_state;
    next.pendingKind = kind;
    next.unsavedPromptShown = true;
    setState(next);
}

void UnsavedChangesGuard::closeSequence() {
    if (m_hooks.isDirty()) {
        ask(PendingKind::CloseSequence);
    } else {
        m_hooks.clearSequence();
    }
}

void UnsavedChangesGuard::requestUnsavedAction(std::function<void()> operation) {
    if (!m_hooks.isDirty()) {
        operation();
        return;
    }
    // Stored before ask(), because stateChanged may reach a listener that answers at once and
    // needs the operation in place.
    m_pendingOperation = std::move(operation);
    ask(PendingKind::Custom);
}

void UnsavedChangesGuard::requestQuit() {
    m_hooks.closeMenus();
    requestWindowClose();
}

void UnsavedChangesGuard::requestWindowClose() {
    if (m_hooks.isDirty()) {
        ask(PendingKind::Quit);
        return;
    }
    GuardState next = m_state;
    next.quitPromptShown = true;
    setState(next);
}

void UnsavedChangesGuard::cancelQuit() {
    GuardState next = m_state;
    next.quitPromptShown = false;
    setState(next);
}

void UnsavedChangesGuard::confirmQuit() {
    cancelQuit();
    m_hooks.quit();
}

void UnsavedChangesGuard::cancelUnsaved() {
    GuardState next = m_state;
    next.unsavedPromptShown = false;
    setState(next);
}

void UnsavedChangesGuard::discardAndClose() {
    cancelUnsaved();
    continueByKind();
}

void UnsavedChangesGuard::saveAndClose() {
    whenSettled(
        m_hooks.save(), this,
        [this](bool saved) {
            // Answered meanwhile (Cancel or No): the save is all that happens.
            if (saved && m_state.unsavedPromptShown) {
                discardAndClose();
            }
        },
        [](std::exception_ptr) {});
}

void UnsavedChangesGuard::continueByKind() {
    switch (m_state.pendingKind) {
    case PendingKind::CloseSequence:
        m_hooks.clearSequence();
        break;
    case PendingKind::Custom:
        // The member is emptied before the call, so the operation runs once and may itself request
        // another without that one being wiped afterwards.
        if (auto operation = std::exchange(m_pendingOperation, nullptr)) {
            operation();
        }
        break;
    case PendingKind::Quit:
        m_hooks.quit();
        break;
    }
}

} // namespace kolibra
