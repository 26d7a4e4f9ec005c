#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace kolibra {

/** The colours of a window in the light or dark theme: its palette and its style sheet. */
QPalette themePalette(bool dark);
QString themeStyleSheet(bool dark);

/** The veil drawn over a window behind an overlay (a prompt, a dialog drawn inside the window). */
inline QColor overlayBackdropColor() {
    return QColor(16, 28, 40, 110);
}

} // namespace kolibra
