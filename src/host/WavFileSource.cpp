/*
 * Serves byte ranges of a seekable QIODevice: each read seeks to an absolute offset first, so
 * calls may come in any order, then loops until the span is full. The device is held by reference
 * and must outlive the source.
 */
#include "host/WavFileSource.h"

#include <QFileDevice>
#include <QIODevice>

namespace kolibra {

WavFileSource::WavFileSource(QIODevice& device) : m_device(device) {}

std::uint64_t WavFileSource::length() const {
    // A negative size would become a huge unsigned length.
    return static_cast<std::uint64_t>(std::max<qint64>(0, m_device.size()));
}

std::optional<QString> WavFileSource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (!m_device.seek(static_cast<qint64>(offset))) {
        return m_device.errorString();
    }
    auto* target = reinterpret_cast<char*>(out.data());
    qint64 remaining = static_cast<qint64>(out.size());
    // One read may return fewer bytes than asked for.
    while (remaining > 0) {
        const qint64 got = m_device.read(target, remaining);
        if (got < 0) {
            return m_device.errorString();
        }
        if (got == 0) {
            // The file shrank under us: there is no system error to report, so say what happened.
            const auto* file = qobject_cast<QFileDevice*>(&m_device);
            const bool systemError = file != nullptr && file->error() != QFileDevice::NoError;
            return systemError ? m_device.errorString() : QStringLiteral("Unexpected end of file.");
        }
        target += got;
        remaining -= got;
    }
    return std::nullopt;
}

} // namespace kolibra
