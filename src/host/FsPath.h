#pragma once

#include <QFile>
#include <QString>
#include <filesystem>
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
 * cannot be started. An entry that fails to come ends the listing early, keeping what came before. */
inline std::vector<std::filesystem::directory_entry> listDirectory(const QString& directory,
                                                                   std::error_code& error) {
    std::vector<std::filesystem::directory_entry> entries;
    std::filesystem::directory_iterator it(toNative(directory), error);
    if (error) {
        return entries;
    }
    std::error_code step;
    for (; it != std::filesystem::directory_iterator(); it.increment(step)) {
        if (step) {
            break;
        }
        entries.push_back(*it);
    }
    return entries;
}

} // namespace kolibra::fspath
