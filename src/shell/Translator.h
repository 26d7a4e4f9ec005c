#pragma once

#include "shell/Language.h"

#include <QString>
#include <QStringView>
#include <QVariantMap>

namespace kolibra {

/** Placeholder values of a text: {name} is replaced by the value of field "name". */
using TextParams = QVariantMap;

/**
 * The text of `key` in `language`, or the English text when that dictionary lacks the key (the key
 * itself, logged, when neither has it). Without params the text comes back unchanged, placeholders
 * included; with params every {name} whose name is a field is replaced by the field's value written
 * as text (numbers in their plain decimal form, without grouping); other placeholders stay.
 *
 * Keys are written as literals at the call: t("menu.file.open"), translate(language, "common.yes").
 * Where a key must be held before it is looked up (menu tables, presets), wrap the literal in
 * textKey() with the literal inside. The key scan of the tests finds these three forms, so keep literals
 * inside them.
 */
QString translate(Language language, QStringView key, const TextParams& params = {});

/** Marks a key held for a later lookup, so that the key scan checks it too. */
constexpr const char* textKey(const char* key) {
    return key;
}

/** Writes a placeholder value as text, the way the interface writes numbers inside a sentence. */
QString placeholderText(const QVariant& value);

/** The language context of one window: its language, its number locale and the lookup `t`. */
class Translator {
public:
    explicit Translator(Language language = defaultLanguage) : m_language(language) {}

    Language language() const { return m_language; }
    void setLanguage(Language language) { m_language = language; }
    /** "fr-FR" or "en-US". */
    QString locale() const { return localeName(m_language); }

    QString t(QStringView key, const TextParams& params = {}) const {
        return translate(m_language, key, params);
    }

private:
    Language m_language;
};

} // namespace kolibra
