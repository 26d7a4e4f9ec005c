/*
 * Builds the main window's shell: a central row that starts with the welcome screen and later
 * receives the workspace and the explorer, and a status notice kept outside that row. Menus and
 * shortcuts are set up on the first installActions call and act through the dispatcher given then.
 * Dropped files are reduced to local paths and passed on by signal; nothing is opened here.
 */
#include "shell/ui/MainWindowFrame.h"

#include "host/ProgramVersion.h"
#include "shell/WindowKind.h"
#include "shell/ui/ActionMenus.h"
#include "shell/ui/ShortcutHandler.h"
#include "shell/ui/StatusNotice.h"
#include "shell/ui/Theme.h"
#include "shell/ui/WelcomeScreen.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>

namespace kolibra {
namespace {

// Web links and other non-local URLs are left out, so an empty list means the drag holds nothing
// the window can take.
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

MainWindowFrame::MainWindowFrame(QWidget* parent)
    : QMainWindow(parent), m_row(nullptr), m_welcome(new WelcomeScreen), m_status(nullptr) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(kolibra::windowTitle(WindowKind::Main, defaultLanguage, programVersion()));
    resize(initialSize);
    setMinimumSize(minimumSize);
    setAcceptDrops(true);
    auto* central = new QWidget(this);
    m_row = new QHBoxLayout(central);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_row->addWidget(m_welcome, 1);
    setCentralWidget(central);
    // Created after the central widget so that it floats above it.
    m_status = new StatusNotice(this);
}

void MainWindowFrame::installActions(ActionDispatcher& dispatcher, Language language) {
    // Later calls, for a change of language, only rebuild the menus. The first dispatcher stays in
    // use, and no second shortcut handler is put on the window.
    if (!m_menus) {
        m_menus = new ActionMenus(*menuBar(), dispatcher, this);
        new ShortcutHandler(*this, dispatcher);
    }
    m_menus->rebuild(language);
}

void MainWindowFrame::setWorkspace(QWidget* workspace) {
    // Appended with a stretch of 1, while the explorer goes in at index 0 without one. The
    // explorer is therefore on the left whichever is set first, and spare width goes to the
    // workspace.
    m_row->addWidget(workspace, 1);
}

void MainWindowFrame::setExplorer(QWidget* explorer) {
    m_row->insertWidget(0, explorer);
}

void MainWindowFrame::applyTheme(bool dark) {
    setPalette(themePalette(dark));
    setStyleSheet(themeStyleSheet(dark));
}

void MainWindowFrame::showIconWhenRead(QFuture<Result<QByteArray>> icon) {
    // Answers arrive on the UI thread; the window may be gone by then (Qt 6.4 asserts on a destroyed
    // continuation context, hence the guard instead of one).
    icon.then(QtFuture::Launch::Sync,
              [self = QPointer<MainWindowFrame>(this)](const Result<QByteArray>& png) {
                  QPixmap pixmap;
                  // The order matters: the window must still exist and the read must have
                  // succeeded before the value is used. Data that is not a PNG leaves the icon as
                  // it was.
                  if (self && png.ok() && pixmap.loadFromData(png.value(), "PNG")) {
                      self->setWindowIcon(QIcon(pixmap));
                  }
              });
}

void MainWindowFrame::dragEnterEvent(QDragEnterEvent* event) {
    // An enter event left unaccepted refuses the drag, so Qt sends no drop for it.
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
    // The position is the event's own, relative to this window, so a receiver has to map it before
    // comparing it with a child widget.
    emit filesDropped(paths, event->position());
}

} // namespace kolibra
