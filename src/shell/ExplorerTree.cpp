#include "shell/ExplorerTree.h"

#include <QLocale>

namespace kolibra {

QString frenchLowerCase(const QString& text) {
    static const QLocale french(QLocale::French, QLocale::France);
    return french.toLower(text);
}

QString explorerQuery(const QString& searchText) {
    return frenchLowerCase(searchText.trimmed());
}

std::shared_ptr<const ExplorerTree> ExplorerTree::build(const FileEntry& root) {
    std::shared_ptr<ExplorerTree> tree(new ExplorerTree);
    tree->add(root, 0, -1);
    return tree;
}

// Recursion goes as deep as the folders do, which the host's own walk already went through.
void ExplorerTree::add(const FileEntry& entry, int depth, int parent) {
    const int index = int(m_nodes.size());
    const bool directory = entry.kind == FileEntry::Kind::Directory;
    m_nodes.push_back({entry.name, entry.path, frenchLowerCase(entry.name), depth, parent, 0,
                       int(entry.children.size()), directory});
    if (!directory) {
        m_files.append(FileEntry{entry.name, entry.path, FileEntry::Kind::File, {}});
    }
    for (const FileEntry& child : entry.children) {
        add(child, depth + 1, index);
    }
    m_nodes[std::size_t(index)].subtreeEnd = int(m_nodes.size());
}

std::vector<ExplorerLine> ExplorerTree::lines(const std::vector<char>& expanded) const {
    std::vector<ExplorerLine> result;
    const int count = int(m_nodes.size());
    for (int i = 0; i < count;) {
        const ExplorerNode& node = m_nodes[std::size_t(i)];
        const bool open = node.directory && std::size_t(i) < expanded.size() && expanded[std::size_t(i)];
        result.push_back({i, node.depth, open, node.childCount});
        i = node.directory && !open ? node.subtreeEnd : i + 1;
    }
    return result;
}

std::vector<ExplorerLine> ExplorerTree::searchLines(const QString& query) const {
    // Children come after their parent, so one backward pass settles every directory: it is kept
    // when one of its children was.
    std::vector<int> keptChildren(m_nodes.size(), 0);
    std::vector<char> kept(m_nodes.size(), 0);
    for (std::size_t i = m_nodes.size(); i-- > 0;) {
        const ExplorerNode& node = m_nodes[i];
        kept[i] = node.directory ? keptChildren[i] > 0 : node.foldedName.contains(query);
        if (kept[i] && node.parent >= 0) {
            ++keptChildren[std::size_t(node.parent)];
        }
    }
    std::vector<ExplorerLine> result;
    const int count = int(m_nodes.size());
    for (int i = 0; i < count;) {
        const ExplorerNode& node = m_nodes[std::size_t(i)];
        if (!kept[std::size_t(i)]) {
            i = node.subtreeEnd;
            continue;
        }
        result.push_back({i, node.depth, node.directory, keptChildren[std::size_t(i)]});
        ++i;
    }
    return result;
}

} // namespace kolibra
