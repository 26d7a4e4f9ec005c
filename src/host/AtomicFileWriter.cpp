#include "host/AtomicFileWriter.h"

#include "host/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kolibra {

namespace {

// Large enough that the per-call cost vanishes against the bytes moved, small enough to stay light.
constexpr std::uint64_t copyBlock = 8 * 1024 * 1024;
// The disk is asked to write every this many bytes while the file is written, not all at the commit.
constexpr qint64 writeBackBytes = 16 * 1024 * 1024;

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString& path) : m_path(path), m_file(path) {}

Result<std::monostate> AtomicFileWriter::open() {
    if (auto refused = nonRegularTarget(m_path)) {
        return Failure{*refused};
    }
    // Unbuffered, and written until a call fails outright: a short write carries no system text, the
    // failing call that follows it does ("File too large", "No space left on device").
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Failure{m_file.errorString()};
    }
    return std::monostate{};
}

Result<std::monostate> AtomicFileWriter::write(std::span<const char> bytes) {
    for (std::size_t offset = 0; offset < bytes.size();) {
        const qint64 written = m_file.write(bytes.data() + offset, qint64(bytes.size() - offset));
        if (written <= 0) {
            const QString error = m_file.errorString();
            m_file.cancelWriting();
            return Failure{error};
        }
        offset += std::size_t(written);
    }
    startWriteBack();
    return std::monostate{};
}

void AtomicFileWriter::startWriteBack() {
#ifdef __linux__
    // The commit's flush then waits only for the last bytes: the disk writes while the rest is produced.
    const qint64 end = m_file.pos();
    if (end - m_writeBackFrom >= writeBackBytes) {
        ::sync_file_range(m_file.handle(), m_writeBackFrom, end - m_writeBackFrom, SYNC_FILE_RANGE_WRITE);
        m_writeBackFrom = end;
    }
#endif
}

Result<std::monostate> AtomicFileWriter::copyFrom(QFile& source, std::uint64_t offset, std::uint64_t length) {
    std::uint64_t done = 0;
#ifdef __linux__
    // The kernel moves the bytes between the files' caches, or shares them on file systems that can.
    // Explicit offsets leave the source's position alone; the target's is moved past the copy below.
    auto in = loff_t(offset);
    auto out = loff_t(m_file.pos());
    while (done < length) {
        const ssize_t copied = ::copy_file_range(source.handle(), &in, m_file.handle(), &out,
                                                 std::size_t(std::min(length - done, copyBlock)), 0);
        if (copied > 0) {
            done += std::uint64_t(copied);
            continue;
        }
        const int error = errno;
        if (copied == 0 || error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
            error == EBADF) {
            break; // not between these files (or the source ended): the plain copy says which
        }
        if (error == EINTR) {
            continue;
        }
        m_file.cancelWriting();
        return Failure{systemText(error)};
    }
    if (!m_file.seek(m_file.pos() + qint64(done))) {
        const QString error = m_file.errorString();
        m_file.cancelWriting();
        return Failure{error};
    }
    startWriteBack();
#endif
    if (done == length) {
        return std::monostate{};
    }
    std::vector<char> block(std::size_t(std::min(length - done, copyBlock)));
    while (done < length) {
        const auto want = qint64(std::min<std::uint64_t>(length - done, block.size()));
        if (!source.seek(qint64(offset + done))) {
            const QString error = source.errorString();
            m_file.cancelWriting();
            return Failure{error};
        }
        const qint64 got = source.read(block.data(), want);
        if (got <= 0) {
            const QString error = got < 0 ? source.errorString() : QStringLiteral("Unexpected end of file.");
            m_file.cancelWriting();
            return Failure{error};
        }
        if (Result<std::monostate> written = write(std::span(block.data(), std::size_t(got)));
            !written.ok()) {
            return written;
        }
        done += std::uint64_t(got);
    }
    return std::monostate{};
}

Result<std::monostate> AtomicFileWriter::commit() {
    if (!m_file.commit()) {
        return Failure{m_file.errorString()};
    }
    return std::monostate{};
}

} // namespace kolibra
