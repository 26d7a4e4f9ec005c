#include "shell/ui/MainWindowFrame.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>

namespace kolibra {
namespace {

QStringList localPaths(const QMimeData* mime) {
    QStringList paths;
    if (mime && mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile()) {
                paths.append(url.toLocalFile());
            }
        }
    }
    return paths;
}

} // namespace

MainWindowFrame::MainWindowFrame(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Kolibra (1.3.0)"));
    resize(initialSize);
    setMinimumSize(minimumSize);
    setAcceptDrops(true);
}

void MainWindowFrame::showIconWhenRead(QFuture<Result<QByteArray>> icon) {
    // Answers arrive on the UI thread; the window may be gone by then (Qt 6.4 asserts on a destroyed
    // continuation context, hence the guard instead of one).
    icon.then(QtFuture::Launch::Sync,
              [self = QPointer<MainWindowFrame>(this)](const Result<QByteArray>& png) {
                  QPixmap pixmap;
                  if (self && png.ok() && pixmap.loadFromData(png.value(), "PNG")) {
                      self->setWindowIcon(QIcon(pixmap));
                  }
              });
}

void MainWindowFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!localPaths(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindowFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (!localPaths(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindowFrame::dropEvent(QDropEvent* event) {
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths, event->position());
}

} // namespace kolibra
