/*
 * Converts the host's records to JSON and back, field by field. The toJson functions write the
 * answers and the ...FromJson functions read them, so a key must be spelled alike in both halves.
 * Every key is written even when its value is absent, because the readers fetch keys with at(),
 * which throws on a missing one. A FileEntry tree is handled by mutual recursion between the entry
 * and list functions, one round per directory level.
 */
#include "host/HostRecords.h"

#include "host/PathRules.h"

#include <algorithm>

namespace kolibra {
namespace {

// Absent text becomes null, while an empty string stays a string, so the two remain distinct after
// the round trip.
Json optionalText(const std::optional<QString>& text) {
    return text ? toJson(*text) : Json(nullptr);
}

std::optional<QString> optionalTextFrom(const Json& json) {
    return json.is_null() ? std::nullopt : std::optional<QString>(fromJsonText(json));
}

// Tests for presence, not for the number: a stored 0 is written as 0 and only a missing value as
// null.
Json optionalInteger(const std::optional<std::uint64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Null is the one non-number accepted; a string, for instance, makes get() throw.
std::optional<std::uint64_t> optionalIntegerFrom(const Json& json) {
    return json.is_null() ? std::nullopt : std::optional<std::uint64_t>(json.get<std::uint64_t>());
}

} // namespace

// The parameter does not get in the way of the namespace path, since lookup before :: ignores
// variables. For "/a/take.wav" the name is "take.wav".
FileEntry FileEntry::file(const QString& path) {
    return {path::lastComponent(path), path, Kind::File, {}};
}

// Does not look at the disk: children starts empty and is for the caller to fill.
FileEntry FileEntry::directory(const QString& path) {
    return {path::lastComponent(path), path, Kind::Directory, {}};
}

// Compares whole trees, as std::equal calls this operator again for each pair of children. Order
// counts, so [a, b] differs from [b, a]. Passing both end iterators makes lists of unequal length
// differ instead of reading past the shorter one.
bool FileEntry::operator==(const FileEntry& other) const {
    // Spelled out: QList's own comparison cannot see the element's while the type is incomplete.
    return name == other.name && path == other.path && kind == other.kind &&
           std::equal(children.begin(), children.end(), other.children.begin(), other.children.end());
}

Json toJson(const FileEntry& entry) {
    Json json = Json::object();
    json["name"] = toJson(entry.name);
    json["path"] = toJson(entry.path);
    json["kind"] = entry.kind == FileEntry::Kind::File ? "file" : "directory";
    json["children"] = toJson(entry.children);
    return json;
}

Json toJson(const QList<FileEntry>& entries) {
    // Starts as an array because a default Json is null, and an empty list must come out as [].
    Json json = Json::array();
    for (const FileEntry& entry : entries) {
        json.push_back(toJson(entry));
    }
    return json;
}

Json toJson(const CsvFile& file) {
    Json json = Json::object();
    json["name"] = toJson(file.name);
    json["path"] = toJson(file.path);
    json["content"] = toJson(file.content);
    json["encoding"] = toJson(encodingName(file.encoding));
    return json;
}

Json toJson(const QList<WavMatch>& matches) {
    Json json = Json::array();
    for (const WavMatch& match : matches) {
        Json item = Json::object();
        item["value"] = toJson(match.value);
        item["node"] = toJson(match.node);
        // Moved because the item may hold a whole entry tree, which a copy would duplicate.
        json.push_back(std::move(item));
    }
    return json;
}

Json toJson(const FileProperties& properties) {
    Json json = Json::object();
    json["name"] = toJson(properties.name);
    json["itemType"] = toJson(properties.itemType);
    json["location"] = toJson(properties.location);
    json["createdAt"] = optionalInteger(properties.createdAt);
    json["modifiedAt"] = optionalInteger(properties.modifiedAt);
    json["size"] = properties.size;
    return json;
}

Json toJson(const UpdateRecord& record) {
    Json json = Json::object();
    json["body"] = optionalText(record.body);
    json["currentVersion"] = toJson(record.currentVersion);
    json["date"] = optionalText(record.date);
    json["downloadUrl"] = toJson(record.downloadUrl);
    json["version"] = toJson(record.version);
    return json;
}

FileEntry fileEntryFromJson(const Json& json) {
    FileEntry entry;
    entry.name = fromJsonText(json.at("name"));
    entry.path = fromJsonText(json.at("path"));
    // Lenient: whatever is not exactly "directory" reads as a file, and no exception is thrown.
    entry.kind = json.at("kind") == "directory" ? FileEntry::Kind::Directory : FileEntry::Kind::File;
    entry.children = fileEntriesFromJson(json.at("children"));
    return entry;
}

// A null also reads as an empty list, since it has size 0 and nothing to iterate.
QList<FileEntry> fileEntriesFromJson(const Json& json) {
    QList<FileEntry> entries;
    entries.reserve(static_cast<qsizetype>(json.size()));
    for (const Json& item : json) {
        entries.append(fileEntryFromJson(item));
    }
    return entries;
}

CsvFile csvFileFromJson(const Json& json) {
    const std::optional<TextEncoding> encoding = encodingFromName(fromJsonText(json.at("encoding")));
    if (!encoding) {
        // Thrown as the JSON library's own exception type, so a caller's single catch covers a
        // wrong shape and an unknown encoding name alike.
        throw Json::other_error::create(501, "unknown text encoding", &json);
    }
    return {fromJsonText(json.at("name")), fromJsonText(json.at("path")), fromJsonText(json.at("content")),
            *encoding};
}

QList<WavMatch> wavMatchesFromJson(const Json& json) {
    QList<WavMatch> matches;
    for (const Json& item : json) {
        matches.append({fromJsonText(item.at("value")), fileEntryFromJson(item.at("node"))});
    }
    return matches;
}

FileProperties filePropertiesFromJson(const Json& json) {
    FileProperties properties;
    properties.name = fromJsonText(json.at("name"));
    properties.itemType = fromJsonText(json.at("itemType"));
    properties.location = fromJsonText(json.at("location"));
    properties.createdAt = optionalIntegerFrom(json.at("createdAt"));
    properties.modifiedAt = optionalIntegerFrom(json.at("modifiedAt"));
    // Unlike the two times, the size may not be null: get() throws on it.
    properties.size = json.at("size").get<std::uint64_t>();
    return properties;
}

// Only body and date may be null; the other three must be text.
UpdateRecord updateRecordFromJson(const Json& json) {
    UpdateRecord record;
    record.body = optionalTextFrom(json.at("body"));
    record.currentVersion = fromJsonText(json.at("currentVersion"));
    record.date = optionalTextFrom(json.at("date"));
    record.downloadUrl = fromJsonText(json.at("downloadUrl"));
    record.version = fromJsonText(json.at("version"));
    return record;
}

} // namespace kolibra
