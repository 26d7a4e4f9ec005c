/*
 * Copies ranges out of a byte span, refusing one that does not fit before it copies anything.
 */
#pragma once

#include "host/WavByteSource.h"

#include <cstring>

namespace kolibra {

/** A WavByteSource over bytes already in memory; the caller keeps them alive. */
class WavMemorySource final : public WavByteSource {
public:
    explicit WavMemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint64_t length() const override { return m_bytes.size(); }

    std::optional<QString> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        // The offset is tested first so that the subtraction cannot wrap, as offset + size could.
        if (offset > m_bytes.size() || out.size() > m_bytes.size() - offset) {
            return QStringLiteral("Unexpected end of the WAV bytes.");
        }
        // An empty span may hold a null pointer, which memcpy must not get.
        if (!out.empty()) {
            std::memcpy(out.data(), m_bytes.data() + offset, out.size());
        }
        return std::nullopt;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

} // namespace kolibra
