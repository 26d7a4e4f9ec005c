/*
 * Loads the text tables embedded as JSON resources and answers lookups by key. A language's first
 * request builds both tables through load and fromJson; later requests share the same const
 * objects. Load problems are logged and give an empty table, so they reach callers as absent keys.
 */
#include "shell/Dictionary.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QResource>

// Resources of a static library are only linked in when something names their initialiser.
static void initDictionaryResources() {
    // The macro declares an external function, so it must be expanded outside any namespace, which
    // is why this helper sits above kolibra.
    Q_INIT_RESOURCE(Localisation);
}

namespace kolibra {

Q_LOGGING_CATEGORY(lcDictionary, "kolibra.shell.dictionary")

namespace {

std::shared_ptr<const Dictionary> load(Language language) {
    initDictionaryResources();
    const QString path = QStringLiteral(":/kolibra/i18n/%1.json").arg(languageCode(language));
    const QResource resource(path);
    if (!resource.isValid()) {
        qCCritical(lcDictionary) << "Missing embedded dictionary" << path;
        // An empty dictionary rather than a null pointer, so the result of of() can be
        // dereferenced without a check.
        return std::make_shared<const Dictionary>();
    }
    return std::make_shared<const Dictionary>(Dictionary::fromJson(resource.uncompressedData()));
}

} // namespace

std::shared_ptr<const Dictionary> Dictionary::of(Language language) {
    // Built once per language on first use; both are immutable afterwards.
    static const std::shared_ptr<const Dictionary> french = load(Language::Fr);
    static const std::shared_ptr<const Dictionary> english = load(Language::En);
    return language == Language::Fr ? french : english;
}

Dictionary Dictionary::fromJson(const QByteArray& json) {
    Dictionary dictionary;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject()) {
        qCCritical(lcDictionary) << "Unreadable dictionary:" << error.errorString();
        return dictionary;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) {
            dictionary.m_texts.insert(it.key(), it.value().toString());
        }
    }
    return dictionary;
}

QStringList Dictionary::keys() const {
    QStringList keys = m_texts.keys();
    // QHash iterates in no defined order; sorting makes the list repeatable.
    keys.sort();
    return keys;
}

const QString* Dictionary::find(QStringView key) const {
    const auto it = m_texts.constFind(key.toString());
    // The pointer leads into m_texts, so it lives only as long as the dictionary. Null means an
    // absent key, which differs from a present but empty text.
    return it == m_texts.cend() ? nullptr : &it.value();
}

} // namespace kolibra
