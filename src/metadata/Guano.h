#pragma once

#include "host/BridgeJson.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace kolibra {

/** One "Key: value" line of a GUANO block. The key is as written: "Make", or "Namespace|Key" outside
 *  the well-known fields. */
struct GuanoField {
    QString key;
    QString value;

    bool operator==(const GuanoField&) const = default;
};

/** A GUANO block ("guan" chunk) read as text, bounded so that a hostile chunk stays small. */
struct Guano {
    QList<GuanoField> fields; // in file order
    /** Non-empty lines that are not "Key: value". */
    int ignoredLines = 0;
    /** More fields followed than kMaxGuanoFields; they were not read. */
    bool fieldsTruncated = false;
    /** Some value was cut to kMaxGuanoValueChars. */
    bool valuesTruncated = false;
    /** The bytes hold control characters (other than tab and line breaks): binary data, not GUANO text. */
    bool notText = false;

    /** The value of the last field named `key`. */
    std::optional<QString> value(QStringView key) const;
};

inline constexpr int kMaxGuanoFields = 256;
inline constexpr int kMaxGuanoValueChars = 2000;

/**
 * Reads a GUANO 1.0 block: UTF-8 (damaged sequences become U+FFFD), one field per line ("\n" or "\r\n"),
 * the key before the first ":", both sides trimmed, NUL padding at the end ignored. An escaped "\n" in a
 * Note is a line break of the note.
 */
Guano parseGuano(QByteArrayView contents);

/**
 * The block with the values of `replaced` fields rewritten where those keys stand; every other byte is
 * kept. Keys that are absent are not added. Nothing when the block is not text.
 */
std::optional<QByteArray> guanoWithValues(QByteArrayView contents, const QList<GuanoField>& replaced);

/**
 * The block with the field `key` set to `value` (line breaks in it become spaces): rewritten where the key
 * stands, else added as a last line; without a block (or an empty one), a minimal one that names the
 * GUANO version. Nothing when the block is not text.
 */
std::optional<QByteArray> guanoWithField(std::optional<QByteArrayView> contents, const QString& key,
                                         const QString& value);

/** The field a reviewer's species label goes into. */
inline constexpr char16_t kGuanoSpeciesManualId[] = u"Species Manual ID";

/** How the well-known fields are typed. */
enum class GuanoType { Text, Integer, Number, Position, List };

/** A field of the GUANO namespace, with the type and unit of its value. */
struct GuanoWellKnown {
    const char* key;
    GuanoType type;
    const char* unit; // empty when the value has none
};

/** The well-known field named `key`, or nothing for any other key. */
const GuanoWellKnown* guanoWellKnown(QStringView key);

/** The numbers a Number, Integer or Position value holds; nothing when it is not such a value. */
std::optional<QList<double>> guanoNumbers(const GuanoField& field);

/** The time-expansion factor of the "TE" field: a finite number from 1 to 1,000, else nothing. */
std::optional<double> guanoTimeExpansion(const Guano& guano);

/** The fields as a JSON object in file order, well-known values typed (numbers, [lat, lon], lists). */
Json guanoToJson(const Guano& guano);

} // namespace kolibra
