/*
 * Turns the members of one JSON object into typed values and remembers why a member was refused.
 * Each getter looks its key up, checks the type and, on a mismatch, records a message and returns
 * an empty, zero or false value. Once an error is recorded, lookups give nothing, so a caller can
 * read its arguments in a row and check ok() once at the end.
 */
#include "host/ArgumentDecoder.h"

#include <cmath>

namespace kolibra {
namespace {

// Judges a number by its value, not its JSON spelling: 5 and 5.0 both give 5, while -1, 2.5 and
// 1e20 give nullopt.
std::optional<std::uint64_t> wholeNumber(const Json& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_integer()) {
        const std::int64_t number = value.get<std::int64_t>();
        return number < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(number));
    }
    if (value.is_number_float()) {
        // 2^64 is exactly representable; a double of that size or more does not fit.
        const double number = value.get<double>();
        // The range has to be tested before the cast, because converting a double outside the
        // target's range is undefined behaviour.
        if (std::isfinite(number) && number >= 0.0 && number < 18446744073709551616.0 &&
            std::floor(number) == number) {
            return static_cast<std::uint64_t>(number);
        }
    }
    return std::nullopt;
}

} // namespace

// Null passes like an object without members, so a command that needs no arguments accepts it. The
// JSON is held by reference and must outlive the decoder.
ArgumentDecoder::ArgumentDecoder(QString command, const Json& arguments)
    : m_command(std::move(command)), m_arguments(arguments) {
    if (!m_arguments.is_object() && !m_arguments.is_null()) {
        m_error = QStringLiteral("Command %1: the arguments must be a JSON object.").arg(m_command);
    }
}

// A member holding null counts as found; the getters that call this then refuse it for its type.
// The pointer leads into the caller's JSON.
const Json* ArgumentDecoder::find(const char* key) {
    if (m_error) {
        return nullptr;
    }
    if (m_arguments.is_object()) {
        const auto it = m_arguments.find(key);
        if (it != m_arguments.end()) {
            return &*it;
        }
    }
    m_error = QStringLiteral("Command %1: missing argument \"%2\".").arg(m_command, QLatin1StringView(key));
    return nullptr;
}

// Overwrites whatever error is stored, so callers come here only while there is none: after a
// successful lookup or a check of the error.
void ArgumentDecoder::refuse(const char* key, const char* expectation) {
    m_error = QStringLiteral("Command %1: argument \"%2\" must be %3.")
                  .arg(m_command, QLatin1StringView(key), QLatin1StringView(expectation));
}

QString ArgumentDecoder::text(const char* key) {
    const Json* value = find(key);
    if (value && !value->is_string()) {
        refuse(key, "a text");
    }
    return ok() && value ? fromJsonText(*value) : QString();
}

// A missing key and null both give nullopt without an error. A wrong type gives nullopt too, and
// only ok() tells the cases apart.
std::optional<QString> ArgumentDecoder::optionalText(const char* key) {
    if (m_error || !m_arguments.is_object()) {
        return std::nullopt;
    }
    const auto it = m_arguments.find(key);
    if (it == m_arguments.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        refuse(key, "a text or null");
        return std::nullopt;
    }
    return fromJsonText(*it);
}

std::uint64_t ArgumentDecoder::integer(const char* key) {
    const Json* value = find(key);
    if (!value) {
        return 0;
    }
    const std::optional<std::uint64_t> number = wholeNumber(*value);
    if (!number) {
        refuse(key, "a whole number from 0 to 18446744073709551615");
        return 0;
    }
    return *number;
}

bool ArgumentDecoder::flag(const char* key) {
    const Json* value = find(key);
    if (value && !value->is_boolean()) {
        refuse(key, "true or false");
        return false;
    }
    return value && value->get<bool>();
}

QByteArray ArgumentDecoder::byteList(const char* key) {
    const Json* value = find(key);
    if (!value) {
        return {};
    }
    if (value->is_binary()) {
        const Json::binary_t& bytes = value->get_binary();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    if (value->is_array()) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(value->size()));
        for (const Json& item : *value) {
            const std::optional<std::uint64_t> number = wholeNumber(item);
            // One bad item refuses the whole list: [1, 256] gives no bytes, not a shortened list.
            if (!number || *number > 255) {
                refuse(key, "a list of numbers from 0 to 255");
                return {};
            }
            bytes.append(static_cast<char>(*number));
        }
        return bytes;
    }
    refuse(key, "a list of numbers from 0 to 255");
    return {};
}

void ArgumentDecoder::refuseNul(const char* key, const QString& value) {
    if (ok() && value.contains(QChar(0))) {
        refuse(key, "a path without NUL characters");
    }
}

QString ArgumentDecoder::path(const char* key) {
    const QString value = text(key);
    refuseNul(key, value);
    return ok() ? value : QString();
}

std::optional<QString> ArgumentDecoder::optionalPath(const char* key) {
    const std::optional<QString> value = optionalText(key);
    refuseNul(key, value.value_or(QString()));
    return ok() ? value : std::nullopt;
}

QStringList ArgumentDecoder::pathList(const char* key) {
    const QStringList values = textList(key);
    for (const QString& value : values) {
        refuseNul(key, value);
    }
    return ok() ? values : QStringList();
}

QStringList ArgumentDecoder::textList(const char* key) {
    const Json* value = find(key);
    if (!value) {
        return {};
    }
    QStringList texts;
    if (value->is_array()) {
        for (const Json& item : *value) {
            if (!item.is_string()) {
                break;
            }
            texts.append(fromJsonText(item));
        }
        // The loop stops at the first item that is not a text, and then the counts differ: ["a",
        // 1] has one text for two items. An empty list matches at 0 and is accepted.
        if (texts.size() == static_cast<qsizetype>(value->size())) {
            return texts;
        }
    }
    refuse(key, "a list of texts");
    return {};
}

} // namespace kolibra
