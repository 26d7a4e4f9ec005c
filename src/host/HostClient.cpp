/*
 * Gives the UI typed calls to the host commands. Each public method packs its parameters into JSON
 * under the key names the command expects and passes a decoder to call(), which sends the command
 * through the bridge. When the answer arrives, call() turns an error answer into a Failure and
 * otherwise runs the decoder on it. Callers therefore handle one Result type, whether the host
 * refused or the answer could not be decoded.
 */
#include "host/HostClient.h"

#include "host/CommandBridge.h"

#include <new>

namespace kolibra {
namespace {

// Byte lists travel in memory as binary values; the bridge reads them as it reads arrays of numbers.
Json binary(const QByteArray& bytes) {
    // The explicit binary type stores one byte per element; a plain JSON array would hold a full
    // JSON value for every number.
    return Json::binary(Json::binary_t::container_type(bytes.begin(), bytes.end()));
}

// The key is still sent when there is no path, with null as its value.
Json optionalPath(const std::optional<QString>& path) {
    return path ? toJson(*path) : Json(nullptr);
}

// T is deduced from the decoder's return type, so callers pass only a function pointer. Null is
// tested first and never reaches the decoder.
template <typename T> std::optional<T> nullable(const Json& json, T (*decode)(const Json&)) {
    return json.is_null() ? std::nullopt : std::optional<T>(decode(json));
}

// Serves both ByteList and Raw answers, since the two keep their content in the same byte array.
QByteArray bytesOf(const BridgeAnswer& answer) {
    return answer.bytes();
}

// A value that is not a string makes the JSON library throw, which call() turns into a Failure.
QString textOf(const BridgeAnswer& answer) {
    return fromJsonText(answer.jsonValue());
}

} // namespace

HostClient::HostClient(CommandBridge& bridge) : m_bridge(bridge) {}

template <typename T, typename Decode>
QFuture<Result<T>> HostClient::call(const char* command, Json arguments, Decode decode) {
    // An owned copy, because the continuation needs the name for its messages after this call has
    // returned.
    const QString name = QString::fromLatin1(command);
    // The bridge as context makes the continuation run on the bridge's thread. The lambda captures
    // only the name and the decoder, not this client, so it does not depend on the client still
    // existing when the answer comes.
    return m_bridge.invoke(name, std::move(arguments)).then(&m_bridge, [name, decode](BridgeAnswer answer) {
        // Tested before decoding: an error answer carries its text in errorText(), not in the JSON
        // value the decoders read.
        if (answer.isError()) {
            return Result<T>(Failure{answer.errorText()});
        }
        // Decoders may throw on a missing key or a wrong type. Catching here keeps such an
        // exception out of the future, so callers see an ordinary Failure.
        try {
            return Result<T>(decode(answer));
        } catch (const Json::exception&) {
            return Result<T>(
                Failure{QStringLiteral("The host answered %1 in an unexpected form.").arg(name)});
        } catch (const std::bad_alloc&) {
            return Result<T>(Failure{QStringLiteral("Not enough memory for the answer of %1.").arg(name)});
        }
    });
}

// There are three outcomes to tell apart: a Failure, a successful Result holding nullopt when the
// host answers null, and a successful Result holding an entry.
QFuture<Result<std::optional<FileEntry>>> HostClient::selectAudioFile() {
    return call<std::optional<FileEntry>>(
        "select_audio_file", Json::object(),
        [](const BridgeAnswer& answer) { return nullable(answer.jsonValue(), &fileEntryFromJson); });
}

QFuture<Result<std::optional<FileEntry>>> HostClient::selectAudioDirectory() {
    return call<std::optional<FileEntry>>(
        "select_audio_directory", Json::object(),
        [](const BridgeAnswer& answer) { return nullable(answer.jsonValue(), &fileEntryFromJson); });
}

QFuture<Result<std::optional<CsvFile>>> HostClient::selectCsvFile() {
    return call<std::optional<CsvFile>>("select_csv_file", Json::object(), [](const BridgeAnswer& answer) {
        return nullable(answer.jsonValue(), &csvFileFromJson);
    });
}

// The JSON library reads a braced list of pairs that begin with strings as an object, so this
// sends {"path": "..."} and not a nested array.
QFuture<Result<QList<FileEntry>>> HostClient::listSiblingAudioFiles(const QString& path) {
    return call<QList<FileEntry>>(
        "list_sibling_audio_files", {{"path", toJson(path)}},
        [](const BridgeAnswer& answer) { return fileEntriesFromJson(answer.jsonValue()); });
}

QFuture<Result<QByteArray>> HostClient::readAudioFile(const QString& path) {
    return call<QByteArray>("read_audio_file", {{"path", toJson(path)}}, &bytesOf);
}

QFuture<Result<WavMetadata>> HostClient::readWavMetadata(const QString& path) {
    return call<WavMetadata>("read_wav_metadata", {{"path", toJson(path)}}, [](const BridgeAnswer& answer) {
        return wavMetadataFromJson(answer.jsonValue());
    });
}

// Both numbers are sent as given, with no range check on this side, and the bytes come back
// undecoded for the caller to interpret.
QFuture<Result<QByteArray>> HostClient::readWavSampleRangeF32(const QString& path, qint64 startSample,
                                                              qint64 sampleCount) {
    return call<QByteArray>(
        "read_wav_sample_range_f32",
        {{"path", toJson(path)}, {"startSample", startSample}, {"sampleCount", sampleCount}}, &bytesOf);
}

QFuture<Result<FileProperties>> HostClient::getFileProperties(const QString& path) {
    return call<FileProperties>(
        "get_file_properties", {{"path", toJson(path)}},
        [](const BridgeAnswer& answer) { return filePropertiesFromJson(answer.jsonValue()); });
}

// The returned text is the host's string answer, taken over as it is. Path and saveAs travel
// independently: this side does not check that a path is present when saveAs is false.
QFuture<Result<QString>> HostClient::saveAudioFile(const std::optional<QString>& path,
                                                   const QByteArray& bytes, bool saveAs) {
    return call<QString>("save_audio_file",
                         {{"path", optionalPath(path)}, {"bytes", binary(bytes)}, {"saveAs", saveAs}},
                         &textOf);
}

QFuture<Result<QString>> HostClient::saveCsvFile(const std::optional<QString>& path, const QString& content,
                                                 bool saveAs, TextEncoding encoding) {
    return call<QString>("save_csv_file",
                         {{"path", optionalPath(path)},
                          {"content", toJson(content)},
                          {"saveAs", saveAs},
                          {"encoding", toJson(encodingName(encoding))}},
                         &textOf);
}

// The key is "path" although the parameter is recordingPath; the host looks values up by key, so
// renaming the parameter must not change it.
QFuture<Result<QString>> HostClient::saveCanvasFile(const QString& format, const QByteArray& bytes,
                                                    const std::optional<QString>& recordingPath) {
    return call<QString>(
        "save_canvas_file",
        {{"format", toJson(format)}, {"bytes", binary(bytes)}, {"path", optionalPath(recordingPath)}},
        &textOf);
}

QFuture<Result<FileEntry>> HostClient::findWavFileInDirectory(const QString& directory,
                                                              const QString& fileName) {
    return call<FileEntry>("find_wav_file_in_directory",
                           {{"directory", toJson(directory)}, {"fileName", toJson(fileName)}},
                           [](const BridgeAnswer& answer) { return fileEntryFromJson(answer.jsonValue()); });
}

QFuture<Result<QList<WavMatch>>> HostClient::scanWavMatchesInDirectory(const QString& directory,
                                                                       const QStringList& fileNames) {
    // Starts as an explicit array so that an empty name list is sent as [] and not as null.
    Json names = Json::array();
    for (const QString& name : fileNames) {
        names.push_back(toJson(name));
    }
    return call<QList<WavMatch>>(
        "scan_wav_matches_in_directory", {{"directory", toJson(directory)}, {"fileNames", std::move(names)}},
        [](const BridgeAnswer& answer) { return wavMatchesFromJson(answer.jsonValue()); });
}

QFuture<Result<std::monostate>> HostClient::openExternalUrl(const QString& url) {
    // The content of a successful answer is ignored; only success or failure reaches the caller.
    return call<std::monostate>("open_external_url", {{"url", toJson(url)}},
                                [](const BridgeAnswer&) { return std::monostate{}; });
}

QFuture<Result<QByteArray>> HostClient::readAppIcon() {
    return call<QByteArray>("read_app_icon", Json::object(), &bytesOf);
}

// A null answer gives a successful Result holding nullopt, so callers must check the optional as
// well as the Result.
QFuture<Result<std::optional<UpdateRecord>>> HostClient::checkAppUpdate() {
    return call<std::optional<UpdateRecord>>(
        "check_app_update", Json::object(),
        [](const BridgeAnswer& answer) { return nullable(answer.jsonValue(), &updateRecordFromJson); });
}

QFuture<Result<WavChunkList>> HostClient::readWavChunks(const QString& path) {
    return call<WavChunkList>("read_wav_chunks", {{"path", toJson(path)}}, [](const BridgeAnswer& answer) {
        return wavChunkListFromJson(answer.jsonValue());
    });
}

// dryRun is only forwarded; both modes decode the same RepairedCopy record.
QFuture<Result<RepairedCopy>> HostClient::repairWavFile(const QString& path, bool dryRun) {
    return call<RepairedCopy>(
        "repair_wav_file", {{"path", toJson(path)}, {"dryRun", dryRun}},
        [](const BridgeAnswer& answer) { return repairedCopyFromJson(answer.jsonValue()); });
}

// The id travels as text and the contents as binary. Latin-1 maps every byte to exactly one
// character, so byte 0xA9 becomes U+00A9 and no id byte is lost, whereas reading the id as UTF-8
// could replace bytes that are not valid there.
QFuture<Result<std::monostate>> HostClient::writeWavChunk(const QString& path, const QByteArray& id,
                                                          const QByteArray& contents) {
    return call<std::monostate>(
        "write_wav_chunk",
        {{"path", toJson(path)}, {"id", toJson(QString::fromLatin1(id))}, {"contents", binary(contents)}},
        [](const BridgeAnswer&) { return std::monostate(); });
}

} // namespace kolibra
