/*
 * Turns the values that windows send each other into JSON payloads and back, one writer and one
 * reader per kind of event. The writers cannot fail. The readers take nothing on trust: a missing
 * field, a wrong type or a value outside the allowed set gives nullopt, so a listener tests one
 * optional instead of inspecting JSON. Field names are repeated in writer and reader and must
 * change together.
 */
#include "shell/CrossWindowEvents.h"

#include "shell/SettingsConstants.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kolibra::event {

namespace {
std::optional<bool> boolField(const QJsonValue& payload, const char* name) {
    // A payload that is not an object converts to an empty one, so its field is undefined and
    // fails the type test below like a missing field.
    const QJsonValue value = payload.toObject().value(QLatin1String(name));
    // No conversion is tried: the number 1 or the text "true" is not a boolean here.
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<QString> textField(const QJsonValue& payload, const char* name) {
    const QJsonValue value = payload.toObject().value(QLatin1String(name));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}
} // namespace

QJsonValue fileEntryPayload(const FileEntry& entry) {
    QJsonArray children;
    for (const FileEntry& child : entry.children) {
        // Recurses through the whole subtree; an entry without children still writes an empty
        // array.
        children.append(fileEntryPayload(child));
    }
    return QJsonObject{{QStringLiteral("name"), entry.name},
                       {QStringLiteral("path"), entry.path},
                       {QStringLiteral("kind"), entry.kind == FileEntry::Kind::File
                                                    ? QStringLiteral("file")
                                                    : QStringLiteral("directory")},
                       {QStringLiteral("children"), children}};
}

std::optional<FileEntry> readFileEntry(const QJsonValue& payload) {
    const QJsonObject object = payload.toObject();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QString kind = object.value(QStringLiteral("kind")).toString();
    // A kind that is missing or not text reads as an empty string and is refused here with unknown
    // kinds. Empty names and paths are accepted.
    if (!name.isString() || !path.isString() || (kind != u"file" && kind != u"directory")) {
        return std::nullopt;
    }
    FileEntry entry{name.toString(),
                    path.toString(),
                    kind == u"file" ? FileEntry::Kind::File : FileEntry::Kind::Directory,
                    {}};
    // Missing children, or children that are not an array, read as none.
    for (const QJsonValue& child : object.value(QStringLiteral("children")).toArray()) {
        // An unreadable child is left out with its own subtree, while its parent and siblings are
        // kept.
        if (auto read = readFileEntry(child)) {
            entry.children.append(*read);
        }
    }
    return entry;
}

QJsonValue windowStatePayload(bool open) {
    return QJsonObject{{QStringLiteral("open"), open}};
}

std::optional<bool> readWindowState(const QJsonValue& payload) {
    return boolField(payload, "open");
}

QJsonValue closeRequestedPayload(const QString& requestId) {
    return QJsonObject{{QStringLiteral("requestId"), requestId}};
}

std::optional<QString> readCloseRequested(const QJsonValue& payload) {
    return textField(payload, "requestId");
}

QJsonValue closeResponsePayload(const CloseResponse& response) {
    return QJsonObject{{QStringLiteral("accepted"), response.accepted},
                       {QStringLiteral("requestId"), response.requestId}};
}

std::optional<CloseResponse> readCloseResponse(const QJsonValue& payload) {
    const auto accepted = boolField(payload, "accepted");
    const auto requestId = textField(payload, "requestId");
    // Both fields are required, since an answer without its id cannot be matched to a request.
    if (!accepted || !requestId) {
        return std::nullopt;
    }
    return CloseResponse{*accepted, *requestId};
}

QJsonValue languagePayload(Language language) {
    return languageCode(language);
}

std::optional<Language> readLanguage(const QJsonValue& payload) {
    // The payload is the bare language code, not an object with a field.
    return payload.isString() ? parseLanguage(payload.toString()) : std::nullopt;
}

QJsonValue themePayload(const QString& theme) {
    return theme;
}

std::optional<QString> readTheme(const QJsonValue& payload) {
    // Only names listed in themes pass, so callers never receive an unknown theme.
    if (!payload.isString() || !isOneOf(themes, QStringView(payload.toString()))) {
        return std::nullopt;
    }
    return payload.toString();
}

QJsonValue fftSizePayload(int fftSize) {
    return QJsonObject{{QStringLiteral("fftSize"), fftSize}};
}

std::optional<int> readFftSize(const QJsonValue& payload) {
    const QJsonValue value = payload.toObject().value(QStringLiteral("fftSize"));
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double size = value.toDouble();
    // Compared as doubles, before any conversion to int: 1024.5 equals no whole size and is
    // refused, where truncation would have made it 1024.
    for (const int allowed : fftSizes) {
        if (size == allowed) {
            return allowed;
        }
    }
    return std::nullopt;
}

QJsonValue loadingPayload(bool loading) {
    return QJsonObject{{QStringLiteral("loading"), loading}};
}

std::optional<bool> readLoading(const QJsonValue& payload) {
    return boolField(payload, "loading");
}

QJsonValue tableToOpenPayload(const TableToOpen& table) {
    return QJsonObject{{QStringLiteral("name"), table.name},
                       {QStringLiteral("content"), table.content},
                       {QStringLiteral("directory"), table.directory}};
}

std::optional<TableToOpen> readTableToOpen(const QJsonValue& payload) {
    const auto name = textField(payload, "name");
    const auto content = textField(payload, "content");
    const auto directory = textField(payload, "directory");
    // The name must have text, but content and directory may be empty as long as they are strings.
    if (!name || name->isEmpty() || !content || !directory) {
        return std::nullopt;
    }
    return TableToOpen{*name, *content, *directory};
}

} // namespace kolibra::event
