#include "host/AppIcon.h"
#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/ProcessUrlLauncher.h"
#include "host/ui/QtDialogProvider.h"
#include "shell/ui/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

using namespace kolibra;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolibra"));
    QApplication::setApplicationVersion(QStringLiteral("1.3.0"));
    QApplication::setDesktopFileName(QStringLiteral("com.kolibra.desktop"));
    initHostResources();
    QApplication::setWindowIcon(QIcon(QString(kAppIconResource)));

    // Desktop file managers and "Open with" name the recording to open.
    QCommandLineParser arguments;
    arguments.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A WAV recording to open."),
                                    QStringLiteral("[FILE.wav]"));
    arguments.process(app);

    QtDialogProvider dialogs;
    ProcessUrlLauncher urls;
    CommandBridge bridge(dialogs, urls, UpdateConfig::fromEnvironment());
    HostClient host(bridge);
    MainWindow window(host);
    if (!arguments.positionalArguments().isEmpty()) {
        window.setStartupFile(arguments.positionalArguments().constFirst());
    }
    window.show();
    if (QApplication::exec() != 0) {
        qFatal("error while running Kolibra");
    }
    return 0;
}
