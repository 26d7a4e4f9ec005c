#include "host/WavFileFinder.h"

#include "host/FileExtension.h"
#include "host/FsPath.h"
#include "host/PathRules.h"
#include "host/UnicodeText.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace kolibra {
namespace fs = std::filesystem;
namespace {

constexpr QStringView kWav = u"wav";

bool isWavFile(const fs::directory_entry& entry, const QString& entryPath) {
    std::error_code error;
    return entry.is_regular_file(error) && hasExtension(entryPath, kWav);
}

Failure fileNotFound(const QString& path) {
    return Failure{QStringLiteral("File not found: ") + path};
}

struct ScanName {
    QString value;
    bool matched = false;
};

/** The names to find, each once, and for each key the names (by index, in table order) that carry it. */
struct ScanNames {
    std::vector<ScanName> names;
    QHash<QString, std::vector<std::size_t>> byKey;
};

class MatchWalk {
public:
    // Names are looked up by key, so a walk costs one lookup per file however long the table.
    explicit MatchWalk(ScanNames names)
        : m_names(std::move(names.names)), m_byKey(std::move(names.byKey)), m_unmatched(m_names.size()) {}

    // Answers false when the folder cannot be listed.
    bool walk(const QString& folder, std::error_code& error) {
        const std::vector<fs::directory_entry> entries = fspath::listDirectory(folder, error);
        if (error) {
            return false;
        }
        QStringList subFolders;
        for (const fs::directory_entry& entry : entries) {
            std::error_code entryError;
            if (entry.is_symlink(entryError) || entryError) {
                continue;
            }
            // The path is joined only for folders and found files: most files of a folder name nothing.
            const QString name = fspath::fromNative(entry.path().filename());
            if (entry.is_directory(entryError)) {
                subFolders.append(path::join(folder, name));
            } else if (isWavFile(entry, name)) {
                matchFile(folder, name);
                if (done()) {
                    return true;
                }
            }
        }
        for (const QString& subFolder : subFolders) {
            std::error_code ignored;
            walk(subFolder, ignored);
            if (done()) {
                return true;
            }
        }
        return true;
    }

    bool done() const { return m_unmatched == 0; }
    QList<WavMatch> takeMatches() { return std::move(m_matches); }

private:
    void matchFile(const QString& folder, const QString& fileName) {
        const auto found = m_byKey.constFind(path::asciiLowered(path::stem(fileName)));
        if (found == m_byKey.constEnd()) {
            return;
        }
        const QString filePath = path::join(folder, fileName);
        for (const std::size_t i : *found) {
            ScanName& name = m_names[i];
            if (!name.matched) {
                name.matched = true;
                --m_unmatched;
                m_matches.append({name.value, FileEntry::file(filePath)});
            }
        }
    }

    std::vector<ScanName> m_names;
    QHash<QString, std::vector<std::size_t>> m_byKey;
    std::size_t m_unmatched;
    QList<WavMatch> m_matches;
};

/**
 * The lower-cased stem of the file a table text names (what follows its last "/" or "\\"), worked out
 * on views: a table may name a hundred thousand files, and each copy of each name would show.
 */
QString nameKey(const QString& trimmed) {
    QStringView name(trimmed);
    name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && name != u"..") {
        name = name.left(dot);
    }
    // The full lower-case mapping is ASCII lower-casing for ASCII text, whose folding then changes nothing.
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return name.toString().toLower();
    }
    return path::asciiLowered(unicode::toLowerFull(name.toString()));
}

} // namespace

Result<FileEntry> findWavFileInDirectory(const QString& directory, const QString& fileName) {
    const QString name = unicode::trimWhiteSpace(fileName);
    if (name.isEmpty()) {
        return Failure{QStringLiteral("The cell does not contain a file name.")};
    }
    const QString candidate = path::isAbsolute(name) ? name : path::join(directory, name);
    std::error_code error;
    std::optional<QString> found;
    if (fs::exists(fspath::toNative(candidate), error) && hasExtension(candidate, kWav)) {
        found = candidate;
    } else {
        const QString folder = path::parent(candidate).value_or(QString());
        QString key = unicode::toLowerFull(path::stem(candidate));
        if (key.isEmpty()) {
            key = path::lastComponent(candidate);
        }
        error.clear();
        const std::vector<fs::directory_entry> entries =
            fspath::listDirectory(folder.isEmpty() ? QStringLiteral(".") : folder, error);
        if (error) {
            return Failure{fspath::errorText(error)};
        }
        for (const fs::directory_entry& entry : entries) {
            const QString entryPath = path::join(folder, fspath::fromNative(entry.path().filename()));
            if (isWavFile(entry, entryPath) && path::equalsIgnoringAsciiCase(path::stem(entryPath), key)) {
                found = entryPath;
                break;
            }
        }
        if (!found) {
            return fileNotFound(candidate);
        }
    }
    error.clear();
    if (!fs::exists(fspath::toNative(*found), error) || !hasExtension(*found, kWav)) {
        return fileNotFound(*found);
    }
    return FileEntry::file(*found);
}

Result<QList<WavMatch>> scanWavMatchesInDirectory(const QString& directory, const QStringList& fileNames) {
    ScanNames names;
    names.names.reserve(std::size_t(fileNames.size()));
    names.byKey.reserve(fileNames.size());
    for (const QString& value : fileNames) {
        const QString trimmed = unicode::trimWhiteSpace(value);
        const QString key = trimmed.isEmpty() ? QString() : nameKey(trimmed);
        if (key.isEmpty()) {
            continue;
        }
        // A text given twice is one name: equal texts share a key, so its bucket is where to look.
        std::vector<std::size_t>& bucket = names.byKey[key];
        if (std::any_of(bucket.begin(), bucket.end(),
                        [&](std::size_t i) { return names.names[i].value == value; })) {
            continue;
        }
        bucket.push_back(names.names.size());
        names.names.push_back({value});
    }
    if (names.names.empty()) {
        return QList<WavMatch>();
    }
    MatchWalk walk(std::move(names));
    std::error_code error;
    if (!walk.walk(directory, error)) {
        return Failure{fspath::errorText(error)};
    }
    return walk.takeMatches();
}

} // namespace kolibra
