#pragma once

#include <QFile>
#include <QString>
#include <filesystem>
#include <system_error>
#include <vector>

/** Conversions between the bridge's path texts and the platform's native paths. */
namespace kolibra::fspath {

inline std::filesystem::path toNative(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

/** Characters the platform encoding cannot give as Unicode become U+FFFD. */
inline QString fromNative(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

inline QString errorText(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message());
}

/** The entries of a folder in the order the operating system lists them; `error` is set when the listing
 * cannot be started. An entry the system fails to give (a damaged block of the folder, a network
 * share that hiccups) is skipped and the listing goes on after it; only a run of failures ends it. */
std::vector<std::filesystem::directory_entry> listDirectory(const QString& directory, std::error_code& error);

} // namespace kolibra::fspath
