/*
 * Turns settings panels into text names and back; the parser compares with the naming function, so
 * the spellings are kept in one switch.
 */
#include "shell/Settings.h"

namespace kolibra {

QString settingsPanelName(SettingsPanel panel) {
    switch (panel) {
    case SettingsPanel::General:
        return QStringLiteral("general");
    case SettingsPanel::Spectrogram:
        return QStringLiteral("spectrogram");
    case SettingsPanel::Oscillogram:
        return QStringLiteral("oscillogram");
    case SettingsPanel::Power:
        return QStringLiteral("power");
    }
    return {};
}

std::optional<SettingsPanel> parseSettingsPanel(QStringView name) {
    // A panel absent from this list cannot be parsed, even if the switch above names it.
    for (SettingsPanel panel : {SettingsPanel::General, SettingsPanel::Spectrogram,
                                SettingsPanel::Oscillogram, SettingsPanel::Power}) {
        if (name == settingsPanelName(panel)) {
            return panel;
        }
    }
    return std::nullopt;
}

} // namespace kolibra
