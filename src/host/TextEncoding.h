#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kolibra {

/** The two encodings a table file is read and written in. */
enum class TextEncoding { Utf8, Windows1252 };

/** "utf-8" or "windows-1252": the text carried by the command bridge. */
QString encodingName(TextEncoding encoding);
std::optional<TextEncoding> encodingFromName(const QString& name);

/** Text read from a file together with the encoding it was read in. */
struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

/**
 * Table text as a spreadsheet may have written it: UTF-8 when the bytes are valid UTF-8 or start with
 * the UTF-8 mark (a damaged UTF-8 file stays UTF-8, with U+FFFD for its broken sequences); otherwise
 * Windows-1252, in which every byte has a character, so the bytes come back unchanged when written
 * again in that encoding.
 */
DecodedText decodeTableText(const QByteArray& bytes);

/** The bytes of `text` in `encoding`, or none when a character has no place in it. */
std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding);

/** True when every character of `text` can be written in `encoding`. */
bool canEncode(const QString& text, TextEncoding encoding);

} // namespace kolibra
