#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kolibra {

/** The encodings a table file is read and written in (UTF-16 is written little-endian, with its mark). */
enum class TextEncoding { Utf8, Windows1252, Utf16 };

/** "utf-8", "windows-1252" or "utf-16": the text carried by the command bridge. */
QString encodingName(TextEncoding encoding);
std::optional<TextEncoding> encodingFromName(const QString& name);

/** Text read from a file together with the encoding it was read in. */
struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

/**
 * Table text as a spreadsheet may have written it. UTF-16 when the bytes start with its mark (either
 * byte order; the mark stays as U+FEFF, broken units become U+FFFD). UTF-8 when they start with its
 * mark or their valid multi-byte sequences outnumber the broken ones at least two to one: a UTF-8
 * file damaged in a few places stays UTF-8, with U+FFFD for each broken sequence. Otherwise
 * Windows-1252, in which every byte has a character, so the bytes come back unchanged when written
 * again in that encoding.
 */
DecodedText decodeTableText(const QByteArray& bytes);

/** UTF-8 decoding that replaces each invalid sequence by U+FFFD and keeps a leading byte-order mark. */
QString decodeUtf8Lossy(const QByteArray& bytes);

/** The bytes of `text` in `encoding`, or none when a character has no place in it. */
std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding);

/** True when every character of `text` can be written in `encoding`. */
bool canEncode(const QString& text, TextEncoding encoding);

} // namespace kolibra
