#include "shell/ui/SettingsDialog.h"

#include "shell/SettingsConstants.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsRules.h"
#include "shell/Translator.h"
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

struct KeyedLabel {
    QStringView value;
    const char* labelKey;
};

constexpr std::array<KeyedLabel, 6> kWindowLabels{{
    {u"hann", textKey("settings.window.hann")},
    {u"hamming", textKey("settings.window.hamming")},
    {u"blackman", textKey("settings.window.blackman")},
    {u"parzen", textKey("settings.window.parzen")},
    {u"cosine", textKey("settings.window.cosine")},
    {u"rectangular", textKey("settings.window.rectangular")},
}};

constexpr std::array<KeyedLabel, 3> kThemeLabels{{
    {u"auto", textKey("settings.theme.auto")},
    {u"light", textKey("settings.theme.light")},
    {u"dark", textKey("settings.theme.dark")},
}};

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

    auto* cancel = new QPushButton(translator.t(u"settings.shell.cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* apply = new QPushButton(translator.t(u"settings.shell.applyDisplay"));
    apply->setObjectName(QStringLiteral("applyButton"));
    auto* save = new QPushButton(translator.t(u"settings.shell.saveDefault"));
    save->setObjectName(QStringLiteral("primaryButton"));
    footer()->addStretch(1);
    for (QPushButton* button : {cancel, apply, save}) {
        button->setCursor(Qt::PointingHandCursor);
        footer()->addWidget(button);
    }
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::cancelRequested);
    connect(this, &OverlayDialog::dismissed, this, &SettingsDialog::cancelRequested);
    connect(apply, &QPushButton::clicked, this, [this] { emit applyRequested(false); });
    connect(save, &QPushButton::clicked, this, [this] { emit applyRequested(true); });
    connect(&m_settings, &SettingsModel::changed, this, &SettingsDialog::sync);
    sync();
}

void SettingsDialog::edit(const std::function<void(DraftState&)>& change) {
    DraftState draft = m_settings.draft();
    change(draft);
    m_settings.setDraft(draft);
}

void SettingsDialog::sync() {
    const DraftState& draft = m_settings.draft();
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

void SettingsDialog::addSlider(QFormLayout* form, const char* key, int minimum, int maximum, double scale,
                               Get<double> get, Set<double> set, std::function<QString(double)> shown) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString::fromLatin1(key));
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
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
        slider->setValue(int(std::lround(get(d) / scale)));
        value->setText(shown(get(d)));
    });
}

void SettingsDialog::addReadout(QFormLayout* form, const char* name, Get<QString> text) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    form->addRow(label);
    m_syncs.push_back([label, text](const DraftState& d) { label->setText(text(d)); });
}

void SettingsDialog::addColour(QFormLayout* form, const char* key) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(key));
    button->setAccessibleName(m_translator.t(QString::fromLatin1(key)));
    button->setCursor(Qt::PointingHandCursor);
    form->addRow(m_translator.t(QString::fromLatin1(key)), button);
    connect(button, &QPushButton::clicked, this, [this] {
        auto* picker = new QColorDialog(QColor(m_settings.draft().draftGridColor), this);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setOption(QColorDialog::DontUseNativeDialog);
        connect(picker, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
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
        combo->setCurrentIndex(combo->findData(d.draftSpectrogramPalette));
    });
}

void SettingsDialog::addChannels() {
    QFormLayout* form = section(m_translator.t(u"settings.stereo.legend"));
    addCheck(
        form, textKey("settings.stereo.left"), [](const DraftState& d) { return d.draftShowLeftChannel; },
        [](DraftState& d, bool on) { d.draftShowLeftChannel = on; });
    addCheck(
        form, textKey("settings.stereo.right"), [](const DraftState& d) { return d.draftShowRightChannel; },
        [](DraftState& d, bool on) { d.draftShowRightChannel = on; });
}

void SettingsDialog::buildGeneral() {
    QFormLayout* form = section(m_translator.t(u"settings.general.interface"));
    addCheck(
        form, textKey("settings.general.dyslexic"), [](const DraftState& d) { return d.draftDyslexicMode; },
        [](DraftState& d, bool on) { d.draftDyslexicMode = on; });
    std::vector<Item> themeItems;
    for (const KeyedLabel& theme : kThemeLabels) {
        themeItems.push_back({m_translator.t(QString::fromLatin1(theme.labelKey)), theme.value.toString()});
    }
    addChoice(
        form, textKey("settings.theme.label"), themeItems,
        [](const DraftState& d) { return QVariant(d.draftTheme); },
        [](DraftState& d, const QVariant& v) { d.draftTheme = v.toString(); });

    form = section(m_translator.t(u"settings.general.grids"));
    addCheck(
        form, textKey("settings.grid.vertical"), [](const DraftState& d) { return d.draftShowVerticalGrid; },
        [](DraftState& d, bool on) { d.draftShowVerticalGrid = on; });
    addCheck(
        form, textKey("settings.grid.horizontal"),
        [](const DraftState& d) { return d.draftShowHorizontalGrid; },
        [](DraftState& d, bool on) { d.draftShowHorizontalGrid = on; });
    std::vector<Item> timeSteps;
    for (const FixedChoice& step : gridTimeStepChoices()) {
        timeSteps.push_back({step.label.toString(), step.value});
    }
    addChoice(
        form, textKey("settings.grid.timeStep"), timeSteps,
        [](const DraftState& d) { return QVariant(d.draftGridTimeStep); },
        [](DraftState& d, const QVariant& v) { d.draftGridTimeStep = v.toDouble(); });
    std::vector<Item> frequencySteps;
    for (const FixedChoice& step : gridFrequencyStepChoices()) {
        frequencySteps.push_back({step.label.toString(), step.value});
    }
    addChoice(
        form, textKey("settings.grid.frequencyStep"), frequencySteps,
        [](const DraftState& d) { return QVariant(d.draftGridFrequencyStep); },
        [](DraftState& d, const QVariant& v) { d.draftGridFrequencyStep = v.toDouble(); });
    addColour(form, textKey("settings.grid.color"));
    addSlider(
        form, textKey("settings.grid.opacity"), 0, 20, 0.05,
        [](const DraftState& d) { return d.draftGridOpacity; },
        [](DraftState& d, double v) { d.draftGridOpacity = v; }, opacityText);

    form = section(m_translator.t(u"settings.general.audioInterpretation"));
    addReadout(form, "audioSummary",
               [this](const DraftState&) { return audioSummaryText(m_facts, m_translator); });
    addCheck(
        form, textKey("settings.audio.autoDetect"),
        [](const DraftState& d) { return d.draftAutoDetectTimeExpansion; },
        [this](DraftState& d, bool on) {
            m_preset.editedByHand();
            d.draftAutoDetectTimeExpansion = on;
        });
    addCheck(
        form, textKey("settings.audio.applyExpansionToPlayback"),
        [](const DraftState& d) { return d.draftApplyTimeExpansionToPlayback; },
        [](DraftState& d, bool on) { d.draftApplyTimeExpansionToPlayback = on; });
    std::vector<Item> presets;
    for (const AudioInterpretationPreset& preset : audioInterpretationPresets) {
        presets.push_back({m_translator.t(QString::fromLatin1(preset.labelKey)), preset.value.toString()});
    }
    presets.push_back({m_translator.t(u"settings.audio.preset.custom"), QStringLiteral("custom")});
    addChoice(
        form, textKey("settings.audio.quickPreset"), presets,
        [this](const DraftState& d) { return QVariant(m_preset.shown(d)); },
        [this](DraftState& d, const QVariant& v) {
            m_preset.picked(v.toString());
            d = withAudioPreset(d, v.toString());
        });
    addNumber(
        form, textKey("settings.audio.sampleRate"), 1, 1e9, 1,
        [](const DraftState& d) { return d.draftSoundFormatSampleRate; },
        [](DraftState& d, double v) { d.draftSoundFormatSampleRate = v; });
    addNumber(
        form, textKey("settings.audio.expansionFactor"), 1, 1000, 0.1,
        [](const DraftState& d) { return d.draftTimeExpansionFactor; },
        [this](DraftState& d, double v) {
            m_preset.editedByHand();
            d.draftTimeExpansionFactor = v;
        });
    addReadout(form, "calculatedSampleRate",
               [this](const DraftState& d) { return calculatedSampleRateText(d, m_translator); });
}

void SettingsDialog::buildSpectrogram() {
    QFormLayout* form = section({});
    addReadout(form, "spectrogramSummary",
               [this](const DraftState&) { return spectrogramSummaryText(m_facts, m_translator); });
    addNumber(
        form, textKey("settings.spectrogram.initialDuration"), 0, 1e9, 1,
        [](const DraftState& d) { return d.draftSpectrogramDefaultDurationMs; },
        [](DraftState& d, double v) { d.draftSpectrogramDefaultDurationMs = v; });
    std::vector<Item> sizes;
    for (int size : fftSizes) {
        sizes.push_back({QString::number(size), size});
    }
    addChoice(
        form, textKey("settings.spectrogram.fftSize"), sizes,
        [](const DraftState& d) { return QVariant(d.draftSettings.fftSize); },
        [](DraftState& d, const QVariant& v) { d.draftSettings.fftSize = v.toInt(); });
    std::vector<Item> overlaps;
    for (int overlap : overlapChoices()) {
        overlaps.push_back({QString::number(overlap) + QStringLiteral(" %"), double(overlap)});
    }
    addChoice(
        form, textKey("settings.spectrogram.overlap"), overlaps,
        [](const DraftState& d) { return QVariant(d.draftSettings.overlap); },
        [](DraftState& d, const QVariant& v) { d.draftSettings.overlap = v.toDouble(); });
    std::vector<Item> windows;
    for (const KeyedLabel& window : kWindowLabels) {
        windows.push_back({m_translator.t(QString::fromLatin1(window.labelKey)), window.value.toString()});
    }
    addChoice(
        form, textKey("settings.spectrogram.window"), windows,
        [](const DraftState& d) { return QVariant(d.draftSettings.windowKind); },
        [](DraftState& d, const QVariant& v) { d.draftSettings.windowKind = v.toString(); });
    const double rate = m_facts.sampleRate;
    addNumber(
        form, textKey("settings.spectrogram.frequencyMin"), 0, frequencyMinLimit(rate), 1000,
        [](const DraftState& d) { return d.draftFrequencyMin; },
        [](DraftState& d, double v) { d.draftFrequencyMin = v; });
    addNumber(
        form, textKey("settings.spectrogram.frequencyMax"), 1, frequencyMaxLimit(rate), 1000,
        [](const DraftState& d) { return d.draftFrequencyMax; },
        [](DraftState& d, double v) { d.draftFrequencyMax = v; });
    addReadout(form, "nyquist", [this, rate](const DraftState&) { return nyquistText(rate, m_translator); });
    addSlider(
        form, textKey("settings.spectrogram.threshold"), -120, -20, 1,
        [](const DraftState& d) { return d.draftSettings.threshold; },
        [](DraftState& d, double v) { d.draftSettings.threshold = v; },
        [](double v) { return QString::number(std::lround(v)) + QStringLiteral(" dB"); });
    addSlider(
        form, textKey("settings.spectrogram.contrast"), -50, 50, 1,
        [](const DraftState& d) { return d.draftSpectrogramContrast; },
        [](DraftState& d, double v) { d.draftSpectrogramContrast = v; },
        [](double v) { return QString::number(std::lround(v)); });
    addPalette(form);
    addChannels();
}

void SettingsDialog::buildOscillogram() {
    QFormLayout* form = section(m_translator.t(u"settings.oscillogram.display"));
    addNumber(
        form, textKey("settings.oscillogram.initialDuration"), 0, 1e9, 1,
        [](const DraftState& d) { return d.draftOscillogramDefaultDurationMs; },
        [](DraftState& d, double v) { d.draftOscillogramDefaultDurationMs = v; });
    addChoice(
        form, textKey("settings.oscillogram.amplitudeScale"),
        {{m_translator.t(u"settings.oscillogram.scale.fixed"), QStringLiteral("fixed")},
         {m_translator.t(u"settings.oscillogram.scale.auto"), QStringLiteral("auto")}},
        [](const DraftState& d) { return QVariant(d.draftOscillogramAmplitudeScale); },
        [](DraftState& d, const QVariant& v) { d.draftOscillogramAmplitudeScale = v.toString(); });
    addCheck(
        form, textKey("settings.oscillogram.zeroLine"),
        [](const DraftState& d) { return d.draftOscillogramShowZeroLine; },
        [](DraftState& d, bool on) { d.draftOscillogramShowZeroLine = on; });
    addCheck(
        form, textKey("settings.oscillogram.lines"),
        [](const DraftState& d) { return d.draftOscillogramLines; },
        [](DraftState& d, bool on) { d.draftOscillogramLines = on; });
    addChannels();
}

void SettingsDialog::buildPower() {
    QFormLayout* form = section({});
    std::vector<Item> sizes;
    for (int size : fftSizes) {
        sizes.push_back({QString::number(size), size});
    }
    addChoice(
        form, textKey("settings.power.fftSize"), sizes,
        [](const DraftState& d) { return QVariant(d.draftPowerSettings.fftSize); },
        [](DraftState& d, const QVariant& v) { d.draftPowerSettings.fftSize = v.toInt(); });
    std::vector<Item> windows;
    for (const KeyedLabel& window : kWindowLabels) {
        windows.push_back({m_translator.t(QString::fromLatin1(window.labelKey)), window.value.toString()});
    }
    addChoice(
        form, textKey("settings.power.window"), windows,
        [](const DraftState& d) { return QVariant(d.draftPowerSettings.windowKind); },
        [](DraftState& d, const QVariant& v) { d.draftPowerSettings.windowKind = v.toString(); });
    addCheck(
        form, textKey("settings.power.logarithmic"),
        [](const DraftState& d) { return d.draftPowerSettings.logarithmic; },
        [](DraftState& d, bool on) { d.draftPowerSettings.logarithmic = on; });
    addCheck(
        form, textKey("settings.power.continuousUpdate"),
        [](const DraftState& d) { return d.draftPowerSettings.continuousUpdate; },
        [](DraftState& d, bool on) { d.draftPowerSettings.continuousUpdate = on; });
}

} // namespace kolibra
