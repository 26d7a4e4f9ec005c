#pragma once

#include "shell/Language.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace kolibra {

/** The interface texts of one language, read once from the dictionaries embedded in the program. */
class Dictionary {
public:
    /** The shared, immutable dictionary of a language. */
    static std::shared_ptr<const Dictionary> of(Language language);

    /** Parses a dictionary: one JSON object of key to text. Keys whose value is not a text are dropped. */
    static Dictionary fromJson(const QByteArray& json);

    const QString* find(QStringView key) const;
    bool contains(QStringView key) const { return find(key) != nullptr; }
    /** Every key, sorted. */
    QStringList keys() const;

private:
    QHash<QString, QString> m_texts;
};

} // namespace kolibra
