#pragma once

#include "host/WavByteSource.h"

class QIODevice;

namespace kolibra {

/** A WavByteSource over an open, seekable device (a QFile): reads only what the header walk asks for. */
class WavFileSource final : public WavByteSource {
public:
    explicit WavFileSource(QIODevice& device);

    std::uint64_t length() const override;
    std::optional<QString> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    QIODevice& m_device;
};

} // namespace kolibra
