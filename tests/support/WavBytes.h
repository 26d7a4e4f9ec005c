#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

// Byte-level builders for hand-made WAV fixtures: each test states exactly the bytes it means.
namespace kolibra::test {

inline QByteArray le16(std::uint16_t v) {
    QByteArray out(2, '\0');
    out[0] = static_cast<char>(v & 0xFF);
    out[1] = static_cast<char>(v >> 8);
    return out;
}

inline QByteArray le32(std::uint32_t v) {
    return le16(static_cast<std::uint16_t>(v)) + le16(static_cast<std::uint16_t>(v >> 16));
}

inline QByteArray le64(std::uint64_t v) {
    return le32(static_cast<std::uint32_t>(v)) + le32(static_cast<std::uint32_t>(v >> 32));
}

/** A chunk: identifier, declared size (the payload's unless given) and payload, padded to even length. */
inline QByteArray chunk(const char* id, const QByteArray& payload,
                        std::optional<std::uint32_t> declared = {}) {
    QByteArray out =
        QByteArray(id, 4) + le32(declared.value_or(static_cast<std::uint32_t>(payload.size()))) + payload;
    if (payload.size() % 2 != 0) {
        out.append('\0');
    }
    return out;
}

/** A 16-byte "fmt " payload; the byte rate is rate × blockAlign. */
inline QByteArray fmtPayload(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                             std::uint16_t blockAlign, std::uint16_t bits) {
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign) + le16(bits);
}

/** A 40-byte extensible "fmt " payload whose sub-format identifier starts with `subFormat`. */
inline QByteArray extensiblePayload(std::uint16_t subFormat, std::uint16_t channels, std::uint32_t rate,
                                    std::uint16_t blockAlign, std::uint16_t bits, std::uint16_t validBits) {
    static const QByteArray guidTail = QByteArray::fromHex("000000001000800000aa00389b71");
    return fmtPayload(0xFFFE, channels, rate, blockAlign, bits) + le16(22) + le16(validBits) + le32(0) +
           le16(subFormat) + guidTail;
}

/** "RIFF", the size (the body's plus 4 unless given), "WAVE", then the chunks. */
inline QByteArray riff(const QByteArray& chunks, std::optional<std::uint32_t> declared = {}) {
    return "RIFF" + le32(declared.value_or(static_cast<std::uint32_t>(chunks.size() + 4))) + "WAVE" + chunks;
}

/**
 * An RF64 (or BW64, by `form`) container: the 32-bit RIFF size (0xFFFFFFFF unless given), "WAVE", a 28-byte
 * "ds64" chunk with the 64-bit RIFF size (the body's unless given), data size and frame count, then the
 * chunks.
 */
inline QByteArray rf64(const QByteArray& chunks, std::uint64_t dataSize, std::uint64_t frames,
                       const char* form = "RF64", std::uint32_t riff32 = 0xFFFFFFFF,
                       std::optional<std::uint64_t> riff64 = {}) {
    const QByteArray ds64 = QByteArray("ds64") + le32(28) +
                            le64(riff64.value_or(std::uint64_t(4 + 36 + chunks.size()))) + le64(dataSize) +
                            le64(frames) + le32(0);
    return QByteArray(form, 4) + le32(riff32) + "WAVE" + ds64 + chunks;
}

/** A canonical 44-byte-header file of 16-bit samples. */
inline QByteArray pcm16Wav(std::uint16_t channels, std::uint32_t rate,
                           const std::vector<std::int16_t>& interleaved) {
    QByteArray data;
    for (std::int16_t s : interleaved) {
        data += le16(static_cast<std::uint16_t>(s));
    }
    return riff(chunk("fmt ", fmtPayload(1, channels, rate, static_cast<std::uint16_t>(channels * 2), 16)) +
                chunk("data", data));
}

} // namespace kolibra::test
