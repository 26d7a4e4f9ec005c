#pragma once

#include <QString>

/** Unicode text rules of the host: full lower-case mapping and White_Space trimming, both from ICU. */
namespace kolibra::unicode {

/** Full Unicode lower-case mapping, language-neutral, with the final-sigma rule. */
QString toLowerFull(const QString& text);

/** Removes leading and trailing characters that have the Unicode White_Space property. */
QString trimWhiteSpace(const QString& text);

/** True when nothing but White_Space characters is left (or the text is empty). */
bool isBlank(const QString& text);

} // namespace kolibra::unicode
