#pragma once

#include "shell/ExplorerTree.h"
#include "shell/FileListSource.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kolibra {

class DirectoryChooser;
class KvStore;

/**
 * The side explorer's state: the opened directory's tree, folding, width, the expanded directories and
 * the search, with the lines they give. Changed only through its actions; the panel draws from it. It
 * also keeps the open directory in the store for the analysis table, and is the file list that next
 * and previous walk while a directory is open.
 */
class Explorer : public FileListSource {
    Q_OBJECT

public:
    static constexpr double minimumWidth = 260;
    static constexpr double maximumWidth = 520;
    static constexpr int lineHeight = 26;

    Explorer(KvStore& store, DirectoryChooser& directories, QObject* parent = nullptr);

    /** Asks for a folder; its tree replaces the current one and directoryChosen follows. */
    void chooseFolder();
    /** A tree chosen elsewhere (the analysis table): shown, without directoryChosen. */
    void showTree(const FileEntry& tree);
    void closeDirectory();

    void setCollapsed(bool collapsed);
    /** Clamped to 260 to 520 and stored; ignored while folded. */
    void setWidth(double width);
    void setSearchText(const QString& text);
    /** A click on a line: a directory folds or unfolds, a file asks to be opened. */
    void activateLine(int row);
    /** The open file's path, whose line is highlighted. */
    void setOpenFilePath(const QString& path);

    bool hasTree() const { return m_tree != nullptr; }
    const ExplorerTree* tree() const { return m_tree.get(); }
    QString rootPath() const;
    bool isCollapsed() const { return m_collapsed; }
    double width() const { return m_width; }
    QString searchText() const { return m_searchText; }
    bool isExpanded(int node) const;
    const std::vector<ExplorerLine>& lines() const { return m_lines; }
    QString openFilePath() const { return m_openFilePath; }
    /** A chosen folder is being read or laid out. */
    bool isLoading() const { return m_loading; }

    /** Every WAV file of the open directory's tree, depth first, whatever is folded or searched. */
    QList<FileEntry> files() const override;
    /** While a directory is open its files are what next and previous walk through. */
    bool hasDirectory() const { return hasTree(); }

signals:
    /** The lines were laid out anew (tree, folding or search); the list scrolls back only on a new tree. */
    void linesChanged(bool newTree);
    void collapsedChanged(bool collapsed);
    void widthChanged(double width);
    void openFileChanged();
    void loadingChanged(bool loading);
    /** The user opened this directory: to send to the other windows as "audio-directory-changed". */
    void directoryChosen(const kolibra::FileEntry& tree);
    /** A file line was opened; the window opens it behind its unsaved-changes guard. */
    void fileOpenRequested(const QString& path);
    /** A message for the status notice by localisation key; empty clears it. */
    void errorShown(const QString& key);

private:
    void layOut(const FileEntry& tree, bool chosen);
    void install(std::shared_ptr<const ExplorerTree> tree);
    void relayLines(bool newTree);
    void setLoading(bool loading);

    KvStore& m_store;
    DirectoryChooser& m_directories;
    std::shared_ptr<const ExplorerTree> m_tree;
    std::vector<char> m_expanded;
    std::vector<ExplorerLine> m_lines;
    QString m_searchText;
    QString m_openFilePath;
    double m_width;
    bool m_collapsed = true;
    bool m_loading = false;
    /** Each folder laid out takes a ticket; only the newest is installed. */
    quint64 m_ticket = 0;
};

/** The stored width: clamped to 260 to 520; 260 when absent or not a number. */
double storedExplorerWidth(const std::optional<QString>& stored);

} // namespace kolibra
