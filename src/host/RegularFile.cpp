#include "host/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kolibra {
namespace {

QString kindName(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("not a file");
}

QString notRegular(const QString& path, mode_t mode) {
    return QStringLiteral("%1 is %2, not a regular file.").arg(path, kindName(mode));
}

// Pieces of this size keep a file that grows while it is read from being taken whole past the limit.
constexpr qint64 readPieceBytes = 1024 * 1024;

} // namespace

std::optional<QString> nonRegularTarget(const QString& path) {
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0 || S_ISREG(target.st_mode)) {
        return std::nullopt; // a missing target is simply created
    }
    return notRegular(path, target.st_mode);
}

QString nulPathText(const QString& what) {
    return QStringLiteral("The %1 holds a NUL character.").arg(what);
}

std::optional<QString> openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
    if (path.contains(QChar(0))) {
        return nulPathText(QStringLiteral("path"));
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (::stat(native.constData(), &before) != 0) {
        return qt_error_string(errno);
    }
    // Opening a FIFO for reading waits for a writer, and opening a device may act on it: neither is tried.
    if (!S_ISREG(before.st_mode)) {
        return notRegular(path, before.st_mode);
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return qt_error_string(errno);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const int error = errno;
        ::close(fd);
        return opened.st_mode != 0 ? notRegular(path, opened.st_mode) : qt_error_string(error);
    }
    // Reads of a regular file block as usual; only the open had to be kept from waiting.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return qt_error_string(error);
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return std::nullopt;
}

Result<QByteArray> readRegularFile(const QString& path, qint64 limitBytes, const QString& tooLarge) {
    QFile file;
    if (auto error = openRegularFile(file, path)) {
        return Failure{*error};
    }
    if (file.size() > limitBytes) {
        return Failure{tooLarge};
    }
    QByteArray bytes;
    bytes.reserve(file.size());
    for (;;) {
        const QByteArray piece = file.read(std::min(readPieceBytes, limitBytes + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError) {
            return Failure{file.errorString()};
        }
        if (piece.isEmpty()) {
            return bytes;
        }
        bytes.append(piece);
        if (bytes.size() > limitBytes) {
            return Failure{tooLarge};
        }
    }
}

} // namespace kolibra
