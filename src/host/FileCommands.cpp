#include "host/FileCommands.h"

#include "host/FsPath.h"
#include "host/PathRules.h"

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
    if (milliseconds < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(milliseconds / 1000);
}

} // namespace

HostResult<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return HostError{file.errorString()};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return HostError{file.errorString()};
    }
    return bytes;
}

HostResult<QByteArray> readAudioFile(const QString& path) {
    if (!path::hasExtension(path, QLatin1StringView("wav"))) {
        return HostError{QStringLiteral("Only WAV files can be opened.")};
    }
    return readWholeFile(path);
}

HostResult<FileProperties> getFileProperties(const QString& path) {
    if (!path::hasExtension(path, QLatin1StringView("wav"))) {
        return HostError{QStringLiteral("The file must use the .wav extension.")};
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fspath::toNative(path), error);
    if (error || !std::filesystem::exists(status)) {
        return HostError{fspath::errorText(error)};
    }
    const QFileInfo info(path);
    FileProperties properties;
    properties.name = path::lastComponent(path);
    properties.itemType = QStringLiteral("wav");
    properties.location = path::parent(path).value_or(QString());
    properties.createdAt = epochSeconds(info.birthTime());
    properties.modifiedAt = epochSeconds(info.lastModified());
    properties.size = static_cast<std::uint64_t>(info.size());
    return properties;
}

HostResult<CsvFile> readCsvFile(const QString& path) {
    if (!path::hasExtension(path, QLatin1StringView("csv")) &&
        !path::hasExtension(path, QLatin1StringView("txt"))) {
        return HostError{QStringLiteral("The file must use the .csv or .txt extension.")};
    }
    HostResult<QByteArray> bytes = readWholeFile(path);
    if (!bytes.ok()) {
        return HostError{bytes.error()};
    }
    return CsvFile{path::lastComponent(path), path, decodeUtf8Lossy(bytes.value())};
}

QString decodeUtf8Lossy(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

} // namespace kolibra
