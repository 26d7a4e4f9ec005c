#include "Subcommands.h"
#include "host/CommandBridge.h"
#include "host/ProcessUrlLauncher.h"
#include "host/ScriptedDialogProvider.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace kolibra::cli {
namespace {

int usageError(const char* message) {
    std::fprintf(stderr, "kolibra-cli bridge: %s\nusage: kolibra-cli bridge %s\n", message, bridgeUsage);
    return usageStatus;
}

} // namespace

// Calls one host command through the command bridge and prints its JSON answer (the raw bytes of the
// sample-range command), or its error text on standard error with status 1. Dialogs take the scripted
// answers in order; without one they are cancelled.
int runBridge(Arguments arguments) {
    const int argc = static_cast<int>(arguments.size());
    ScriptedDialogProvider dialogs;
    int index = 0;
    for (; index < argc && std::strncmp(arguments[static_cast<std::size_t>(index)], "--", 2) == 0; ++index) {
        if (std::strcmp(arguments[static_cast<std::size_t>(index)], "--dialog") == 0 && index + 1 < argc) {
            dialogs.addAnswer(QString::fromLocal8Bit(arguments[static_cast<std::size_t>(++index)]));
        } else if (std::strcmp(arguments[static_cast<std::size_t>(index)], "--cancel-dialog") == 0) {
            dialogs.addAnswer(std::nullopt);
        } else {
            return usageError("unknown option");
        }
    }
    if (index >= argc || argc - index > 2) {
        return usageError("expected a command and at most one JSON argument object");
    }
    const QString command = QString::fromLocal8Bit(arguments[static_cast<std::size_t>(index)]);
    Json commandArguments = Json::object();
    if (index + 1 < argc) {
        commandArguments = Json::parse(arguments[static_cast<std::size_t>(index) + 1], nullptr, false);
        if (commandArguments.is_discarded()) {
            return usageError("the arguments are not valid JSON");
        }
    }

    int appArgc = 1;
    char appName[] = "kolibra-cli";
    char* appArgv[] = {appName, nullptr};
    QCoreApplication app(appArgc, appArgv);
    ProcessUrlLauncher urls;
    CommandBridge bridge(dialogs, urls, UpdateConfig::fromEnvironment());
    int status = 0;
    bridge.invoke(command, std::move(commandArguments)).then(&app, [&status](const BridgeAnswer& answer) {
        if (answer.isError()) {
            std::fprintf(stderr, "%s\n", answer.errorText().toLocal8Bit().constData());
            status = 1;
        } else if (answer.kind() == BridgeAnswer::Kind::Raw) {
            std::fwrite(answer.bytes().constData(), 1, static_cast<std::size_t>(answer.bytes().size()),
                        stdout);
        } else {
            std::printf("%s\n", answer.toJsonText().c_str());
        }
        // The answer can arrive before the event loop runs; a queued exit is still seen by exec().
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&status] { QCoreApplication::exit(status); },
            Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    return status;
}

} // namespace kolibra::cli
