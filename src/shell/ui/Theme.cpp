/*
 * Produces the palette and the style sheet for the light or the dark theme. Both functions depend
 * on the flag alone and touch no widget; applying the results is left to the caller. The dark
 * window, panel and text colours stand in both, so they need to be changed together.
 */
#include "shell/ui/Theme.h"

#include <QStyle>
#include <QStyleFactory>
#include <memory>

namespace kolibra {

QPalette themePalette(bool dark) {
    // create() hands the style to its caller, hence the unique_ptr. The palette is a copy and
    // outlives the style.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion->standardPalette();
    // Only these six roles are replaced; the others keep Fusion's colours. The light theme returns
    // Fusion's palette unchanged.
    if (dark) {
        palette.setColor(QPalette::Window, QColor("#0b121b"));
        palette.setColor(QPalette::WindowText, QColor("#d5e2ee"));
        palette.setColor(QPalette::Base, QColor("#111824"));
        palette.setColor(QPalette::Text, QColor("#d5e2ee"));
        palette.setColor(QPalette::Button, QColor("#152131"));
        palette.setColor(QPalette::ButtonText, QColor("#d5e2ee"));
    }
    return palette;
}

QString themeStyleSheet(bool dark) {
    const QString text = dark ? "#d5e2ee" : "#1f2d3a";
    const QString muted = dark ? "#8fa6ba" : "#5d7484";
    const QString window = dark ? "#0b121b" : "#f3f6f8";
    const QString panel = dark ? "#111824" : "#ffffff";
    const QString border = dark ? "#293a4b" : "#d8e2e9";
    const QString warningText = dark ? "#f3d58a" : "#7a4b00";
    const QString warningBackground = dark ? "#2e2612" : "#fff4d6";
    const QString warningBorder = dark ? "#6b5520" : "#efcf7a";
    // The arguments fill the places in order: %1 text, %2 muted, %3 window, %4 panel, %5 border,
    // %6 to %8 the warning's text, background and border. A colour inserted in the middle would
    // shift those after it, so add new ones at the end. The accent #197ca0 is written out because
    // it is the same in both themes.
    return QStringLiteral(
               "QMainWindow, QStackedWidget, #workspace { background: %3; }"
               "QLabel { color: %1; }"
               "#fileInfo { color: %1; font-weight: 600; padding: 4px 2px; }"
               "#welcomeSymbol { color: #197ca0; font-size: 56px; }"
               "#welcomeTitle { color: %1; font-size: 22px; font-weight: 700; }"
               "#welcomeBody { color: %2; font-size: 14px; }"
               "QPushButton { color: %1; background: %4; border: 1px solid %5; border-radius: 8px;"
               " padding: 6px 16px; font-weight: 600; }"
               "QPushButton:hover { border-color: #197ca0; }"
               "#primaryButton { color: white; background: #197ca0; border-color: #197ca0; }"
               "#measurementBar { background: %4; border: 1px solid %5; border-radius: 8px; }"
               "#metadataWarning { color: %6; background: %7; border: 1px solid %8; border-radius: 6px;"
               " padding: 6px 10px; }"
               "#loadingMask { background: %3; }"
               "#selectionTooltip { color: %1; background: %4; border: 1px solid %5; border-radius: 6px;"
               " padding: 4px 7px; }"
               "QMenuBar { background: %4; color: %1; border-bottom: 1px solid %5; }"
               "QMenuBar::item:selected { background: %5; }"
               "QMenu { background: %4; color: %1; border: 1px solid %5; }"
               "QMenu::item:selected { background: #197ca0; color: white; }"
               "QMenu::item:disabled { color: %2; }"
               "QToolButton { color: %1; }")
        .arg(text, muted, window, panel, border, warningText, warningBackground, warningBorder);
}

} // namespace kolibra
