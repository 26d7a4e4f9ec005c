/*
 * Builds two WAV listings, a recursive tree of a folder and a flat list of the files beside a
 * path. Both read entries through fspath::listDirectory, pair them with sort keys, sort the pairs
 * and move the entries into the answer. The tree ignores listing errors and leaves such a folder
 * without children, while the flat list returns them as a Failure.
 */
#include "host/DirectoryListing.h"

#include "host/FileExtension.h"
#include "host/FsPath.h"
#include "host/PathRules.h"
#include "host/UnicodeText.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kolibra {
namespace fs = std::filesystem;
namespace {

struct Keyed {
    // Stored so that a name is lower-cased once, not at every comparison.
    QByteArray key;
    FileEntry entry;
};

void sortByName(std::vector<Keyed>& items) {
    // Names that differ only in case have equal keys; the stable sort leaves them in listing
    // order.
    std::stable_sort(items.begin(), items.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
}

// `ancestors` holds the canonical paths of the folders being walked, for cycle detection.
FileEntry buildTree(const QString& directory, std::vector<fs::path>& ancestors) {
    FileEntry node = FileEntry::directory(directory);
    std::error_code error;
    const std::vector<fs::directory_entry> entries = fspath::listDirectory(directory, error);
    std::vector<Keyed> folders;
    std::vector<Keyed> files;
    for (const fs::directory_entry& entry : entries) {
        const QString childPath = path::join(directory, fspath::fromNative(entry.path().filename()));
        std::error_code entryError;
        if (entry.is_directory(entryError)) {
            // Resolving links exposes cycles: a link in /a/b to /a becomes /a and is found among
            // the ancestors, whereas its own path /a/b/link would look new.
            const fs::path canonical = fs::canonical(entry.path(), entryError);
            if (entryError || std::find(ancestors.begin(), ancestors.end(), canonical) != ancestors.end()) {
                continue;
            }
            ancestors.push_back(canonical);
            FileEntry child = buildTree(childPath, ancestors);
            // Only folders above the current one stay listed, so a folder reached through two
            // sibling links appears under both.
            ancestors.pop_back();
            // The child is already pruned, so a folder with no WAV file at any depth vanishes
            // here.
            if (!child.children.isEmpty()) {
                // Braced initialisers run left to right: the key is taken before the entry is
                // moved.
                folders.push_back({nameSortKey(child.name), std::move(child)});
            }
        } else if (!entryError && hasExtension(childPath, u"wav")) {
            FileEntry file = FileEntry::file(childPath);
            files.push_back({nameSortKey(file.name), std::move(file)});
        }
    }
    sortByName(folders);
    sortByName(files);
    for (Keyed& item : folders) {
        node.children.append(std::move(item.entry));
    }
    for (Keyed& item : files) {
        node.children.append(std::move(item.entry));
    }
    return node;
}

} // namespace

QByteArray nameSortKey(const QString& name) {
    return unicode::toLowerFull(name).toUtf8();
}

FileEntry directoryTree(const QString& directory) {
    std::error_code error;
    std::vector<fs::path> ancestors;
    const fs::path root = fs::canonical(fspath::toNative(directory), error);
    if (!error) {
        ancestors.push_back(root);
    }
    return buildTree(directory, ancestors);
}

Result<QList<FileEntry>> listSiblingAudioFiles(const QString& path) {
    const std::optional<QString> parent = path::parent(path);
    if (!parent) {
        return Failure{QStringLiteral("The audio file has no parent directory.")};
    }
    std::error_code error;
    const std::vector<fs::directory_entry> entries = fspath::listDirectory(*parent, error);
    if (error) {
        return Failure{fspath::errorText(error)};
    }
    std::vector<Keyed> files;
    for (const fs::directory_entry& entry : entries) {
        const QString childPath = path::join(*parent, fspath::fromNative(entry.path().filename()));
        std::error_code entryError;
        if (entry.is_regular_file(entryError) && hasExtension(childPath, u"wav")) {
            FileEntry file = FileEntry::file(childPath);
            files.push_back({nameSortKey(file.name), std::move(file)});
        }
    }
    std::sort(files.begin(), files.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) {
            return a.key < b.key;
        }
        // Equal keys fall back to path bytes, so A.wav (0x41) precedes a.wav (0x61) whatever the
        // listing order.
        return a.entry.path.toUtf8() < b.entry.path.toUtf8();
    });
    QList<FileEntry> answer;
    answer.reserve(static_cast<qsizetype>(files.size()));
    for (Keyed& item : files) {
        answer.append(std::move(item.entry));
    }
    return answer;
}

} // namespace kolibra
