#include "audio/HostAudioFiles.h"
#include "audio/ReadAheadFiles.h"
#include "calls/ui/CallsWindowSide.h"
#include "host/CommandBridge.h"
#include "host/FolderMemoryDialogs.h"
#include "host/HostClient.h"
#include "host/KvStoreFile.h"
#include "host/ProcessUrlLauncher.h"
#include "host/ProgramFiles.h"
#include "host/ProgramVersion.h"
#include "host/ui/QtDialogProvider.h"
#include "review/HostRecordingChunks.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/HostDirectoryChooser.h"
#include "shell/HostProgramServices.h"
#include "shell/KvStore.h"
#include "shell/SettingsModel.h"
#include "shell/ui/WindowRegistry.h"
#include "table/HostTableFiles.h"
#include "table/ui/TableWindowOpener.h"
#include "views/export/HostCanvasFileSaver.h"
#include "views/workspace/ui/MainWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QTimer>
#include <memory>
#include <utility>

namespace {

// `kolibra [--screenshot OUT.png] [FILE.wav]`: the file opens at start; with --screenshot the window is
// drawn once the file's first picture is there, written as a PNG, and the program ends.
struct Arguments {
    QString file;
    QString screenshot;
};

Arguments parseArguments(const QStringList& arguments) {
    Arguments parsed;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--screenshot") && i + 1 < arguments.size()) {
            parsed.screenshot = arguments[++i];
        } else if (parsed.file.isEmpty()) {
            parsed.file = arguments[i];
        }
    }
    return parsed;
}

void writeScreenshot(kolibra::MainWindow& window, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    const bool encoded = writer.write(window.grab().toImage());
    const auto written = encoded ? kolibra::writeBytesToFile(path, png)
                                 : kolibra::Result<std::monostate>(kolibra::Failure{writer.errorString()});
    if (!written.ok()) {
        qCritical("Unable to write the screenshot: %s", qPrintable(written.error()));
    }
    // exit(), not quit(): quit() asks the windows to close, and the main window would answer with the
    // quit confirmation, which nobody is there to answer. Picture mode made no edits to ask about.
    QCoreApplication::exit(written.ok() ? 0 : 1);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolibra"));
    QApplication::setApplicationVersion(kolibra::programVersion());
    QApplication::setDesktopFileName(QStringLiteral("com.kolibra.desktop"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    const Arguments arguments = parseArguments(QCoreApplication::arguments());

    kolibra::QtDialogProvider systemDialogs;
    kolibra::FolderMemoryDialogs dialogs(systemDialogs);
    kolibra::ProcessUrlLauncher urls;
    kolibra::CommandBridge bridge(dialogs, urls, kolibra::UpdateConfig::fromEnvironment());
    kolibra::HostClient host(bridge);
    kolibra::HostAudioFiles files(host, dialogs);
    kolibra::HostProgramServices services(host);
    kolibra::KvStore store(std::make_unique<kolibra::KvStoreFile>(kolibra::KvStoreFile::defaultPath()));
    kolibra::SettingsModel settings(store);

    kolibra::HostDirectoryChooser directories(host);
    kolibra::HostCanvasFileSaver canvasFiles(host);
    kolibra::EventBus bus;
    // The table's review reads the next recording while the current one is shown.
    kolibra::ReadAheadFiles readAhead(files);
    kolibra::MainWindow window(settings, readAhead, {store, directories, canvasFiles, services});
    window.connectWindows(bus, store);
    bus.listen(kolibra::event::analysisTableReadAhead, &readAhead, [&readAhead](const QJsonValue& payload) {
        if (const auto file = kolibra::event::readFileEntry(payload)) {
            readAhead.readAhead(file->path);
        }
    });
    kolibra::HostTableFiles tableFiles(host);
    kolibra::HostRecordingChunks recordings(host);
    kolibra::TableWindowOpener tables(*window.windows(), bus, store, tableFiles, recordings);
    window.setAnalysisTableOpener(
        [&tables](kolibra::Language language, const QString& theme) { tables.open(language, theme); });
    kolibra::CallsWindowSide calls(
        window, store,
        {tableFiles, bus, [&window] { window.actions().trigger(kolibra::ActionId::AnalysisTable); }});
    window.showIconWhenRead(host.readAppIcon());
    window.setExampleRecording(kolibra::exampleRecordingPath(QStringLiteral("bats-384k.wav")));
    window.show();
    if (!arguments.file.isEmpty()) {
        window.openFile(arguments.file);
    }
    if (!arguments.screenshot.isEmpty()) {
        // Once the busy indicator has gone, give the panels a moment to paint their last tiles. Only the
        // first picture counts: the busy indicator may come and go more than once meanwhile.
        auto shoot = [&window, path = arguments.screenshot, taken = std::make_shared<bool>(false)] {
            if (std::exchange(*taken, true)) {
                return;
            }
            QTimer::singleShot(400, &window, [&window, path] { writeScreenshot(window, path); });
        };
        // Never wait for ever: a file that cannot be read still gives a picture of the window.
        QTimer::singleShot(30000, &window, shoot);
        if (arguments.file.isEmpty()) {
            shoot();
        } else {
            QObject::connect(&window, &kolibra::MainWindow::busyChanged, &window, [shoot](bool busy) {
                if (!busy) {
                    shoot();
                }
            });
        }
    }
    const int status = QApplication::exec();
    // A table window still open goes before the bus, store and host it speaks to.
    delete window.windows()->find(kolibra::windowTraits(kolibra::WindowKind::AnalysisTable).label);
    return status;
}
