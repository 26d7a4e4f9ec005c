#pragma once

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

namespace kolibra {

class EventBus;
class TableModel;

/**
 * The table window's unsaved-changes prompt and close confirmation, and its side of the close handshake
 * with the main window. It holds at most one action waiting for the prompt and at most one close
 * request id; every request id gets exactly one answer.
 */
class TableClosing : public QObject {
    Q_OBJECT

public:
    enum class Prompt { None, UnsavedChanges, CloseConfirmation };
    using Save = std::function<QFuture<bool>()>;

    /** `save` writes the table to its file (or asks where) and settles true when it was written. */
    TableClosing(TableModel& model, EventBus& bus, Save save, QObject* parent = nullptr);

    Prompt prompt() const { return m_prompt; }
    bool hasPendingAction() const { return static_cast<bool>(m_pendingAction); }

    /** Announces the window: "analysis-table-window-state" with open true. */
    void announceOpen();
    /** New table and Open CSV: at once when nothing is unsaved, otherwise after the prompt. */
    void requestUnsavedAction(std::function<void()> action);
    /** The window's own close button or the system: always held back for a prompt. */
    void windowCloseRequested();

    // The prompts' answers.
    void cancel();
    void discard();
    void saveFirst();
    void dismissCloseConfirmation();
    void confirmClose();

signals:
    void promptChanged();
    /** The window must go now; the main window has been told. */
    void closeNow();

private:
    void closeRequestedByMain(const QString& requestId);
    void respond(bool accepted);
    void close();
    void setPrompt(Prompt prompt);

    TableModel& m_model;
    EventBus& m_bus;
    Save m_save;
    Prompt m_prompt = Prompt::None;
    std::function<void()> m_pendingAction;
    std::optional<QString> m_pendingClose;
    bool m_saving = false;
    bool m_closed = false;
};

} // namespace kolibra
