#include "shell/ExplorerTree.h"

#include <QLocale>
#include <string_view>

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
    m_nodes.push_back({entry.name, entry.path, depth, parent, 0, int(entry.children.size()), directory});
    const int nameStart = int(m_foldedNames.size());
    if (!directory) {
        m_foldedNames += frenchLowerCase(entry.name).toUtf8();
    }
    m_search.push_back({parent, nameStart, directory ? -1 : int(m_foldedNames.size())});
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
    // Children come after their parent, so one backward pass settles every directory: it is kept when
    // one of its children was. A kept node counts its kept children plus one. The counts live in a
    // buffer kept between keystrokes: a fresh one this large would come from new pages every time.
    thread_local std::vector<int> kept;
    kept.assign(m_nodes.size(), 0);
    const QByteArray needle = query.toUtf8();
    const std::string_view wanted(needle.constData(), std::size_t(needle.size()));
    const std::string_view names(m_foldedNames.constData(), std::size_t(m_foldedNames.size()));
    for (std::size_t i = m_search.size(); i-- > 0;) {
        const SearchEntry& entry = m_search[i];
        const bool keep = entry.nameEnd < 0 ? kept[i] > 0
                                            : names.substr(std::size_t(entry.nameStart),
                                                           std::size_t(entry.nameEnd - entry.nameStart))
                                                      .find(wanted) != std::string_view::npos;
        if (keep) {
            ++kept[i];
            if (entry.parent >= 0) {
                ++kept[std::size_t(entry.parent)];
            }
        }
    }
    // Every ancestor of a kept node is kept, so the kept nodes in order are the lines; only they are read.
    std::vector<ExplorerLine> result;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] > 0) {
            const ExplorerNode& node = m_nodes[i];
            result.push_back({int(i), node.depth, node.directory, kept[i] - 1});
        }
    }
    return result;
}

} // namespace kolibra
