#pragma once

#include "shell/Language.h"
#include "shell/ToolbarLayout.h"

#include <QWidget>
#include <vector>

class QLabel;
class QSlider;
class QToolButton;

namespace kolibra {

class ActionDispatcher;
class SettingsModel;

/**
 * The toolbar above the graphs: one button per toolbar entry of the action table, following its
 * enabling and highlight rules, then the threshold and contrast sliders, which change the applied
 * settings at once without storing them. Too narrow for one line, it wraps between groups of controls.
 */
class ActionToolbar : public QWidget {
    Q_OBJECT

public:
    ActionToolbar(ActionDispatcher& dispatcher, SettingsModel& settings, QWidget* parent = nullptr);

    void setLanguage(Language language);
    void setDarkTheme(bool dark);
    /** The button of `id`, for tests and keyboard focus. */
    QToolButton* button(ActionId id) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshSliders();
    void fitValueLabels();

    ActionDispatcher& m_dispatcher;
    SettingsModel& m_settings;
    Language m_language = defaultLanguage;
    bool m_dark = false;
    std::vector<std::pair<QToolButton*, const ToolbarItem*>> m_buttons;
    QSlider* m_threshold;
    QLabel* m_thresholdValue;
    QSlider* m_contrast;
    QLabel* m_contrastValue;
    QLabel* m_thresholdLabel;
    QLabel* m_contrastLabel;
};

} // namespace kolibra
