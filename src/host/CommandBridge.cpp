#include "host/CommandBridge.h"

#include "host/HostCommandTable.h"

#include <QCoreApplication>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace kolibra {

/** Runs the dialogs on the bridge's thread while the host thread waits for the answer. */
class CommandBridge::UiThreadDialogs : public DialogProvider {
public:
    UiThreadDialogs(DialogProvider& dialogs, QObject* uiContext, std::shared_ptr<std::atomic<bool>> closing)
        : m_dialogs(dialogs), m_uiContext(uiContext), m_closing(std::move(closing)) {}

    std::optional<QString> openFile(const FileFilter& filter) override {
        return onUiThread([&] { return m_dialogs.openFile(filter); });
    }
    std::optional<QString> chooseDirectory() override {
        return onUiThread([&] { return m_dialogs.chooseDirectory(); });
    }
    std::optional<QString> saveFile(const FileFilter& filter, const QString& proposedName) override {
        return onUiThread([&] { return m_dialogs.saveFile(filter, proposedName); });
    }

private:
    template <typename Show> std::optional<QString> onUiThread(Show show) {
        std::optional<QString> answer;
        // A bridge that is closing shows no more dialogs: the command sees a cancel.
        QMetaObject::invokeMethod(
            m_uiContext,
            [&] {
                if (!m_closing->load()) {
                    answer = show();
                }
            },
            Qt::BlockingQueuedConnection);
        return answer;
    }

    DialogProvider& m_dialogs;
    QObject* m_uiContext;
    std::shared_ptr<std::atomic<bool>> m_closing;
};

CommandBridge::CommandBridge(DialogProvider& dialogs, UrlLauncher& urls, UpdateConfig update, QObject* parent)
    : QObject(parent), m_hostContext(new QObject), m_closing(std::make_shared<std::atomic<bool>>(false)) {
    m_uiDialogs = std::make_unique<UiThreadDialogs>(dialogs, this, m_closing);
    m_commands = std::make_shared<HostCommandTable>(HostServices{*m_uiDialogs, urls, std::move(update)});
    m_hostThread.setObjectName(QStringLiteral("kolibra-host"));
    m_hostContext->moveToThread(&m_hostThread);
    connect(&m_hostThread, &QThread::finished, m_hostContext, &QObject::deleteLater);
    m_hostThread.start();
}

CommandBridge::~CommandBridge() {
    m_closing->store(true);
    m_hostThread.quit();
    // A command may be waiting for a dialog hop to this thread: deliver it (it answers a cancel).
    while (!m_hostThread.wait(10)) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    // Answers that reached this thread's queue are still delivered.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QFuture<BridgeAnswer> CommandBridge::invoke(const QString& command, Json arguments) {
    auto promise = std::make_shared<QPromise<BridgeAnswer>>();
    QFuture<BridgeAnswer> future = promise->future();
    promise->start();
    // Answers always arrive through this object's event queue, never inside the call that asked, so a
    // continuation attached after invoke() returns runs on this thread like any other.
    auto deliver = [this, promise](const BridgeAnswer& answer) {
        QMetaObject::invokeMethod(
            this,
            [promise, answer] {
                promise->addResult(answer);
                promise->finish();
            },
            Qt::QueuedConnection);
    };
    if (HostCommandTable::runsInBackground(command)) {
        // The task keeps the table alive: it may outlast the bridge. It reaches no dialog or launcher.
        QtConcurrent::run([commands = m_commands, command, arguments = std::move(arguments)] {
            return commands->run(command, arguments);
        }).then(this, deliver);
        return future;
    }
    // Queued calls to one receiver are delivered in the order they were posted: commands keep theirs.
    QMetaObject::invokeMethod(
        m_hostContext,
        [commands = m_commands.get(), deliver, command, arguments = std::move(arguments)] {
            deliver(commands->run(command, arguments));
        },
        Qt::QueuedConnection);
    return future;
}

} // namespace kolibra
