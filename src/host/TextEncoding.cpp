#include "host/TextEncoding.h"

#include "host/FileCommands.h"

#include <array>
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

bool isValidUtf8(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t offset = 0;
    while (offset < length) {
        if (data[offset] < 0x80) {
            ++offset;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(data, offset, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

bool startsWithUtf8Mark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF");
}

QString decodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<std::uint8_t>(byte);
        *out++ = (value >= 0x80 && value < 0xA0) ? QChar(kHighControls[value - 0x80]) : QChar(value);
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

QString encodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("windows-1252");
}

std::optional<TextEncoding> encodingFromName(const QString& name) {
    if (name == u"utf-8") {
        return TextEncoding::Utf8;
    }
    if (name == u"windows-1252") {
        return TextEncoding::Windows1252;
    }
    return std::nullopt;
}

DecodedText decodeTableText(const QByteArray& bytes) {
    if (startsWithUtf8Mark(bytes) || isValidUtf8(bytes)) {
        return {decodeUtf8Lossy(bytes), TextEncoding::Utf8};
    }
    return {decodeWindows1252(bytes), TextEncoding::Windows1252};
}

std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) {
        return text.toUtf8();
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
    if (encoding == TextEncoding::Utf8) {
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
