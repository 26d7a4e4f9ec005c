/*
 * Finds interface texts by key and fills in their placeholders. translate tries the requested
 * dictionary, then the English one, then falls back to the key itself; when there are parameters,
 * substitute replaces the named fields, using placeholderText for each value. No state is kept
 * between calls.
 */
#include "shell/Translator.h"

#include "shell/Dictionary.h"

#include <QLocale>
#include <QLoggingCategory>
#include <cmath>

namespace kolibra {

Q_LOGGING_CATEGORY(lcTranslator, "kolibra.shell.translator")

namespace {

// Numbers read the way the interface's script engine writes them: integers without a fraction,
// shortest round-trip digits, exponent form only outside [1e-6, 1e21).
QString numberText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    // Minus zero also compares equal to 0, so it is written without its sign.
    if (value == 0) {
        return QStringLiteral("0");
    }
    const double magnitude = std::abs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    QString text = QString::number(value, 'e', QLocale::FloatingPointShortest);
    // "1e+21" and "1e-7", not "1e+021" or "1e-07".
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // Skips the "e" and the sign after it to reach the first exponent digit.
    qsizetype digits = e + 2;
    // Stops before the last digit so that the exponent never ends up empty. "1e-07" loses one zero
    // and becomes "1e-7"; "1e-10" is left alone.
    while (digits < text.size() - 1 && text.at(digits) == QLatin1Char('0')) {
        text.remove(digits, 1);
    }
    return text;
}

// Makes a single pass over the text. Inserted values are not scanned again, so braces inside a
// value stay as they are.
QString substitute(const QString& text, const TextParams& params) {
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{')) {
            qsizetype end = i + 1;
            while (end < text.size() &&
                   (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_')) &&
                   text.at(end).unicode() < 128) {
                ++end;
            }
            // An empty name, a missing closing brace or a character outside ASCII letters, digits
            // and underscore leaves the brace as ordinary text. Only that brace is copied then, so
            // in "{a{b}" the "{b}" can still be replaced.
            if (end > i + 1 && end < text.size() && text.at(end) == QLatin1Char('}')) {
                const auto found = params.constFind(text.mid(i + 1, end - i - 1));
                if (found != params.cend()) {
                    result += placeholderText(found.value());
                    i = end + 1;
                    continue;
                }
            }
        }
        result += c;
        ++i;
    }
    return result;
}

} // namespace

QString placeholderText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Integers and strings come here, as QVariant already writes them plainly.
    default:
        return value.toString();
    }
}

QString translate(Language language, QStringView key, const TextParams& params) {
    const QString* text = Dictionary::of(language)->find(key);
    // English is not searched a second time when it was the requested language.
    if (text == nullptr && language != Language::En) {
        text = Dictionary::of(Language::En)->find(key);
    }
    if (text == nullptr) {
        qCWarning(lcTranslator) << "No text for key" << key;
        return key.toString();
    }
    return params.isEmpty() ? *text : substitute(*text, params);
}

} // namespace kolibra
