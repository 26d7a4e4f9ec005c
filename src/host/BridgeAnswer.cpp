/*
 * Holds one answer as a JSON value, an error text or plain bytes, and writes it as JSON text; an
 * error becomes a JSON string.
 */
#include "host/BridgeAnswer.h"

namespace kolibra {

BridgeAnswer::BridgeAnswer(Json value)
    : m_kind(Kind::JsonValue), m_json(std::make_shared<const Json>(std::move(value))) {}

BridgeAnswer::BridgeAnswer(Kind kind, QByteArray bytes)
    : m_kind(kind), m_json(std::make_shared<const Json>(nullptr)), m_bytes(std::move(bytes)) {}

BridgeAnswer BridgeAnswer::error(QString text) {
    BridgeAnswer answer(Kind::Error, {});
    answer.m_error = std::move(text);
    return answer;
}

std::string BridgeAnswer::toJsonText() const {
    switch (m_kind) {
    case Kind::JsonValue:
        // The replace handler puts U+FFFD in place of invalid UTF-8, where dump would otherwise
        // throw.
        return m_json->dump(-1, ' ', false, Json::error_handler_t::replace);
    case Kind::Error:
        return Json(m_error.toStdString()).dump(-1, ' ', false, Json::error_handler_t::replace);
    case Kind::ByteList:
    case Kind::Raw:
        break;
    }
    std::string text;
    // Room for at most three digits and a comma per byte, plus the two brackets.
    text.reserve(static_cast<std::size_t>(m_bytes.size()) * 4 + 2);
    text += '[';
    for (qsizetype i = 0; i < m_bytes.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        // Without the cast, byte 0xFF would print as -1 where char is signed.
        text += std::to_string(static_cast<unsigned char>(m_bytes[i]));
    }
    text += ']';
    return text;
}

} // namespace kolibra
