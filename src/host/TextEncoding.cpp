#include "host/TextEncoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace kolibra {
namespace {

// The characters of the bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) read as the C1 controls of the same value, as browsers read them, so that no byte
// is lost between reading and writing.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The high bit of each of eight bytes.
constexpr std::uint64_t asciiMask = 0x8080808080808080ULL;

// Whether bytes that are not plain ASCII read as UTF-8. A Latin text in Windows-1252 makes a valid
// UTF-8 pair only by chance ("Ã©") and breaks the rules at nearly every accent, while a UTF-8 text
// damaged in a few places holds many more valid sequences than broken ones.
bool readsAsUtf8(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto length = static_cast<std::int64_t>(bytes.size());
    std::int64_t valid = 0;
    std::int64_t broken = 0;
    std::int64_t offset = 0;
    while (offset < length) {
        // Plain ASCII, most of a table, is passed over eight bytes at a time, straight to the first
        // byte that is not.
        if (offset + 8 <= length) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + offset, 8);
            const std::uint64_t high = word & asciiMask;
            if (high == 0) {
                offset += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                offset += std::countr_zero(high) / 8;
            }
        }
        if (data[offset] < 0x80) {
            ++offset;
            continue;
        }
        // A sequence is at most four bytes: a window keeps ICU's 32-bit offsets within reach.
        const auto window = static_cast<std::int32_t>(std::min<std::int64_t>(length - offset, 4));
        std::int32_t step = 0;
        UChar32 c = 0;
        U8_NEXT(data + offset, step, window, c);
        ++(c < 0 ? broken : valid);
        offset += step;
    }
    return broken == 0 || valid >= 2 * broken;
}

bool startsWithUtf8Mark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF");
}

std::optional<bool> utf16LittleEndianMark(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        return true;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        return false;
    }
    return std::nullopt;
}

// Code units in the mark's byte order; a lone surrogate or a last odd byte becomes U+FFFD.
QString decodeUtf16(const QByteArray& bytes, bool littleEndian) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const qsizetype units = bytes.size() / 2;
    QString text;
    text.reserve(units + 1);
    auto unitAt = [data, littleEndian](qsizetype i) {
        const std::uint8_t first = data[2 * i];
        const std::uint8_t second = data[2 * i + 1];
        return char16_t(littleEndian ? first | second << 8 : first << 8 | second);
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        if (QChar::isHighSurrogate(unit) && i + 1 < units && QChar::isLowSurrogate(unitAt(i + 1))) {
            text += QChar(unit);
            text += QChar(unitAt(++i));
        } else if (QChar::isSurrogate(unit)) {
            text += QChar::ReplacementCharacter;
        } else {
            text += QChar(unit);
        }
    }
    if (bytes.size() % 2 != 0) {
        text += QChar::ReplacementCharacter;
    }
    return text;
}

// Measured first, then written into bytes of that size: QString::toUtf8 allocates three bytes per
// unit before it knows, which for a large table is more than the text itself. A lone surrogate is
// written as U+FFFD.
QByteArray encodeUtf8(const QString& text) {
    if (text.size() > std::numeric_limits<std::int32_t>::max() / 3) {
        return text.toUtf8();
    }
    const auto* units = reinterpret_cast<const UChar*>(text.constData());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(nullptr, 0, &needed, units, length, 0xFFFD, nullptr, &status);
    QByteArray bytes(needed, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(bytes.data(), needed, &needed, units, length, 0xFFFD, nullptr, &status);
    return bytes;
}

QByteArray encodeUtf16LittleEndian(const QString& text) {
    const bool marked = text.startsWith(QChar(0xFEFF));
    QByteArray bytes;
    bytes.reserve(2 * (text.size() + (marked ? 0 : 1)));
    auto append = [&bytes](char16_t unit) {
        bytes.append(static_cast<char>(unit & 0xFF));
        bytes.append(static_cast<char>(unit >> 8));
    };
    // The mark is what tells a reader, this one included, that the file is UTF-16.
    if (!marked) {
        append(0xFEFF);
    }
    for (const QChar c : text) {
        append(c.unicode());
    }
    return bytes;
}

QString decodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const qsizetype size = bytes.size();
    // Every byte but 0x80 to 0x9F is its own character: all are widened in one loop the compiler
    // vectorises, then the few others are looked for eight bytes at a time and replaced.
    for (qsizetype i = 0; i < size; ++i) {
        out[i] = in[i];
    }
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, in + i, 8);
        // A byte of `v` is zero exactly where the byte of `word` is 0x80 to 0x9F.
        const std::uint64_t v = (word & (0xE0 * ones)) ^ (0x80 * ones);
        if (((v - ones) & ~v & (0x80 * ones)) == 0) {
            continue;
        }
        for (qsizetype k = i; k < i + 8; ++k) {
            if ((in[k] & 0xE0) == 0x80) {
                out[k] = kHighControls[in[k] - 0x80];
            }
        }
    }
    for (; i < size; ++i) {
        if ((in[i] & 0xE0) == 0x80) {
            out[i] = kHighControls[in[i] - 0x80];
        }
    }
    return text;
}

std::optional<char> windows1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<char>(c);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

} // namespace

QString decodeUtf8Lossy(const QByteArray& bytes) {
    // ICU replaces each maximal ill-formed subsequence by one U+FFFD and keeps a leading mark, where
    // QString::fromUtf8 drops the mark and replaces byte by byte. It writes straight into the text:
    // a file never has more UTF-16 units than bytes, and a large table is not held twice.
    QString text(bytes.size(), Qt::Uninitialized);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()), &length,
                         bytes.constData(), static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) {
        return {};
    }
    text.truncate(length);
    // Mostly multi-byte text leaves much of the room unused.
    if (length < bytes.size() / 2) {
        text.squeeze();
    }
    return text;
}

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("utf-8");
    case TextEncoding::Windows1252:
        return QStringLiteral("windows-1252");
    case TextEncoding::Utf16:
        return QStringLiteral("utf-16");
    }
    return {};
}

std::optional<TextEncoding> encodingFromName(const QString& name) {
    if (name == u"utf-8") {
        return TextEncoding::Utf8;
    }
    if (name == u"windows-1252") {
        return TextEncoding::Windows1252;
    }
    if (name == u"utf-16") {
        return TextEncoding::Utf16;
    }
    return std::nullopt;
}

DecodedText decodeTableText(const QByteArray& bytes) {
    if (const std::optional<bool> littleEndian = utf16LittleEndianMark(bytes)) {
        return {decodeUtf16(bytes, *littleEndian), TextEncoding::Utf16};
    }
    if (startsWithUtf8Mark(bytes) || readsAsUtf8(bytes)) {
        return {decodeUtf8Lossy(bytes), TextEncoding::Utf8};
    }
    return {decodeWindows1252(bytes), TextEncoding::Windows1252};
}

std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) {
        return encodeUtf8(text);
    }
    if (encoding == TextEncoding::Utf16) {
        return encodeUtf16LittleEndian(text);
    }
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        const std::optional<char> byte = windows1252Byte(c.unicode());
        if (!byte) {
            return std::nullopt;
        }
        *out++ = *byte;
    }
    return bytes;
}

bool canEncode(const QString& text, TextEncoding encoding) {
    if (encoding != TextEncoding::Windows1252) {
        return true;
    }
    for (const QChar c : text) {
        if (!windows1252Byte(c.unicode())) {
            return false;
        }
    }
    return true;
}

} // namespace kolibra
