/*
 * Shows one panel of settings as form rows that edit the draft held by the settings model, not the
 * settings in force. Each add function makes a row, connects its control to edit(), and stores in
 * m_syncs a function that refreshes the control from the draft. A user's change goes through
 * edit() into the model; when the model emits changed(), sync() runs the stored functions, so rows
 * that depend on each other's values stay in step. Applying, saving and cancelling are passed on
 * as signals.
 */
#include "shell/ui/SettingsDialog.h"

#include "shell/SettingsConstants.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsRules.h"
#include "shell/Translator.h"
#include "shell/ui/DraftButtons.h"
#include "shell/ui/NumberField.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace kolibra {
namespace {

constexpr int kPanelWidth = 560;

const char* panelTitleKey(SettingsPanel panel) {
    switch (panel) {
    case SettingsPanel::General:
        return textKey("settings.panel.general");
    case SettingsPanel::Spectrogram:
        return textKey("settings.panel.spectrogram");
    case SettingsPanel::Oscillogram:
        return textKey("settings.panel.oscillogram");
    case SettingsPanel::Power:
        return textKey("settings.panel.power");
    }
    // Reached only by a value outside the enumeration, which gets the general title.
    return textKey("settings.panel.general");
}

QIcon gradientIcon(const QGradientStops& stops, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setStops(stops);
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(QColor(0, 0, 0, 60));
    // A one pixel outline is drawn one pixel past the right and bottom of its rectangle, so the
    // rectangle is made smaller by one: for an icon of 72 by 12 it is 71 by 11, and the outline
    // stays inside.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

QIcon swatchIcon(const QColor& colour) {
    QPixmap pixmap(28, 14);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 0, 80));
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

SettingsDialog::SettingsDialog(SettingsModel& settings, SettingsPanel panel, const DocumentFacts& facts,
                               std::vector<PalettePreview> palettes, AudioPresetChoice& preset,
                               const Translator& translator, QWidget* window)
    : OverlayDialog(window, kPanelWidth), m_settings(settings), m_panel(panel), m_facts(facts),
      m_palettes(std::move(palettes)), m_preset(preset), m_translator(translator) {
    setObjectName(QStringLiteral("settingsDialog"));
    setTitles(translator.t(u"settings.shell.eyebrow"),
              translator.t(QString::fromLatin1(panelTitleKey(panel))), translator.t(u"common.close"));
    switch (panel) {
    case SettingsPanel::General:
        buildGeneral();
        break;
    case SettingsPanel::Spectrogram:
        buildSpectrogram();
        break;
    case SettingsPanel::Oscillogram:
        buildOscillogram();
        break;
    case SettingsPanel::Power:
        buildPower();
        break;
    }
    body()->addStretch(1);

    const auto [cancel, apply, save] = addDraftButtons(*footer(), translator);
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::cancelRequested);
    // The "×" button and the backdrop count as cancelling, just like the cancel button.
    connect(this, &OverlayDialog::dismissed, this, &SettingsDialog::cancelRequested);
    // The flag tells the two buttons apart: false for apply, true for save.
    connect(apply, &QPushButton::clicked, this, [this] { emit applyRequested(false); });
    connect(save, &QPushButton::clicked, this, [this] { emit applyRequested(true); });
    connect(&m_settings, &SettingsModel::changed, this, &SettingsDialog::sync);
    // Fills the controls for the first time. It has to follow the build call above, which
    // registers the refresh functions.
    sync();
}

// The change is made on a copy and handed over whole, so the model does not see a half-edited
// draft.
void SettingsDialog::edit(const std::function<void(DraftState&)>& change) {
    DraftState draft = m_settings.draft();
    change(draft);
    m_settings.setDraft(draft);
}

void SettingsDialog::sync() {
    const DraftState& draft = m_settings.draft();
    // Refresh functions that set an input control block its signals meanwhile; otherwise showing a
    // value could count as an edit and write back into the draft.
    for (const auto& refresh : m_syncs) {
        refresh(draft);
    }
}

QFormLayout* SettingsDialog::section(const QString& title) {
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title);
        heading->setObjectName(QStringLiteral("sectionTitle"));
        QFont upper = heading->font();
        upper.setCapitalization(QFont::AllUppercase);
        heading->setFont(upper);
        // The gap separates a section from the one before it, so the first heading gets none.
        body()->addSpacing(body()->count() > 0 ? 6 : 0);
        body()->addWidget(heading);
    }
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    body()->addLayout(form);
    return form;
}

// The key serves twice, as the translation key of the label and as the object name of the control.
// The other add functions that take a key do the same.
void SettingsDialog::addCheck(QFormLayout* form, const char* key, Get<bool> get, Set<bool> set) {
    auto* box = new QCheckBox(m_translator.t(QString::fromLatin1(key)));
    box->setObjectName(QString::fromLatin1(key));
    form->addRow(box);
    connect(box, &QCheckBox::toggled, this,
            [this, set](bool on) { edit([&](DraftState& d) { set(d, on); }); });
    m_syncs.push_back([box, get](const DraftState& d) {
        const QSignalBlocker blocker(box);
        box->setChecked(get(d));
    });
}

void SettingsDialog::addChoice(QFormLayout* form, const char* key, const std::vector<Item>& items,
                               Get<QVariant> get, Set<QVariant> set) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(key));
    for (const Item& item : items) {
        combo->addItem(item.label, item.value);
    }
    form->addRow(m_translator.t(QString::fromLatin1(key)), combo);
    // activated() comes from a user's choice and not from setCurrentIndex(). The stored value is
    // the item's data, so the label can be translated freely.
    connect(combo, &QComboBox::activated, this, [this, combo, set](int index) {
        const QVariant value = combo->itemData(index);
        edit([&](DraftState& d) { set(d, value); });
    });
    m_syncs.push_back([combo, get](const DraftState& d) {
        const QSignalBlocker blocker(combo);
        // A stored value outside the list (an FFT size of 1000) shows as no choice rather than a wrong one.
        combo->setCurrentIndex(combo->findData(get(d)));
    });
}

void SettingsDialog::addNumber(QFormLayout* form, const char* key, double minimum, double maximum,
                               double step, Get<double> get, Set<double> set) {
    auto* field = new NumberField;
    field->setObjectName(QString::fromLatin1(key));
    // The range and step are set before the first sync() puts a value into the field.
    field->setRange(minimum, maximum);
    field->setStep(step);
    form->addRow(m_translator.t(QString::fromLatin1(key)), field);
    connect(field, &NumberField::valueEdited, this,
            [this, set](double value) { edit([&](DraftState& d) { set(d, value); }); });
    m_syncs.push_back([field, get](const DraftState& d) {
        const QSignalBlocker blocker(field);
        field->setValue(get(d));
    });
}

// The slider moves in whole steps, and scale turns a position into the stored value: with a scale
// of 0.5, position 7 stores 3.5, and a stored 2.5 puts the slider at 5. The scale must not be
// zero, since sync() divides by it.
void SettingsDialog::addSlider(QFormLayout* form, const char* key, int minimum, int maximum, double scale,
                               Get<double> get, Set<double> set, std::function<QString(double)> shown) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString::fromLatin1(key));
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    // A page is a tenth of the range but at least one step: 0 to 100 gives 10, while 0 to 5 would
    // give 0 and is raised to 1.
    slider->setPageStep(std::max(1, (maximum - minimum) / 10));
    auto* value = new QLabel;
    value->setObjectName(QStringLiteral("readout"));
    value->setMinimumWidth(56);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(slider, 1);
    layout->addWidget(value);
    form->addRow(m_translator.t(QString::fromLatin1(key)), row);
    slider->setAccessibleName(m_translator.t(QString::fromLatin1(key)));
    connect(slider, &QSlider::valueChanged, this,
            [this, set, scale](int position) { edit([&](DraftState& d) { set(d, position * scale); }); });
    m_syncs.push_back([slider, value, get, scale, shown](const DraftState& d) {
        const QSignalBlocker blocker(slider);
        // Rounding matters because the division can fall just short: 0.3 / 0.1 is slightly under 3
        // and would be cut to 2. The text below is made from the draft, not the slider, so it
        // shows the exact value even where the position is rounded or held at the end of the
        // range.
        slider->setValue(int(std::lround(get(d) / scale)));
        value->setText(shown(get(d)));
    });
}

// This row has no input; its text is worked out from the draft again at each sync().
void SettingsDialog::addReadout(QFormLayout* form, const char* name, Get<QString> text) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    form->addRow(label);
    m_syncs.push_back([label, text](const DraftState& d) { label->setText(text(d)); });
}

// The key sets just the name and label; the colour edited is draftGridColor whatever key is
// passed.
void SettingsDialog::addColour(QFormLayout* form, const char* key) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(key));
    button->setAccessibleName(m_translator.t(QString::fromLatin1(key)));
    button->setCursor(Qt::PointingHandCursor);
    form->addRow(m_translator.t(QString::fromLatin1(key)), button);
    connect(button, &QPushButton::clicked, this, [this] {
        // The picker starts from the draft's colour at the moment of the click. open() returns at
        // once, so the choice arrives later through colorSelected(), which is not emitted on
        // cancel, and the picker deletes itself on closing.
        auto* picker = new QColorDialog(QColor(m_settings.draft().draftGridColor), this);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setOption(QColorDialog::DontUseNativeDialog);
        connect(picker, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
            // HexRgb stores the colour as "#rrggbb", without transparency.
            edit([&](DraftState& d) { d.draftGridColor = colour.name(QColor::HexRgb); });
        });
        picker->open();
    });
    m_syncs.push_back([button](const DraftState& d) {
        button->setIcon(swatchIcon(QColor(d.draftGridColor)));
        button->setText(d.draftGridColor);
    });
}

void SettingsDialog::addPalette(QFormLayout* form) {
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("settings.spectrogram.palette"));
    const QSize iconSize(72, 12);
    combo->setIconSize(iconSize);
    for (const PalettePreview& palette : m_palettes) {
        combo->addItem(gradientIcon(palette.stops, iconSize), palette.label, palette.key);
    }
    form->addRow(m_translator.t(u"settings.spectrogram.palette"), combo);
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        const QString key = combo->itemData(index).toString();
        edit([&](DraftState& d) { d.draftSpectrogramPalette = key; });
    });
    m_syncs.push_back([combo](const DraftState& d) {
        const QSignalBlocker blocker(combo);
        // A palette key that is not in the list gives -1, which leaves the box without a choice
        // and the draft as it is.
        combo->setCurrentIndex(combo->findData(d.draftSpectrogramPalette));
    });
}

} // namespace kolibra
