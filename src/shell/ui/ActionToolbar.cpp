/*
 * Lays out the action buttons and two sliders in groups that wrap, and keeps them in step with the
 * dispatcher and the settings. Clicks and slider moves go out to those two objects; their change
 * signals come back and lead to refresh for the buttons and refreshSliders for the sliders. The
 * widgets hold no state of their own that matters: each refresh overwrites it. Texts on the
 * sliders appear once setLanguage has been called.
 */
#include "shell/ui/ActionToolbar.h"

#include "shell/ActionDispatcher.h"
#include "shell/SettingsModel.h"
#include "shell/Translator.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/ToolbarIconEngine.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace kolibra {
namespace {

constexpr int kIconSize = 20;

// Arrow keys move by 1 and page steps by 5. The slider has no parent until it is added to a
// group's row.
QSlider* slider(int minimum, int maximum) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setRange(minimum, maximum);
    s->setSingleStep(1);
    s->setPageStep(5);
    s->setFixedWidth(110);
    return s;
}

} // namespace

ActionToolbar::ActionToolbar(ActionDispatcher& dispatcher, SettingsModel& settings, QWidget* parent)
    : QWidget(parent), m_dispatcher(dispatcher), m_settings(settings), m_threshold(slider(-120, -20)),
      m_thresholdValue(new QLabel), m_contrast(slider(-50, 50)), m_contrastValue(new QLabel),
      m_thresholdLabel(new QLabel), m_contrastLabel(new QLabel) {
    setObjectName(QStringLiteral("toolbar"));
    // Buttons between two dividers, and each slider with its label and value, stay together; the groups
    // wrap onto a second line when the window is too narrow for one.
    auto* flow = new FlowLayout(this, 4);
    // Each call adds one unit that the flow layout moves as a whole, and returns the row to fill.
    const auto newGroup = [this, flow] {
        auto* group = new QWidget(this);
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        flow->addWidget(group);
        return row;
    };
    QHBoxLayout* group = newGroup();
    for (const ToolbarItem& item : toolbarLayout()) {
        if (item.divider) {
            auto* bar = new QFrame;
            bar->setFrameShape(QFrame::VLine);
            bar->setObjectName(QStringLiteral("toolbarDivider"));
            group->addSpacing(2);
            // The divider goes at the end of the group it closes, so after a wrap it ends a line
            // and does not begin the next.
            group->addWidget(bar);
            group = newGroup();
            continue;
        }
        auto* button = new QToolButton;
        button->setAutoRaise(true);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setCheckable(actionFor(item.action).highlighted != nullptr);
        // The buttons can be reached with Tab, but a click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        const ActionId id = item.action;
        connect(button, &QToolButton::clicked, this, [this, id] {
            m_dispatcher.trigger(id);
            // A click on a checkable button flips its check mark by itself. Refreshing here sets
            // it back to the dispatcher's highlight, even if the command changed nothing and no
            // signal came.
            refresh();
        });
        group->addWidget(button);
        // The address of the item is kept beyond this loop, so the list given by toolbarLayout
        // must live at least as long as the toolbar.
        m_buttons.emplace_back(button, &item);
    }
    for (auto [label, control, value] : {std::tuple(m_thresholdLabel, m_threshold, m_thresholdValue),
                                         std::tuple(m_contrastLabel, m_contrast, m_contrastValue)}) {
        QHBoxLayout* sliderGroup = newGroup();
        sliderGroup->setSpacing(6);
        sliderGroup->addSpacing(8);
        sliderGroup->addWidget(label);
        sliderGroup->addWidget(control);
        sliderGroup->addWidget(value);
    }

    connect(m_threshold, &QSlider::valueChanged, this, [this](int value) { m_settings.setThreshold(value); });
    connect(m_contrast, &QSlider::valueChanged, this,
            [this](int value) { m_settings.setSpectrogramContrast(value); });
    // A slider move changes the settings, which can report back here; refreshSliders blocks the
    // sliders' signals, so the round ends there.
    connect(&m_settings, &SettingsModel::changed, this, &ActionToolbar::refreshSliders);
    connect(&m_dispatcher, &ActionDispatcher::stateChanged, this, &ActionToolbar::refresh);
    refreshSliders();
    refresh();
}

// The slider texts are set here alone, as they depend on nothing but the language. The button
// tooltips also depend on the state, so they are left to refresh.
void ActionToolbar::setLanguage(Language language) {
    m_language = language;
    m_thresholdLabel->setText(translate(language, u"toolbar.threshold"));
    m_thresholdLabel->setToolTip(translate(language, u"toolbar.thresholdTitle"));
    m_threshold->setToolTip(m_thresholdLabel->toolTip());
    m_threshold->setAccessibleName(m_thresholdLabel->toolTip());
    m_contrastLabel->setText(translate(language, u"toolbar.contrast"));
    m_contrastLabel->setToolTip(translate(language, u"toolbar.contrastTitle"));
    m_contrast->setToolTip(m_contrastLabel->toolTip());
    m_contrast->setAccessibleName(m_contrastLabel->toolTip());
    setAccessibleName(translate(language, u"toolbar.aria"));
    refresh();
}

void ActionToolbar::setDarkTheme(bool dark) {
    m_dark = dark;
    // Icons are drawn in the theme's text colour; a new theme needs new icons.
    for (auto& [button, item] : m_buttons) {
        // The empty icon is the mark refresh looks for. The icon's name does not change with the
        // theme, so without this the old colour would stay.
        button->setIcon(QIcon());
    }
    refresh();
}

// Searches the buttons in toolbar order and returns null when the toolbar has none for the action.
QToolButton* ActionToolbar::button(ActionId id) const {
    for (const auto& [button, item] : m_buttons) {
        if (item->action == id) {
            return button;
        }
    }
    return nullptr;
}

// Brings tooltips, icons, enabling and check marks up to date with the dispatcher's state, the
// language and the theme. It changes no setting and triggers no command, so calling it again does
// no harm.
void ActionToolbar::refresh() {
    const DerivedState& state = m_dispatcher.state();
    const QColor colour(m_dark ? "#d5e2ee" : "#1f2d3a");
    for (auto& [button, item] : m_buttons) {
        const QString tip = translate(m_language, QString::fromUtf8(toolbarTooltipKey(*item, state)));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        const ToolbarIcon icon = toolbarIcon(*item, state);
        // An icon without an SVG is known by its text. The name is stored on the button to tell
        // whether the next refresh needs another icon.
        const QString iconName = QString::fromUtf8(icon.svg ? icon.svg : icon.text);
        // An unchanged icon is kept; a new one is made when the state asks for another name, or
        // when the icon is still or again empty.
        if (button->property("iconName").toString() != iconName || button->icon().isNull()) {
            button->setIcon(QIcon(new ToolbarIconEngine(icon, colour)));
            button->setProperty("iconName", iconName);
        }
        button->setEnabled(m_dispatcher.isEnabled(item->action));
        if (button->isCheckable()) {
            button->setChecked(m_dispatcher.isHighlighted(item->action));
        }
    }
}

void ActionToolbar::refreshSliders() {
    const AppliedSettings& s = m_settings.applied();
    // Until the end of the function the sliders report nothing. They hold whole numbers, so a
    // threshold of -60.4 puts the slider at -60, and its signal would write -60 over the exact
    // setting.
    const QSignalBlocker blockThreshold(m_threshold);
    const QSignalBlocker blockContrast(m_contrast);
    m_threshold->setValue(int(std::lround(s.spectral.threshold)));
    m_contrast->setValue(int(std::lround(s.spectrogramContrast)));
    // Shows the setting itself, not the slider's position: -60.4 reads "-60.4 dB" although the
    // slider stands at -60.
    m_thresholdValue->setText(QString::number(s.spectral.threshold) + QStringLiteral(" dB"));
    m_contrastValue->setText(QString::number(s.spectrogramContrast));
    fitValueLabels();
}

void ActionToolbar::fitValueLabels() {
    // As wide as their widest value in the current font: moving a slider never shifts the toolbar.
    m_thresholdValue->setMinimumWidth(
        m_thresholdValue->fontMetrics().horizontalAdvance(QStringLiteral("-120 dB")) + 2);
    m_contrastValue->setMinimumWidth(m_contrastValue->fontMetrics().horizontalAdvance(QStringLiteral("-50")) +
                                     2);
}

void ActionToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Both changes can alter the width of the text, so the minimum widths measured earlier no
    // longer hold.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitValueLabels();
    }
}

} // namespace kolibra
