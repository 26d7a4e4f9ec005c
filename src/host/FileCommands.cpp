#include "host/FileCommands.h"

#include "host/FileExtension.h"
#include "host/FsPath.h"
#include "host/PathRules.h"
#include "host/TextEncoding.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <unicode/unistr.h>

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

Result<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{file.errorString()};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return Failure{file.errorString()};
    }
    return bytes;
}

Result<QByteArray> readAudioFile(const QString& path) {
    if (!hasExtension(path, u"wav")) {
        return Failure{QStringLiteral("Only WAV files can be opened.")};
    }
    return readWholeFile(path);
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
    Result<QByteArray> bytes = readWholeFile(path);
    if (!bytes.ok()) {
        return Failure{bytes.error()};
    }
    DecodedText decoded = decodeTableText(bytes.value());
    return CsvFile{path::lastComponent(path), path, std::move(decoded.text), decoded.encoding};
}

QString decodeUtf8Lossy(const QByteArray& bytes) {
    // ICU replaces each maximal ill-formed subsequence by one U+FFFD and keeps a leading mark, where
    // QString::fromUtf8 drops the mark and replaces byte by byte.
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.constData(), static_cast<int32_t>(bytes.size())));
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace kolibra
