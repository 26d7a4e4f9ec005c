#pragma once

#include <QPalette>
#include <QString>

namespace kolibra {

/** The colours of a window in the light or dark theme: its palette and its style sheet. */
QPalette themePalette(bool dark);
QString themeStyleSheet(bool dark);

} // namespace kolibra
