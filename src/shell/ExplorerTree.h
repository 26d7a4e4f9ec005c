#pragma once

#include "host/HostRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace kolibra {

/** One node of a directory tree laid out flat, depth first: its descendants follow it. */
struct ExplorerNode {
    QString name;
    QString path;
    int depth = 0;
    int parent = -1;
    /** One past the index of its last descendant: a folded directory's lines end there. */
    int subtreeEnd = 0;
    int childCount = 0;
    bool directory = false;
};

/** One line of the explorer: a node, its depth, whether its children follow and how many are shown. */
struct ExplorerLine {
    int node = 0;
    int depth = 0;
    bool expanded = false;
    int shownChildren = 0;

    bool operator==(const ExplorerLine&) const = default;
};

/**
 * A directory tree as the explorer walks it: every node in depth-first order with its lower-cased
 * name, and the files in that order. Built once per tree, off the UI thread for large folders, then
 * shared read-only.
 */
class ExplorerTree {
public:
    static std::shared_ptr<const ExplorerTree> build(const FileEntry& root);

    const std::vector<ExplorerNode>& nodes() const { return m_nodes; }
    const ExplorerNode& root() const { return m_nodes.front(); }
    /** Every file of the tree, depth first, whatever is folded or searched. */
    const QList<FileEntry>& files() const { return m_files; }

    /** The lines with the directories whose flag is set in `expanded` (one flag per node) unfolded. */
    std::vector<ExplorerLine> lines(const std::vector<char>& expanded) const;
    /**
     * The lines of the tree filtered by `query` (already trimmed and lower-cased): the files whose
     * lower-cased name holds it and the directories on the way down to them, all unfolded. Empty
     * when nothing matches.
     */
    std::vector<ExplorerLine> searchLines(const QString& query) const;

private:
    ExplorerTree() = default;
    void add(const FileEntry& entry, int depth, int parent);

    std::vector<ExplorerNode> m_nodes;
    /** What a search reads of a node: its parent, and where its folded name lies (none for a directory). */
    struct SearchEntry {
        int parent = -1;
        int nameStart = 0;
        int nameEnd = -1;
    };

    // Packed apart from the nodes, so that a keystroke sweeps a few megabytes in order rather than every
    // node: the file names lower-cased by French rules, as UTF-8 one after another (a substring of UTF-8
    // text is a substring of its characters).
    QByteArray m_foldedNames;
    std::vector<SearchEntry> m_search;
    QList<FileEntry> m_files;
};

/** The search text as the explorer compares it: white space trimmed, lower-cased by French rules. */
QString explorerQuery(const QString& searchText);

/** A name lower-cased by French rules. */
QString frenchLowerCase(const QString& text);

} // namespace kolibra
