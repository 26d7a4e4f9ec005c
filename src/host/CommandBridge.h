#pragma once

#include "host/BridgeAnswer.h"
#include "host/DialogProvider.h"
#include "host/UpdateChecker.h"
#include "host/UrlLauncher.h"

#include <QFuture>
#include <QObject>
#include <QThread>
#include <memory>

namespace kolibra {

class HostCommandTable;

/**
 * The UI's way to the host: sends a command name with its JSON arguments and answers a future.
 * Commands run one at a time, in the order they were sent, on the host's own thread, so a long read
 * never freezes a window; a dialog is shown on this object's (the UI) thread while its command waits.
 * The update check runs on a background task of its own and may answer after later commands.
 * Continue the future with QFuture::then(context, …) to be called back on the UI thread.
 * Destroying the bridge waits at most `closingWaitMs` for a command still running on the host thread
 * (a read stuck on a dead network share); past that the thread is left to end on its own and its
 * answer is dropped, so quitting never hangs.
 */
class CommandBridge : public QObject {
    Q_OBJECT

public:
    /** `dialogs` is called on this object's thread; `urls` on the host thread. Both must outlive it. */
    static constexpr int defaultClosingWaitMs = 3000;

    CommandBridge(DialogProvider& dialogs, UrlLauncher& urls, UpdateConfig update, QObject* parent = nullptr,
                  int closingWaitMs = defaultClosingWaitMs);
    ~CommandBridge() override;

    QFuture<BridgeAnswer> invoke(const QString& command, Json arguments = Json::object());

private:
    class UiThreadDialogs;
    class UiEndpoint;

    std::shared_ptr<UiEndpoint> m_endpoint;
    std::shared_ptr<UiThreadDialogs> m_uiDialogs;
    std::shared_ptr<HostCommandTable> m_commands;
    QThread* m_hostThread;
    QObject* m_hostContext;
    int m_closingWaitMs;
};

} // namespace kolibra
