#pragma once

#include "host/BridgeJson.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

namespace kolibra {

/**
 * What a host command answers: a JSON value, a byte list (kept as bytes in memory, written as a JSON
 * array of numbers), the raw bytes of the sample-range response, or an error text.
 */
class BridgeAnswer {
public:
    enum class Kind { JsonValue, ByteList, Raw, Error };

    BridgeAnswer() : BridgeAnswer(Json(nullptr)) {}
    static BridgeAnswer json(Json value) { return BridgeAnswer(std::move(value)); }
    static BridgeAnswer byteList(QByteArray bytes) { return BridgeAnswer(Kind::ByteList, std::move(bytes)); }
    static BridgeAnswer raw(QByteArray bytes) { return BridgeAnswer(Kind::Raw, std::move(bytes)); }
    static BridgeAnswer error(QString text);

    Kind kind() const { return m_kind; }
    bool isError() const { return m_kind == Kind::Error; }
    const Json& jsonValue() const { return *m_json; }
    const QByteArray& bytes() const { return m_bytes; }
    const QString& errorText() const { return m_error; }

    /** The answer as JSON text: a byte list as an array of decimal numbers, an error as a JSON string.
     * Not for raw answers, which are not JSON. */
    std::string toJsonText() const;

private:
    explicit BridgeAnswer(Json value);
    BridgeAnswer(Kind kind, QByteArray bytes);

    Kind m_kind;
    std::shared_ptr<const Json> m_json;
    QByteArray m_bytes;
    QString m_error;
};

} // namespace kolibra
