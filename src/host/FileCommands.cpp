/*
 * Answers three read requests: the bytes of a WAV file, the properties of a WAV file and a decoded
 * table. Each function tests the extension before it touches the disk and reports a refusal as a
 * Failure. The two content readers go through readRegularFile with a size limit and a message
 * prepared for files beyond it.
 */
#include "host/FileCommands.h"

#include "host/FileExtension.h"
#include "host/FsPath.h"
#include "host/PathRules.h"
#include "host/RegularFile.h"
#include "host/TextEncoding.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace kolibra {
namespace {

// Whole seconds since 1970; times before 1970 or unknown to the file system give nullopt.
std::optional<std::uint64_t> epochSeconds(const QDateTime& time) {
    if (!time.isValid()) {
        return std::nullopt;
    }
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    // Must come before the division and cast: -1 ms would become 0 and pass for 1970, and -5000 ms
    // would wrap to a huge unsigned number.
    if (milliseconds < 0) {
        return std::nullopt;
    }
    // The division drops the fraction, so 1999 ms gives 1.
    return static_cast<std::uint64_t>(milliseconds / 1000);
}

} // namespace

Result<QByteArray> readAudioFile(const QString& path) {
    if (!hasExtension(path, u"wav")) {
        return Failure{QStringLiteral("Only WAV files can be opened.")};
    }
    return readRegularFile(
        path, audioFileReadLimit,
        QStringLiteral("%1 is larger than 32 MiB: only smaller WAV files are read whole.").arg(path));
}

Result<FileProperties> getFileProperties(const QString& path) {
    if (!hasExtension(path, u"wav")) {
        return Failure{QStringLiteral("The file must use the .wav extension.")};
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fspath::toNative(path), error);
    if (error || !std::filesystem::exists(status)) {
        return Failure{fspath::errorText(error)};
    }
    const QFileInfo info(path);
    FileProperties properties;
    properties.name = path::lastComponent(path);
    properties.itemType = QStringLiteral("wav");
    // A path without a parent gives an empty location, not a failure.
    properties.location = path::parent(path).value_or(QString());
    properties.createdAt = epochSeconds(info.birthTime());
    properties.modifiedAt = epochSeconds(info.lastModified());
    properties.size = static_cast<std::uint64_t>(info.size());
    return properties;
}

Result<CsvFile> readCsvFile(const QString& path) {
    if (!hasExtension(path, u"csv") && !hasExtension(path, u"txt")) {
        return Failure{QStringLiteral("The file must use the .csv or .txt extension.")};
    }
    Result<QByteArray> bytes =
        readRegularFile(path, csvFileReadLimit,
                        QStringLiteral("%1 is larger than 256 MiB: it is too large for a table.").arg(path));
    // The error is repacked because the two Result types differ; decoding needs bytes that were
    // really read.
    if (!bytes.ok()) {
        return Failure{bytes.error()};
    }
    DecodedText decoded = decodeTableText(bytes.value());
    return CsvFile{path::lastComponent(path), path, std::move(decoded.text), decoded.encoding};
}

} // namespace kolibra
