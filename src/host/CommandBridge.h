#pragma once

#include "host/BridgeAnswer.h"
#include "host/DialogProvider.h"
#include "host/UpdateChecker.h"
#include "host/UrlLauncher.h"

#include <QFuture>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

namespace kolibra {

class HostCommandTable;

/**
 * The UI's way to the host: sends a command name with its JSON arguments and answers a future.
 * Commands run one at a time, in the order they were sent, on the host's own thread, so a long read
 * never freezes a window; a dialog is shown on this object's (the UI) thread while its command waits.
 * The update check runs on a background task of its own and may answer after later commands.
 * Continue the future with QFuture::then(context, …) to be called back on the UI thread.
 */
class CommandBridge : public QObject {
    Q_OBJECT

public:
    /** `dialogs` is called on this object's thread; `urls` on the host thread. Both must outlive it. */
    CommandBridge(DialogProvider& dialogs, UrlLauncher& urls, UpdateConfig update, QObject* parent = nullptr);
    ~CommandBridge() override;

    QFuture<BridgeAnswer> invoke(const QString& command, Json arguments = Json::object());

private:
    class UiThreadDialogs;

    std::unique_ptr<UiThreadDialogs> m_uiDialogs;
    std::shared_ptr<HostCommandTable> m_commands;
    QThread m_hostThread;
    QObject* m_hostContext;
    std::shared_ptr<std::atomic<bool>> m_closing;
};

} // namespace kolibra
