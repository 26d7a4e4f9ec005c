#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace kolibra {

/** The two interface languages, in menu order. */
enum class Language { Fr, En };

inline constexpr Language defaultLanguage = Language::En;

/** "fr" or "en": the text kept in storage, URLs and events. */
QString languageCode(Language language);

/** The language named by a stored or received text; anything else is no language. */
std::optional<Language> parseLanguage(QStringView code);

/** The number-format locale of a language: "fr-FR" or "en-US". */
QString localeName(Language language);

} // namespace kolibra
