#pragma once

#include <QString>

/** Every key the program keeps in the shared key-value store. */
namespace kolibra::storageKey {

inline const QString defaults = QStringLiteral("kolibra-defaults");
inline const QString uiSettings = QStringLiteral("kolibra-ui-settings");
inline const QString generalSettings = QStringLiteral("kolibra-general-settings");
inline const QString theme = QStringLiteral("kolibra-theme");
inline const QString language = QStringLiteral("kolibra-language");
inline const QString dyslexicMode = QStringLiteral("kolibra-dyslexic-mode");
inline const QString sidebarWidth = QStringLiteral("kolibra-sidebar-width");
inline const QString currentDirectory = QStringLiteral("kolibra-current-directory");
inline const QString powerSpectrum = QStringLiteral("kolibra-power-spectrum");
inline const QString powerSpectrumLoading = QStringLiteral("kolibra-power-spectrum-loading");
/** The call detector's parameters and the auto level, as "Save as default" of the calls dialog stores them.
 */
inline const QString callSettings = QStringLiteral("kolibra-calls-settings");

} // namespace kolibra::storageKey
