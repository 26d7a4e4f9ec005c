/*
 * Reads GUANO text into an ordered list of fields, gives typed views of them, and edits fields
 * directly in the raw bytes. Reading and editing both strip the trailing padding before they look
 * for control bytes, because NUL padding would otherwise make a good block count as binary. Edits
 * do not rebuild the block from parsed fields: guanoWithValues copies it line by line and swaps
 * the values, so lines the parser ignores or cuts survive a save. The typed views depend on the
 * kWellKnown table, and fields outside it stay text.
 */
#include "metadata/Guano.h"

#include <QRegularExpression>
#include <QStringTokenizer>
#include <cmath>

namespace kolibra {
namespace {

// Keys are compared exactly, including case. The type decides whether guanoNumbers tries to read a
// value and which JSON form guanoToJson gives it.
constexpr GuanoWellKnown kWellKnown[] = {
    {"GUANO|Version", GuanoType::Text, ""},
    {"Timestamp", GuanoType::Text, ""},
    {"Make", GuanoType::Text, ""},
    {"Model", GuanoType::Text, ""},
    {"Serial", GuanoType::Text, ""},
    {"Firmware Version", GuanoType::Text, ""},
    {"Hardware Version", GuanoType::Text, ""},
    {"Original Filename", GuanoType::Text, ""},
    {"Length", GuanoType::Number, "s"},
    {"Samplerate", GuanoType::Integer, "Hz"},
    {"TE", GuanoType::Integer, ""},
    {"Filter HP", GuanoType::Number, "kHz"},
    {"Filter LP", GuanoType::Number, "kHz"},
    {"Loc Position", GuanoType::Position, ""},
    {"Loc Elevation", GuanoType::Number, "m"},
    {"Loc Accuracy", GuanoType::Number, "m"},
    {"Temperature Ext", GuanoType::Number, "°C"},
    {"Temperature Int", GuanoType::Number, "°C"},
    {"Humidity", GuanoType::Number, "%"},
    {"Species Auto ID", GuanoType::Text, ""},
    {"Species Manual ID", GuanoType::Text, ""},
    {"Tags", GuanoType::List, ""},
    {"Note", GuanoType::Text, ""},
};

bool isPadding(char c) {
    return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** The block without the NUL or blank padding recorders fill fixed-size chunks with. */
QByteArrayView withoutPadding(QByteArrayView contents) {
    while (!contents.isEmpty() && isPadding(contents.back())) {
        contents.chop(1);
    }
    // The result is a prefix of contents, so contents.sliced(result.size()) is exactly the
    // padding; guanoWithValues uses this to put it back.
    return contents;
}

bool holdsControlBytes(QByteArrayView bytes) {
    for (char c : bytes) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // bytes without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            return true;
        }
    }
    return false;
}

/** A number written in the C locale, as GUANO writes them; nothing for anything else. */
std::optional<double> numberOf(QStringView text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

std::optional<QString> Guano::value(QStringView key) const {
    // Searched from the end so that the last of several equal keys wins, as it does in
    // guanoToJson, where later fields overwrite earlier ones.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        if (it->key == key) {
            return it->value;
        }
    }
    return std::nullopt;
}

Guano parseGuano(QByteArrayView contents) {
    Guano guano;
    QByteArrayView bytes = withoutPadding(contents);
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    }
    if (holdsControlBytes(bytes)) {
        // The field list stays empty here, so lookups in such a block find nothing.
        guano.notText = true;
        return guano;
    }
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        // Trimming also removes the "\r" left over from a "\r\n" line end.
        line = line.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        // Tested before the line is parsed: exactly kMaxGuanoFields fields leave the flag unset,
        // and one more non-empty line sets it.
        if (guano.fields.size() == kMaxGuanoFields) {
            guano.fieldsTruncated = true;
            break;
        }
        // Splitting at the first colon leaves later ones in the value: "Timestamp: 12:30:05" gives
        // "12:30:05".
        const qsizetype colon = line.indexOf(u':');
        const QStringView key = colon < 0 ? QStringView() : line.first(colon).trimmed();
        // Covers both a line without a colon and one with nothing but blanks before it.
        if (key.isEmpty()) {
            ++guano.ignoredLines;
            continue;
        }
        QString value = line.sliced(colon + 1).trimmed().toString();
        // Unescaped before the length check, so the limit counts the characters of the final text.
        if (key == u"Note") {
            value.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        }
        if (value.size() > kMaxGuanoValueChars) {
            // A cut value is one character longer than the limit, because of the ellipsis.
            value = value.first(kMaxGuanoValueChars) + QChar(0x2026);
            guano.valuesTruncated = true;
        }
        guano.fields.append({key.toString(), std::move(value)});
    }
    return guano;
}

std::optional<QByteArray> guanoWithValues(QByteArrayView contents, const QList<GuanoField>& replaced) {
    const QByteArrayView text = withoutPadding(contents);
    if (holdsControlBytes(text)) {
        return std::nullopt;
    }
    QByteArray out;
    out.reserve(contents.size() + 64);
    qsizetype start = 0;
    // The comparison includes equality so that an empty text still passes once as its own last
    // line; the loop then ends at the lastLine break.
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const bool lastLine = end < 0;
        if (lastLine) {
            end = text.size();
        }
        QByteArrayView line = text.sliced(start, end - start);
        // The "\r" counts as part of the line and would be lost with the old value, so it is noted
        // here and written back. On the last line it was already stripped as padding and returns
        // with the tail.
        const bool crlf = line.endsWith('\r');
        const qsizetype colon = line.indexOf(':');
        const GuanoField* match = nullptr;
        if (colon > 0) {
            const QString key = QString::fromUtf8(line.first(colon)).trimmed();
            for (const GuanoField& field : replaced) {
                // No early exit: if replaced names a key twice, its last entry applies. Each line
                // with a matching key is rewritten, so duplicates in the block end up with the
                // same value.
                match = field.key == key ? &field : match;
            }
        }
        if (match) {
            // The key keeps its own bytes and spacing, while the gap after the colon becomes one
            // space: "Length :5" set to 10 becomes "Length : 10".
            out += line.first(colon + 1);
            out += ' ';
            // The value goes in unescaped, so it must hold no line break, which would start
            // another line; guanoWithField flattens its value first.
            out += match->value.toUtf8();
            if (crlf) {
                out += '\r';
            }
        } else {
            out += line;
        }
        if (lastLine) {
            break;
        }
        out += '\n';
        start = end + 1;
    }
    // Restores the stripped tail, such as the final line end and NUL fill. The block's length
    // therefore changes just by what the rewritten lines gained or lost.
    out += contents.sliced(text.size());
    return out;
}

const GuanoWellKnown* guanoWellKnown(QStringView key) {
    for (const GuanoWellKnown& field : kWellKnown) {
        if (key == QLatin1StringView(field.key)) {
            return &field;
        }
    }
    return nullptr;
}

std::optional<QList<double>> guanoNumbers(const GuanoField& field) {
    const GuanoWellKnown* known = guanoWellKnown(field.key);
    // Text stays text even when it looks numeric: "Serial: 1234" gives nothing.
    if (!known || known->type == GuanoType::Text || known->type == GuanoType::List) {
        return std::nullopt;
    }
    if (known->type != GuanoType::Position) {
        const std::optional<double> number = numberOf(field.value);
        return number ? std::optional<QList<double>>(QList<double>{*number}) : std::nullopt;
    }
    // "lat lon", as the format writes it; some recorders put a comma between them.
    static const QRegularExpression separator(QStringLiteral("[\\s,]+"));
    // A run of blanks and commas is one separator, so "52.1, 13.4" gives two parts. Decimal
    // commas, as in "52,1 13,4", give four and are refused below.
    const QStringList parts = field.value.trimmed().split(separator, Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const std::optional<double> latitude = numberOf(parts[0]);
    const std::optional<double> longitude = numberOf(parts[1]);
    if (!latitude || !longitude) {
        return std::nullopt;
    }
    return QList<double>{*latitude, *longitude};
}

std::optional<double> guanoTimeExpansion(const Guano& guano) {
    const std::optional<QString> text = guano.value(u"TE");
    const std::optional<double> factor = text ? numberOf(*text) : std::nullopt;
    if (!factor || *factor < 1.0 || *factor > 1000.0) {
        return std::nullopt;
    }
    return factor;
}

Json guanoToJson(const Guano& guano) {
    Json json = Json::object();
    for (const GuanoField& field : guano.fields) {
        const GuanoWellKnown* known = guanoWellKnown(field.key);
        // The plain text is the fallback, kept when a typed field does not hold a readable number.
        Json value = toJson(field.value);
        if (known && known->type == GuanoType::List) {
            value = Json::array();
            for (QStringView item : QStringTokenizer(field.value, u',')) {
                // Blank items are dropped: "a, ,b" gives two entries, and an empty value gives an
                // empty array.
                if (!item.trimmed().isEmpty()) {
                    value.push_back(toJson(item.trimmed().toString()));
                }
            }
        } else if (const std::optional<QList<double>> numbers = guanoNumbers(field)) {
            // known cannot be null here, since guanoNumbers answers only for fields in the table.
            if (known->type == GuanoType::Position) {
                value = Json::array({numbers->at(0), numbers->at(1)});
            } else if (known->type == GuanoType::Integer && std::trunc(numbers->at(0)) == numbers->at(0) &&
                       std::abs(numbers->at(0)) < 9.0e15) {
                // Whole values below 9.0e15 are under 2^53, so the cast is exact: "256000.0"
                // becomes 256000, while "256000.5" stays a fraction.
                value = static_cast<std::int64_t>(numbers->at(0));
            } else {
                value = numbers->at(0);
            }
        }
        json[field.key.toStdString()] = std::move(value);
    }
    return json;
}

std::optional<QByteArray> guanoWithField(std::optional<QByteArrayView> contents, const QString& key,
                                         const QString& value) {
    QString flat = value;
    // "\r\n" is replaced first so that it gives one space, not two.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    const QByteArray line = key.toUtf8() + ": " + flat.toUtf8() + "\n";
    const QByteArrayView text = contents ? withoutPadding(*contents) : QByteArrayView();
    // Also true for a block of nothing but padding, which is replaced as a whole.
    if (text.trimmed().isEmpty()) {
        return "GUANO|Version: 1.0\n" + line;
    }
    if (holdsControlBytes(text)) {
        return std::nullopt;
    }
    if (parseGuano(text).value(key)) {
        // Passes the original contents, not the stripped text, so the padding is kept.
        return guanoWithValues(*contents, {{key, flat}});
    }
    // Starts from the stripped text: a line added after NUL padding would leave those NULs inside
    // the text, and the block would then count as binary. Stripping also took the final line
    // break, hence the one added below.
    QByteArray out = text.toByteArray();
    if (!out.endsWith('\n')) {
        out += '\n';
    }
    return out + line;
}

} // namespace kolibra
