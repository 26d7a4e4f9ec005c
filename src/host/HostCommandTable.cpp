/*
 * Turns a command name and its JSON arguments into one BridgeAnswer. run() looks the name up in
 * the static table behind entries(), wraps the arguments in a fresh ArgumentDecoder and calls the
 * member function held in that row. The body takes its arguments from the decoder, passes them to
 * the code that does the work, and a BridgeAnswer factory or one of the small helpers encodes the
 * outcome. Unknown names, refused arguments and failed work come back as error answers, not
 * exceptions. Between calls the table holds only its services and m_sampleRanges.
 */
#include "host/HostCommandTable.h"

#include "host/AppIcon.h"
#include "host/DirectoryListing.h"
#include "host/ExternalUrl.h"
#include "host/FileCommands.h"
#include "host/FileExtension.h"
#include "host/SaveCommands.h"
#include "host/WavChunkWriting.h"
#include "host/WavChunks.h"
#include "host/WavFileFinder.h"
#include "host/WavHeaderReader.h"
#include "host/WavRepair.h"

#include <new>

namespace kolibra {
namespace {

// Works for a T that has a toJson overload; a command with a new answer type needs that overload
// before it can use this.
template <typename T> BridgeAnswer jsonAnswer(const Result<T>& result) {
    return result.ok() ? BridgeAnswer::json(toJson(result.value())) : BridgeAnswer::error(result.error());
}

// An empty optional is a successful answer holding JSON null, not an error, so the caller can tell
// "nothing chosen" or "nothing found" from a failure.
BridgeAnswer nullableAnswer(const std::optional<Json>& value) {
    return BridgeAnswer::json(value ? *value : Json(nullptr));
}

// For file contents: the bytes go through byteList and bypass toJson.
BridgeAnswer bytesAnswer(const Result<QByteArray>& result) {
    return result.ok() ? BridgeAnswer::byteList(result.value()) : BridgeAnswer::error(result.error());
}

// For commands that have no value to report: success is a bare JSON null, and only the error text
// carries information.
BridgeAnswer nullAnswer(const Result<std::monostate>& result) {
    return result.ok() ? BridgeAnswer::json(nullptr) : BridgeAnswer::error(result.error());
}

} // namespace

// One row of the table: the name the caller sends and the body that run() calls for it. The body
// is a pointer to member, so it needs a table object to be invoked on.
struct HostCommandTable::Entry {
    const char* name;
    BridgeAnswer (HostCommandTable::*body)(ArgumentDecoder&);
};

// The one list that both find() and commandNames() read, so a row added here makes a command
// callable and listed at once. It is a member function because the bodies are private and their
// addresses can only be taken with class access.
std::span<const HostCommandTable::Entry> HostCommandTable::entries() {
    using Table = HostCommandTable;
    // Static storage is required: the returned span and the pointers handed out by find() refer to
    // these rows after the function has returned.
    static const Entry kEntries[] = {
        {"select_audio_file", &Table::selectAudioFile},
        {"select_audio_directory", &Table::selectAudioDirectory},
        {"select_csv_file", &Table::selectCsvFile},
        {"list_sibling_audio_files", &Table::listSiblingAudioFiles},
        {"read_audio_file", &Table::readAudioFile},
        {"read_wav_metadata", &Table::readWavMetadata},
        {"read_wav_sample_range_f32", &Table::readWavSampleRangeF32},
        {"get_file_properties", &Table::getFileProperties},
        {"save_audio_file", &Table::saveAudioFile},
        {"save_csv_file", &Table::saveCsvFile},
        {"save_canvas_file", &Table::saveCanvasFile},
        {"find_wav_file_in_directory", &Table::findWavFileInDirectory},
        {"scan_wav_matches_in_directory", &Table::scanWavMatchesInDirectory},
        {"open_external_url", &Table::openExternalUrl},
        {"read_app_icon", &Table::readAppIcon},
        {"check_app_update", &Table::checkAppUpdate},
        {"read_wav_chunks", &Table::readWavChunks},
        {"repair_wav_file", &Table::repairWavFile},
        {"write_wav_chunk", &Table::writeWavChunk},
    };
    return kEntries;
}

// HostServices holds the dialogs and the launcher by reference, so moving it does not take them
// over: both objects must outlive this table.
HostCommandTable::HostCommandTable(HostServices services) : m_services(std::move(services)) {}

QStringList HostCommandTable::commandNames() {
    QStringList names;
    for (const Entry& entry : entries()) {
        names.append(QString::fromLatin1(entry.name));
    }
    return names;
}

// Matches one exact name; another name, even an unknown one, gives false. A command answered with
// true may overlap the others, so its body must stay away from shared state such as
// m_sampleRanges. checkAppUpdate uses nothing of the table but m_services.update.
bool HostCommandTable::runsInBackground(const QString& command) {
    return command == u"check_app_update";
}

// Compares whole names, case included: "Read_App_Icon" finds nothing. With a duplicate name the
// earlier row would win.
const HostCommandTable::Entry* HostCommandTable::find(const QString& command) {
    for (const Entry& entry : entries()) {
        if (command == QLatin1StringView(entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}

BridgeAnswer HostCommandTable::run(const QString& command, const Json& arguments) {
    const Entry* entry = find(command);
    if (!entry) {
        return BridgeAnswer::error(QStringLiteral("Unknown command \"%1\".").arg(command));
    }
    // A command that runs out of memory (a huge table read or written) fails alone, as any failure does.
    try {
        // Built inside the try block, so running out of memory while decoding is caught as well.
        // Each call has its own decoder, so one command's refusal cannot carry over to the next.
        ArgumentDecoder decoder(command, arguments);
        // The outer parentheses are needed because a call binds tighter than ->*.
        return (this->*entry->body)(decoder);
    } catch (const std::bad_alloc&) {
        // Unwinding has already released the body's local buffers here, which leaves room to build
        // this short text. Exceptions of other types are not caught and pass to the caller of
        // run().
        return BridgeAnswer::error(QStringLiteral("Not enough memory for %1.").arg(command));
    }
}

// Every body decodes all of its arguments first and returns the decoder's refusal before doing anything.

BridgeAnswer HostCommandTable::selectAudioFile(ArgumentDecoder& arguments) {
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    const std::optional<QString> path =
        m_services.dialogs.openFile({QStringLiteral("Wave audio"), {QStringLiteral("wav")}});
    // The optional is spelled out so that both arms of the conditional have a common type.
    return nullableAnswer(path ? std::optional<Json>(toJson(FileEntry::file(*path))) : std::nullopt);
}

BridgeAnswer HostCommandTable::selectAudioDirectory(ArgumentDecoder& arguments) {
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    const std::optional<QString> path = m_services.dialogs.chooseDirectory();
    // directoryTree gives a plain value and no Result, so this command has no error answer of its
    // own after the dialog.
    return nullableAnswer(path ? std::optional<Json>(toJson(directoryTree(*path))) : std::nullopt);
}

// Three outcomes: null when no file was chosen, the table's record when it could be read, and the
// error text when reading failed.
BridgeAnswer HostCommandTable::selectCsvFile(ArgumentDecoder& arguments) {
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    const std::optional<QString> path = m_services.dialogs.openFile(
        {QStringLiteral("Table CSV"), {QStringLiteral("csv"), QStringLiteral("txt")}});
    if (!path) {
        return BridgeAnswer::json(nullptr);
    }
    return jsonAnswer(readCsvFile(*path));
}

BridgeAnswer HostCommandTable::listSiblingAudioFiles(ArgumentDecoder& arguments) {
    const QString path = arguments.path("path");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    // The kolibra:: prefix matters here and in the bodies below: without it the name would resolve
    // to this member function, not to the free function that does the work.
    return jsonAnswer(kolibra::listSiblingAudioFiles(path));
}

BridgeAnswer HostCommandTable::readAudioFile(ArgumentDecoder& arguments) {
    const QString path = arguments.path("path");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    return bytesAnswer(kolibra::readAudioFile(path));
}

BridgeAnswer HostCommandTable::readWavMetadata(ArgumentDecoder& arguments) {
    const QString path = arguments.path("path");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    // Judged by the path alone, before the file is opened. readWavChunks and writeWavChunk refuse
    // with the same text.
    if (!hasExtension(path, u"wav")) {
        return BridgeAnswer::error(QStringLiteral("The file must use the .wav extension."));
    }
    const Result<WavMetadata> metadata = kolibra::readWavMetadata(path);
    return metadata.ok() ? BridgeAnswer::json(toJson(metadata.value()))
                         : BridgeAnswer::error(metadata.error());
}

BridgeAnswer HostCommandTable::readWavSampleRangeF32(ArgumentDecoder& arguments) {
    const QString path = arguments.path("path");
    const std::uint64_t startSample = arguments.integer("startSample");
    const std::uint64_t sampleCount = arguments.integer("sampleCount");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    // Reads through a member that lives as long as the table, unlike the free functions used
    // elsewhere, so two calls must not overlap. The result is not const because std::move could
    // not hand the bytes over from a const object.
    Result<QByteArray> response = m_sampleRanges.read(path, startSample, sampleCount);
    return response.ok() ? BridgeAnswer::raw(std::move(response).value())
                         : BridgeAnswer::error(response.error());
}

BridgeAnswer HostCommandTable::getFileProperties(ArgumentDecoder& arguments) {
    const QString path = arguments.path("path");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    return jsonAnswer(kolibra::getFileProperties(path));
}

// There is no null answer as in the select commands: a save that ends without a path has to come
// back as error text.
BridgeAnswer HostCommandTable::saveAudioFile(ArgumentDecoder& arguments) {
    const std::optional<QString> path = arguments.optionalPath("path");
    const QByteArray bytes = arguments.byteList("bytes");
    const bool saveAs = arguments.flag("saveAs");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    return jsonAnswer(kolibra::saveAudioFile(m_services.dialogs, path, bytes, saveAs));
}

BridgeAnswer HostCommandTable::saveCsvFile(ArgumentDecoder& arguments) {
    const std::optional<QString> path = arguments.optionalPath("path");
    const QString content = arguments.text("content");
    const bool saveAs = arguments.flag("saveAs");
    // Absent means UTF-8: the encoding is only named for a table that was read in another one.
    const std::optional<QString> encodingText = arguments.optionalText("encoding");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    const std::optional<TextEncoding> encoding =
        encodingText ? encodingFromName(*encodingText) : std::optional<TextEncoding>(TextEncoding::Utf8);
    // Only a name that was given but not recognised gets here. Falling back to UTF-8 would write
    // the table in another encoding than the one asked for, so nothing is saved.
    if (!encoding) {
        return BridgeAnswer::error(QStringLiteral("Unsupported text encoding."));
    }
    return jsonAnswer(kolibra::saveCsvFile(m_services.dialogs, path, content, saveAs, *encoding));
}

// The key "path" does not name the destination here, as it does for the other save commands, and
// there is no saveAs flag.
BridgeAnswer HostCommandTable::saveCanvasFile(ArgumentDecoder& arguments) {
    const QString format = arguments.text("format");
    const QByteArray bytes = arguments.byteList("bytes");
    // The recording the picture shows, when it has a file: the dialog starts in its folder.
    const std::optional<QString> recordingPath = arguments.optionalPath("path");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    return jsonAnswer(kolibra::saveCanvasFile(m_services.dialogs, format, bytes, recordingPath));
}

BridgeAnswer HostCommandTable::findWavFileInDirectory(ArgumentDecoder& arguments) {
    const QString directory = arguments.path("directory");
    // Decoded by path() although it is only a name, so it has to meet the same decoder rules as
    // the directory.
    const QString fileName = arguments.path("fileName");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    return jsonAnswer(kolibra::findWavFileInDirectory(directory, fileName));
}

BridgeAnswer HostCommandTable::scanWavMatchesInDirectory(ArgumentDecoder& arguments) {
    const QString directory = arguments.path("directory");
    const QStringList fileNames = arguments.pathList("fileNames");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    return jsonAnswer(kolibra::scanWavMatchesInDirectory(directory, fileNames));
}

BridgeAnswer HostCommandTable::openExternalUrl(ArgumentDecoder& arguments) {
    const QString url = arguments.text("url");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    return nullAnswer(kolibra::openExternalUrl(m_services.urls, url));
}

BridgeAnswer HostCommandTable::readAppIcon(ArgumentDecoder& arguments) {
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    return BridgeAnswer::byteList(appIconPng());
}

// An error means the check itself failed, while null means it succeeded with no release to offer.
// Callers depend on that difference.
BridgeAnswer HostCommandTable::checkAppUpdate(ArgumentDecoder& arguments) {
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    const Result<std::optional<UpdateRecord>> result = checkForUpdate(m_services.update);
    if (!result.ok()) {
        return BridgeAnswer::error(result.error());
    }
    return nullableAnswer(result.value() ? std::optional<Json>(toJson(*result.value())) : std::nullopt);
}

BridgeAnswer HostCommandTable::readWavChunks(ArgumentDecoder& arguments) {
    const QString path = arguments.path("path");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    if (!hasExtension(path, u"wav")) {
        return BridgeAnswer::error(QStringLiteral("The file must use the .wav extension."));
    }
    return jsonAnswer(kolibra::readWavChunks(path));
}

// A dry run and a real repair share one answer type, so the caller has to remember which of the
// two it asked for.
BridgeAnswer HostCommandTable::repairWavFile(ArgumentDecoder& arguments) {
    const QString path = arguments.path("path");
    const bool dryRun = arguments.flag("dryRun");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    return jsonAnswer(kolibra::repairWavFile(m_services.dialogs, path, dryRun));
}

BridgeAnswer HostCommandTable::writeWavChunk(ArgumentDecoder& arguments) {
    const QString path = arguments.path("path");
    // The id travels as text but is needed as bytes, one per Latin-1 character: "bext" becomes the
    // four bytes 62 65 78 74 in hex.
    const QByteArray id = arguments.text("id").toLatin1();
    const QByteArray contents = arguments.byteList("contents");
    if (!arguments.ok()) {
        return BridgeAnswer::error(arguments.error());
    }
    if (!hasExtension(path, u"wav")) {
        return BridgeAnswer::error(QStringLiteral("The file must use the .wav extension."));
    }
    const Result<std::monostate> written = replaceWavChunk(path, id, contents);
    return written.ok() ? BridgeAnswer::json(Json(nullptr)) : BridgeAnswer::error(written.error());
}

} // namespace kolibra
