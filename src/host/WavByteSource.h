#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace kolibra {

/** Random access to the bytes of a WAV file, so one header walk serves files on disk and bytes in memory. */
class WavByteSource {
public:
    virtual ~WavByteSource() = default;

    virtual std::uint64_t length() const = 0;

    /** Fills `out` with the bytes at `offset`; a failure text when the read fails or ends early. */
    virtual std::optional<QString> readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

} // namespace kolibra
