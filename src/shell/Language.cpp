/*
 * Maps the interface languages to their short codes and locale names, and short codes back to
 * languages. parseLanguage() accepts exactly what languageCode() produces; the match is
 * case-sensitive, so "FR" or "fr-FR" gives no language.
 */
#include "shell/Language.h"

namespace kolibra {

QString languageCode(Language language) {
    return language == Language::Fr ? QStringLiteral("fr") : QStringLiteral("en");
}

std::optional<Language> parseLanguage(QStringView code) {
    if (code == u"fr") {
        return Language::Fr;
    }
    if (code == u"en") {
        return Language::En;
    }
    return std::nullopt;
}

QString localeName(Language language) {
    return language == Language::Fr ? QStringLiteral("fr-FR") : QStringLiteral("en-US");
}

} // namespace kolibra
