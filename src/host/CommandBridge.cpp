#include "host/CommandBridge.h"

#include "host/HostCommandTable.h"
#include "host/ThreadHandOff.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QPromise>
#include <QThreadPool>
#include <future>
#include <mutex>

namespace kolibra {
namespace {

Q_LOGGING_CATEGORY(lcBridge, "kolibra.host.bridge")

} // namespace

/**
 * The bridge as the host thread and the update task see it. Once the bridge is gone nothing more is
 * posted to it: answers and dialog requests that come late are dropped.
 */
class CommandBridge::UiEndpoint {
public:
    explicit UiEndpoint(CommandBridge* bridge) : m_bridge(bridge) {}

    /** Runs `call` on the bridge's thread later; false when the bridge is closing or gone. */
    template <typename Call> bool post(Call call) {
        const std::lock_guard lock(m_mutex);
        if (!m_bridge || m_closing) {
            return false;
        }
        postHandedOff(m_bridge, std::move(call));
        return true;
    }

    /** Answers keep coming while the bridge closes; only dialogs stop. */
    template <typename Call> void postAnswer(Call call) {
        const std::lock_guard lock(m_mutex);
        if (m_bridge) {
            postHandedOff(m_bridge, std::move(call));
        }
    }

    void close() {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    bool closing() {
        const std::lock_guard lock(m_mutex);
        return m_closing;
    }
    void detach() {
        const std::lock_guard lock(m_mutex);
        m_bridge = nullptr;
    }

private:
    std::mutex m_mutex;
    CommandBridge* m_bridge;
    bool m_closing = false;
};

/** Runs the dialogs on the bridge's thread while the host thread waits for the answer. */
class CommandBridge::UiThreadDialogs : public DialogProvider {
public:
    UiThreadDialogs(DialogProvider& dialogs, std::shared_ptr<UiEndpoint> endpoint)
        : m_dialogs(dialogs), m_endpoint(std::move(endpoint)) {}

    std::optional<QString> openFile(const FileFilter& filter) override {
        return onUiThread([this, filter] { return m_dialogs.openFile(filter); });
    }
    std::optional<QString> chooseDirectory() override {
        return onUiThread([this] { return m_dialogs.chooseDirectory(); });
    }
    std::optional<QString> saveFile(const FileFilter& filter, const QString& proposedName) override {
        return onUiThread([this, filter, proposedName] { return m_dialogs.saveFile(filter, proposedName); });
    }

private:
    // A bridge that is closing shows no more dialogs: the command sees a cancel. When the bridge goes
    // away before the request is run, the request is destroyed with it, which also reads as a cancel.
    template <typename Show> std::optional<QString> onUiThread(Show show) {
        auto answer = std::make_shared<std::promise<std::optional<QString>>>();
        std::future<std::optional<QString>> future = answer->get_future();
        const bool posted = m_endpoint->post([answer, show, endpoint = m_endpoint] {
            answer->set_value(endpoint->closing() ? std::nullopt : show());
        });
        if (!posted) {
            return std::nullopt;
        }
        try {
            return future.get();
        } catch (const std::future_error&) {
            return std::nullopt;
        }
    }

    DialogProvider& m_dialogs;
    std::shared_ptr<UiEndpoint> m_endpoint;
};

CommandBridge::CommandBridge(DialogProvider& dialogs, UrlLauncher& urls, UpdateConfig update, QObject* parent,
                             int closingWaitMs)
    : QObject(parent), m_endpoint(std::make_shared<UiEndpoint>(this)), m_hostThread(new QThread),
      m_hostContext(new QObject), m_closingWaitMs(closingWaitMs) {
    m_uiDialogs = std::make_shared<UiThreadDialogs>(dialogs, m_endpoint);
    m_commands = std::make_shared<HostCommandTable>(HostServices{*m_uiDialogs, urls, std::move(update)});
    m_hostThread->setObjectName(QStringLiteral("kolibra-host"));
    m_hostContext->moveToThread(m_hostThread);
    markHandOffWhenFinished(*m_hostThread);
    m_hostThread->start();
}

CommandBridge::~CommandBridge() {
    m_endpoint->close();
    // The context is deleted on the host thread as it ends. It holds no connection to the thread object,
    // so the thread's last steps change nothing of that object for this thread to free unordered.
    m_hostContext->deleteLater();
    m_hostThread->quit();
    // A command may be waiting for a dialog hop to this thread: deliver it (it answers a cancel).
    const QDeadlineTimer deadline(m_closingWaitMs);
    bool finished = false;
    while (!(finished = m_hostThread->wait(10)) && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    // Answers that reached this thread's queue are still delivered.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_endpoint->detach();
    if (finished) {
        acceptHandOff(m_hostThread);
        delete m_hostThread;
        return;
    }
    // The command keeps the table, the dialogs wrapper and the endpoint alive through its own
    // references; the thread object deletes itself once the command returns.
    qCWarning(lcBridge) << "A host command did not end within" << m_closingWaitMs
                        << "ms; it is left to finish on its own.";
    QObject::connect(m_hostThread, &QThread::finished, m_hostThread, [thread = m_hostThread] {
        acceptHandOff(thread);
        thread->deleteLater();
    });
}

QFuture<BridgeAnswer> CommandBridge::invoke(const QString& command, Json arguments) {
    auto promise = std::make_shared<QPromise<BridgeAnswer>>();
    QFuture<BridgeAnswer> future = promise->future();
    promise->start();
    // Answers always arrive through this object's event queue, never inside the call that asked, so a
    // continuation attached after invoke() returns runs on this thread like any other.
    auto deliver = [endpoint = m_endpoint, promise](const BridgeAnswer& answer) {
        endpoint->postAnswer([promise, answer] {
            promise->addResult(answer);
            promise->finish();
        });
    };
    if (HostCommandTable::runsInBackground(command)) {
        // The task keeps the table alive: it may outlast the bridge. It reaches no dialog or launcher.
        QThreadPool::globalInstance()->start(
            handedOff([commands = m_commands, deliver, command, arguments = std::move(arguments)] {
                deliver(commands->run(command, arguments));
            }));
        return future;
    }
    // Queued calls to one receiver are delivered in the order they were posted: commands keep theirs.
    QMetaObject::invokeMethod(
        m_hostContext,
        handedOff([commands = m_commands, dialogs = m_uiDialogs, deliver, command,
                   arguments = std::move(arguments)] { deliver(commands->run(command, arguments)); }),
        Qt::QueuedConnection);
    return future;
}

} // namespace kolibra
