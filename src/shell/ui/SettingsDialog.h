#pragma once

#include "shell/PalettePreview.h"
#include "shell/Settings.h"
#include "shell/SettingsForm.h"
#include "shell/ui/OverlayDialog.h"

#include <QVariant>
#include <functional>
#include <vector>

class QFormLayout;

namespace kolibra {

class SettingsModel;
class Translator;

/**
 * The settings dialog on one of its four panels. Every control edits the drafts of the settings model,
 * never the applied values, and follows the drafts when they change. Cancel, "×" and the backdrop ask
 * to discard the drafts; the two commit buttons ask to apply them, to the session or as defaults.
 */
class SettingsDialog : public OverlayDialog {
    Q_OBJECT

public:
    SettingsDialog(SettingsModel& settings, SettingsPanel panel, const DocumentFacts& facts,
                   std::vector<PalettePreview> palettes, AudioPresetChoice& preset,
                   const Translator& translator, QWidget* window);

    SettingsPanel panel() const { return m_panel; }

signals:
    void cancelRequested();
    void applyRequested(bool saveAsDefault);

private:
    template <typename T> using Get = std::function<T(const DraftState&)>;
    template <typename T> using Set = std::function<void(DraftState&, T)>;
    struct Item {
        QString label;
        QVariant value;
    };

    void edit(const std::function<void(DraftState&)>& change);
    void sync();

    QFormLayout* section(const QString& title);
    void addCheck(QFormLayout* form, const char* key, Get<bool> get, Set<bool> set);
    void addChoice(QFormLayout* form, const char* key, const std::vector<Item>& items, Get<QVariant> get,
                   Set<QVariant> set);
    void addNumber(QFormLayout* form, const char* key, double minimum, double maximum, double step,
                   Get<double> get, Set<double> set);
    void addSlider(QFormLayout* form, const char* key, int minimum, int maximum, double scale,
                   Get<double> get, Set<double> set, std::function<QString(double)> shown);
    void addReadout(QFormLayout* form, const char* name, Get<QString> text);
    void addColour(QFormLayout* form, const char* key);
    void addPalette(QFormLayout* form);
    void addChannels();

    void buildGeneral();
    void buildSpectrogram();
    void buildOscillogram();
    void buildPower();

    SettingsModel& m_settings;
    SettingsPanel m_panel;
    DocumentFacts m_facts;
    std::vector<PalettePreview> m_palettes;
    AudioPresetChoice& m_preset;
    const Translator& m_translator;
    std::vector<std::function<void(const DraftState&)>> m_syncs;
};

} // namespace kolibra
