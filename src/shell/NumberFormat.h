#pragma once

#include "shell/Language.h"

#include <QString>

namespace kolibra {

/**
 * A number written by the language's locale ("fr-FR" or "en-US"): at most `maxFractionDigits`
 * fraction digits (ties rounded away from zero), a decimal comma in French, and digit groups
 * separated by plain spaces in both languages, so 38400 gives "38 400".
 */
QString formatNumber(double value, Language language, int maxFractionDigits = 3, int minFractionDigits = 0);

} // namespace kolibra
