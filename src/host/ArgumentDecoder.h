#pragma once

#include "host/BridgeJson.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kolibra {

/**
 * Decodes the arguments of one command into their declared types. The first refusal is kept with the
 * bridge's own text, naming the command and the key; the command's body runs only when ok() holds.
 * Keys that the command does not know are ignored.
 */
class ArgumentDecoder {
public:
    ArgumentDecoder(QString command, const Json& arguments);

    QString text(const char* key);
    std::optional<QString> optionalText(const char* key);
    /** A text naming a file or folder. U+0000 is refused: the system would end the name there and so
     * open another file than the one whose extension was checked. */
    QString path(const char* key);
    std::optional<QString> optionalPath(const char* key);
    QStringList pathList(const char* key);
    /** A whole number from 0 to 2^64 − 1. */
    std::uint64_t integer(const char* key);
    bool flag(const char* key);
    /** Numbers 0 to 255, or bytes already held as a binary value. */
    QByteArray byteList(const char* key);
    QStringList textList(const char* key);

    bool ok() const { return !m_error; }
    const QString& error() const { return *m_error; }

private:
    const Json* find(const char* key);
    void refuse(const char* key, const char* expectation);
    void refuseNul(const char* key, const QString& value);

    QString m_command;
    const Json& m_arguments;
    std::optional<QString> m_error;
};

} // namespace kolibra
