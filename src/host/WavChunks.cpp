/*
 * Lists the metadata chunks of a WAV file and carries that list to JSON and back. One walk over
 * the container gathers ids, sizes and small contents and notes where the last "data" chunk lies;
 * a pass over the finished list then marks the chunks that follow it. The two JSON functions share
 * their keys, so a change to one needs the same change in the other.
 */
#include "host/WavChunks.h"

#include "host/RegularFile.h"
#include "host/WavFileSource.h"

#include <QFile>

namespace kolibra {

// Compares all four bytes with their case, so "JUNK" and "junk" need an entry each and "PAD "
// counts with its space. replaceWavChunk refuses the same ids.
bool isStructuralChunk(const QByteArray& id) {
    static const QByteArrayView structural[] = {"fmt ", "data", "ds64", "fact",
                                                "JUNK", "junk", "PAD ", "FLLR"};
    for (QByteArrayView name : structural) {
        if (id == name) {
            return true;
        }
    }
    return false;
}

Result<WavChunkList> readWavChunks(WavByteSource& source) {
    const auto container = readWavContainer(source);
    if (!container) {
        return Failure{container.error()};
    }
    WavChunkList list;
    list.container = container->kind;
    // Runs parallel to list.chunks: position i belongs to chunk i, so both must grow together.
    std::vector<std::uint64_t> positions;
    std::uint64_t lastData = 0;
    std::uint64_t held = 0;
    std::optional<QString> failure;
    const auto visit = [&](const WavChunkHeader& header) {
        // Comes before the structural test, which returns on "data" and would leave lastData
        // unset.
        if (header.is("data")) {
            lastData = header.position;
        }
        if (isStructuralChunk(header.id)) {
            return true;
        }
        // The walk goes on when the list is full, so that a later "data" still moves lastData and
        // a truncated chunk still fails.
        if (list.chunks.size() == kMaxListedChunks) {
            list.listTruncated = true;
            return true;
        }
        WavChunk chunk{header.id, header.size, false, std::nullopt};
        // A smaller chunk may still fit after one was passed over: with 7.5 MiB held, 1 MiB is
        // listed without contents, but a later 0.5 MiB is read.
        if (header.size <= kMaxHeldChunkBytes && held + header.size <= kMaxHeldChunksTotalBytes) {
            QByteArray contents(qsizetype(header.size), Qt::Uninitialized);
            auto* bytes = reinterpret_cast<std::uint8_t*>(contents.data());
            if ((failure = source.readAt(header.contents, std::span(bytes, std::size_t(header.size))))) {
                return false;
            }
            held += header.size;
            chunk.contents = std::move(contents);
        }
        list.chunks.push_back(std::move(chunk));
        positions.push_back(header.position);
        return true;
    };
    if (auto error = walkWavChunks(source, *container, visit)) {
        return Failure{*error};
    }
    // A walk stopped by its visitor answers no error, so a failed read of contents shows up only
    // here.
    if (failure) {
        return Failure{*failure};
    }
    for (std::size_t i = 0; i < list.chunks.size(); ++i) {
        // Has to wait for the end of the walk, as another "data" may follow. With LIST at 36,
        // "data" at 200 and iXML at 5000, only iXML is marked.
        list.chunks[i].afterData = positions[i] > lastData;
    }
    return list;
}

Result<WavChunkList> readWavChunks(const QString& path) {
    QFile file;
    if (auto error = openRegularFile(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return Failure{*error};
    }
    WavFileSource source(file);
    return readWavChunks(source);
}

Json toJson(const WavChunkList& list) {
    Json chunks = Json::array();
    for (const WavChunk& chunk : list.chunks) {
        Json entry = Json::object();
        // Latin-1 maps each byte to one character, so toLatin1() gives back the same four bytes
        // even when they are not ASCII.
        entry["id"] = toJson(QString::fromLatin1(chunk.id));
        entry["size"] = chunk.size;
        entry["afterData"] = chunk.afterData;
        entry["contents"] = chunk.contents ? Json(chunk.contents->toBase64().toStdString()) : Json(nullptr);
        chunks.push_back(std::move(entry));
    }
    Json json = Json::object();
    json["container"] = toJson(containerName(list.container));
    json["chunks"] = std::move(chunks);
    json["listTruncated"] = list.listTruncated;
    return json;
}

WavChunkList wavChunkListFromJson(const Json& json) {
    WavChunkList list;
    const std::optional<WavContainer> container = containerFromName(fromJsonText(json.at("container")));
    if (!container) {
        // Throws the JSON library's own exception type, so a caller catches it just like the
        // missing key or wrong type that at() and get() report.
        throw Json::other_error::create(501, "unknown container", &json);
    }
    list.container = *container;
    for (const Json& entry : json.at("chunks")) {
        WavChunk chunk;
        chunk.id = fromJsonText(entry.at("id")).toLatin1();
        chunk.size = entry.at("size").get<std::uint64_t>();
        chunk.afterData = entry.at("afterData").get<bool>();
        const Json& contents = entry.at("contents");
        if (!contents.is_null()) {
            // An empty text gives contents that are present but empty, whereas null leaves them
            // absent.
            chunk.contents = QByteArray::fromBase64(QByteArray::fromStdString(contents.get<std::string>()));
        }
        list.chunks.push_back(std::move(chunk));
    }
    list.listTruncated = json.at("listTruncated").get<bool>();
    return list;
}

} // namespace kolibra
