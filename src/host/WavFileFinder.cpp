#include "host/WavFileFinder.h"

#include "host/FileExtension.h"
#include "host/FsPath.h"
#include "host/PathRules.h"
#include "host/UnicodeText.h"

#include <QHash>
#include <QSet>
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
    QString key;
    bool matched = false;
};

class MatchWalk {
public:
    explicit MatchWalk(std::vector<ScanName> names) : m_names(std::move(names)), m_unmatched(m_names.size()) {
        // Names are looked up by key, so a walk costs one lookup per file however long the table.
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            m_byKey[path::asciiLowered(m_names[i].key)].push_back(i);
        }
    }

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
            const QString entryPath = path::join(folder, fspath::fromNative(entry.path().filename()));
            if (entry.is_directory(entryError)) {
                subFolders.append(entryPath);
            } else if (isWavFile(entry, entryPath)) {
                matchFile(entryPath);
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
    void matchFile(const QString& filePath) {
        const auto found = m_byKey.constFind(path::asciiLowered(path::stem(filePath)));
        if (found == m_byKey.constEnd()) {
            return;
        }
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
    QHash<QString, std::vector<std::size_t>> m_byKey; // name indices in table order
    std::size_t m_unmatched;
    QList<WavMatch> m_matches;
};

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
    std::vector<ScanName> names;
    QSet<QString> seen;
    for (const QString& value : fileNames) {
        const QString trimmed = unicode::trimWhiteSpace(value);
        if (trimmed.isEmpty() || seen.contains(value)) {
            continue;
        }
        seen.insert(value);
        const QString key = unicode::toLowerFull(path::stem(path::writtenFileName(trimmed)));
        if (!key.isEmpty()) {
            names.push_back({value, key});
        }
    }
    if (names.empty()) {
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
