/*
 * Keeps the opened folder's tree and derives from it the lines to show. Both chooseFolder and
 * showTree end in layOut, which indexes the tree on a worker; install then swaps it in and
 * relayLines recomputes the lines. Folding and search changes go straight to relayLines. Slow
 * answers carry the ticket current when they were started, and an answer whose ticket is no longer
 * the newest is dropped.
 */
#include "shell/Explorer.h"

#include "shell/DirectoryChooser.h"
#include "shell/KvStore.h"
#include "shell/StorageKeys.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace kolibra {

Q_LOGGING_CATEGORY(explorerLog, "kolibra.explorer")

double storedExplorerWidth(const std::optional<QString>& stored) {
    bool number = false;
    const double width = stored ? stored->trimmed().toDouble(&number) : 0;
    if (!number || !std::isfinite(width)) {
        return Explorer::minimumWidth;
    }
    return std::clamp(width, Explorer::minimumWidth, Explorer::maximumWidth);
}

Explorer::Explorer(KvStore& store, DirectoryChooser& directories, QObject* parent)
    : FileListSource(parent), m_store(store), m_directories(directories),
      m_width(storedExplorerWidth(store.getItem(storageKey::sidebarWidth))) {
    // The explorer starts empty: a folder stored by an earlier run would have the analysis table match
    // its rows against files the main window does not show.
    m_store.removeItem(storageKey::currentDirectory);
}

void Explorer::chooseFolder() {
    emit errorShown(QString());
    // Taking a ticket before asking makes any earlier choice or layout still running stale. A
    // stale answer returns without touching the loading flag, which by then belongs to the newer
    // request.
    const quint64 ticket = ++m_ticket;
    setLoading(true);
    auto* watcher = new QFutureWatcher<Result<std::optional<FileEntry>>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        const QFuture<Result<std::optional<FileEntry>>> answer = watcher->future();
        if (ticket != m_ticket) {
            return;
        }
        // The count is tested first because a cancelled future finishes without a result to read.
        // On failure the present tree stays open.
        if (answer.resultCount() == 0 || !answer.result().ok()) {
            qCWarning(explorerLog).noquote()
                << "Unable to open the directory:"
                << (answer.resultCount() ? answer.result().error() : QStringLiteral("no answer"));
            setLoading(false);
            return;
        }
        if (!answer.result().value()) {
            setLoading(false); // cancelled: nothing changes
            return;
        }
        // Loading stays on here: layOut's own completion switches it off once the tree is
        // installed.
        layOut(*answer.result().value(), true);
    });
    // Set after connecting, so that an answer that is already there is not missed.
    watcher->setFuture(m_directories.selectAudioDirectory());
}

void Explorer::showTree(const FileEntry& tree) {
    ++m_ticket;
    setLoading(true);
    layOut(tree, false);
}

// Thousands of files take a while to index: that happens on a worker, and a folder chosen meanwhile
// overtakes it.
void Explorer::layOut(const FileEntry& tree, bool chosen) {
    // Reads the ticket without taking a new one; each caller has already advanced it. The tree is
    // captured by value below because the caller's reference may end before the worker does.
    const quint64 ticket = m_ticket;
    auto* watcher = new QFutureWatcher<std::shared_ptr<const ExplorerTree>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket, chosen, tree] {
        watcher->deleteLater();
        if (ticket != m_ticket) {
            return;
        }
        // Installed before directoryChosen is emitted, so its receivers already find the new tree,
        // lines and stored path.
        install(watcher->future().result());
        setLoading(false);
        if (chosen) {
            emit directoryChosen(tree);
        }
    });
    watcher->setFuture(QtConcurrent::run([tree] { return ExplorerTree::build(tree); }));
}

// Takes a new tree, or null to close the current one. The search text survives a change of tree
// and filters the new one at once; only closing clears it.
void Explorer::install(std::shared_ptr<const ExplorerTree> tree) {
    m_tree = std::move(tree);
    m_expanded.assign(m_tree ? m_tree->nodes().size() : 0, 0);
    if (m_tree) {
        for (std::size_t i = 0; i < m_expanded.size(); ++i) {
            // One flag per node, at the node's own index: every directory starts unfolded, and
            // files stay 0.
            m_expanded[i] = m_tree->nodes()[i].directory;
        }
        m_store.setItem(storageKey::currentDirectory, m_tree->root().path);
    } else {
        m_searchText.clear();
        m_store.removeItem(storageKey::currentDirectory);
    }
    relayLines(true);
    emit filesChanged();
}

void Explorer::closeDirectory() {
    if (!m_tree) {
        return;
    }
    // Makes a layout still running stale, so it cannot reopen a folder after the close.
    ++m_ticket;
    setLoading(false);
    install(nullptr);
}

void Explorer::setCollapsed(bool collapsed) {
    if (collapsed != m_collapsed) {
        m_collapsed = collapsed;
        emit collapsedChanged(collapsed);
    }
}

void Explorer::setWidth(double width) {
    if (m_collapsed || !std::isfinite(width)) {
        return;
    }
    const double clamped = std::clamp(width, minimumWidth, maximumWidth);
    // Stored even when the width is unchanged, so an out-of-range stored value gets replaced. The
    // shortest form reads back as the same double.
    m_store.setItem(storageKey::sidebarWidth, QString::number(clamped, 'g', QLocale::FloatingPointShortest));
    if (clamped != m_width) {
        m_width = clamped;
        emit widthChanged(clamped);
    }
}

void Explorer::setSearchText(const QString& text) {
    if (!m_tree || text == m_searchText) {
        return;
    }
    // Typing a space after "bat" changes the text but not the query, so the lines are kept and no
    // signal goes out.
    const bool sameQuery = explorerQuery(text) == explorerQuery(m_searchText);
    m_searchText = text;
    if (!sameQuery) {
        relayLines(false);
    }
}

void Explorer::activateLine(int row) {
    if (row < 0 || std::size_t(row) >= m_lines.size() || !m_tree) {
        return;
    }
    // A row counts shown lines, not nodes, so it goes through line.node. This reference dies when
    // relayLines replaces m_lines; use it only before that call.
    const ExplorerLine& line = m_lines[std::size_t(row)];
    const ExplorerNode& node = m_tree->nodes()[std::size_t(line.node)];
    if (!node.directory) {
        emit fileOpenRequested(node.path);
        return;
    }
    // While searching every kept directory is shown unfolded; the user's folding waits underneath.
    if (explorerQuery(m_searchText).isEmpty()) {
        m_expanded[std::size_t(line.node)] = !m_expanded[std::size_t(line.node)];
        relayLines(false);
    }
}

void Explorer::setOpenFilePath(const QString& path) {
    if (path != m_openFilePath) {
        m_openFilePath = path;
        emit openFileChanged();
    }
}

QString Explorer::rootPath() const {
    return m_tree ? m_tree->root().path : QString();
}

bool Explorer::isExpanded(int node) const {
    // With no tree the flags are empty, so every index answers false.
    return node >= 0 && std::size_t(node) < m_expanded.size() && m_expanded[std::size_t(node)];
}

QList<FileEntry> Explorer::files() const {
    return m_tree ? m_tree->files() : QList<FileEntry>();
}

void Explorer::relayLines(bool newTree) {
    const QString query = explorerQuery(m_searchText);
    if (!m_tree) {
        m_lines.clear();
    } else if (query.isEmpty()) {
        // A search never alters m_expanded, so clearing it brings the earlier folding back.
        m_lines = m_tree->lines(m_expanded);
    } else {
        m_lines = m_tree->searchLines(query);
    }
    emit linesChanged(newTree);
}

void Explorer::setLoading(bool loading) {
    if (loading != m_loading) {
        m_loading = loading;
        emit loadingChanged(loading);
    }
}

} // namespace kolibra
