#pragma once

#include "host/BridgeAnswer.h"
#include "host/CommandBridge.h"
#include "host/ScriptedDialogProvider.h"
#include "host/UrlLauncher.h"
#include "support/test_paths.h"

#include <QByteArray>
#include <QFuture>
#include <QStringList>
#include <QTest>
#include <stdexcept>

namespace kolibra::test {

/** Creates files (with optional contents) and folders under `root`; names ending in "/" are folders. */
void makeTree(const QString& root, const QStringList& names, const QByteArray& contents = {});

QByteArray readBytes(const QString& path);

/** Waits, processing events, until the future is done, and answers its result (throws when it has none). */
template <typename T> T await(QFuture<T> future) {
    const bool finished = QTest::qWaitFor([&] { return future.isFinished(); }, 20000);
    if (!finished || future.resultCount() == 0) {
        throw std::runtime_error("the future ended without a result");
    }
    return future.result();
}

/** Records the addresses it is asked to open; answers a scripted outcome. */
class RecordingUrlLauncher : public UrlLauncher {
public:
    Result launch(const QString& url) override {
        launched.append(url);
        return next;
    }

    QStringList launched;
    Result next;
};

/** A bridge over scripted dialogs and a recording launcher. */
struct BridgeFixture {
    ScriptedDialogProvider dialogs;
    RecordingUrlLauncher urls;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};

    BridgeAnswer call(const QString& command, Json arguments = Json::object()) {
        return await(bridge.invoke(command, std::move(arguments)));
    }
};

} // namespace kolibra::test
