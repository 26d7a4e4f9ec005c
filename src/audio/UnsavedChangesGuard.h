#pragma once

#include <QFuture>
#include <QObject>
#include <functional>

namespace kolibra {

/** What the guard continues with once the unsaved-changes prompt is answered. */
enum class PendingKind { Quit, CloseSequence, Custom };

struct GuardState {
    bool unsavedPromptShown = false;
    bool quitPromptShown = false;
    PendingKind pendingKind = PendingKind::Quit;

    bool operator==(const GuardState&) const = default;
};

/**
 * Stands between the user and every loss of unsaved edits: closing the sequence, replacing it (new,
 * open, next, previous, drops) and quitting. With a clean document the operation runs at once (quitting
 * asks for confirmation first); with unsaved edits it waits for the answer to the unsaved-changes
 * prompt: Cancel keeps everything, No continues without saving, Yes saves first and continues only
 * when the save succeeded.
 */
class UnsavedChangesGuard : public QObject {
    Q_OBJECT

public:
    /** What the guard reaches outside itself. */
    struct Hooks {
        std::function<bool()> isDirty;
        /** Saves as File > Save does; settles true only when the file was written. */
        std::function<QFuture<bool>()> save;
        std::function<void()> clearSequence;
        std::function<void()> quit;
        std::function<void()> closeMenus;
    };

    explicit UnsavedChangesGuard(Hooks hooks, QObject* parent = nullptr);

    const GuardState& state() const { return m_state; }

    /** Escape and File > Close sequence. */
    void closeSequence();
    /** Runs `operation` now, or once the unsaved edits are saved or discarded. */
    void requestUnsavedAction(std::function<void()> operation);
    /** File > Quit. */
    void requestQuit();
    /** The window's close button: the close is always held back and becomes one of the prompts. */
    void requestWindowClose();

    void cancelQuit();
    void confirmQuit();
    /** Cancel in the unsaved-changes prompt. */
    void cancelUnsaved();
    /** No: continue without saving. */
    void discardAndClose();
    /** Yes: save, then continue; the prompt stays when the save fails or is cancelled. */
    void saveAndClose();

signals:
    void stateChanged();

private:
    void setState(const GuardState& next);
    void ask(PendingKind kind);
    void continueByKind();

    Hooks m_hooks;
    GuardState m_state;
    std::function<void()> m_pendingOperation;
};

} // namespace kolibra
