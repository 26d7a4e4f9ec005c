#include "host/AtomicFileWriter.h"

#include "host/RegularFile.h"

namespace kolibra {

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
    return std::monostate{};
}

Result<std::monostate> AtomicFileWriter::commit() {
    if (!m_file.commit()) {
        return Failure{m_file.errorString()};
    }
    return std::monostate{};
}

} // namespace kolibra
