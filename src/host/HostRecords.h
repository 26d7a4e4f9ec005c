#pragma once

#include "host/BridgeJson.h"
#include "host/TextEncoding.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kolibra {

/** A node of a directory tree; also a single file, a sibling or the file of a match. */
struct FileEntry {
    enum class Kind { File, Directory };

    QString name;
    QString path;
    Kind kind = Kind::File;
    QList<FileEntry> children;

    /** The entry of a file at `path`, named by its last component. */
    static FileEntry file(const QString& path);
    static FileEntry directory(const QString& path);

    bool operator==(const FileEntry& other) const;
};

/** A table file read for the analysis table, with the encoding its bytes were read in. */
struct CsvFile {
    QString name;
    QString path;
    QString content;
    TextEncoding encoding = TextEncoding::Utf8;
};

/** One name of a scan and the WAV file it found. */
struct WavMatch {
    QString value;
    FileEntry node;
};

struct FileProperties {
    QString name;
    QString itemType;
    QString location;
    std::optional<std::uint64_t> createdAt;
    std::optional<std::uint64_t> modifiedAt;
    std::uint64_t size = 0;
};

/** A newer release offered by the update service. */
struct UpdateRecord {
    std::optional<QString> body;
    QString currentVersion;
    std::optional<QString> date;
    QString downloadUrl;
    QString version;
};

Json toJson(const FileEntry& entry);
Json toJson(const QList<FileEntry>& entries);
Json toJson(const CsvFile& file);
Json toJson(const QList<WavMatch>& matches);
Json toJson(const FileProperties& properties);
Json toJson(const UpdateRecord& record);

// The UI side reads answers back with these; they throw nlohmann::json::exception on a wrong shape.
FileEntry fileEntryFromJson(const Json& json);
QList<FileEntry> fileEntriesFromJson(const Json& json);
CsvFile csvFileFromJson(const Json& json);
QList<WavMatch> wavMatchesFromJson(const Json& json);
FileProperties filePropertiesFromJson(const Json& json);
UpdateRecord updateRecordFromJson(const Json& json);

} // namespace kolibra
