/*
 * Builds a form whose fields are bound to the draft settings in both directions. A user's change
 * goes through edit(), which writes a whole new draft to the model; the model's changed signal
 * runs sync(), which calls the refresh function that each bound field and the band readout
 * registered while being built. Refreshes block their widget's signals where setting a value could
 * look like another edit. The dialog does not apply or drop drafts itself: its buttons emit
 * requests for its owner to handle.
 */
#include "calls/ui/CallsDialog.h"

#include "calls/workspace/CallSettingsModel.h"
#include "shell/Translator.h"
#include "shell/ui/DraftButtons.h"
#include "shell/ui/NumberField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kolibra {
namespace {

constexpr int kPanelWidth = 520;

QString kilohertz(double hertz) {
    return QString::number(hertz / 1000, 'f', 1);
}

} // namespace

// The settings model and the translator are kept by reference and must outlive the dialog.
// Sections and rows appear in the order they are added here.
CallsDialog::CallsDialog(CallSettingsModel& settings, CallsDialogFacts facts, const Translator& translator,
                         QWidget* window)
    : OverlayDialog(window, kPanelWidth), m_settings(settings), m_facts(std::move(facts)),
      m_translator(translator) {
    setObjectName(QStringLiteral("callsDialog"));
    setTitles(translator.t(u"calls.dialog.eyebrow"), translator.t(u"calls.dialog.title"),
              translator.t(u"common.close"));
    auto* intro = new QLabel(translator.t(u"calls.dialog.intro"));
    intro->setObjectName(QStringLiteral("hint"));
    intro->setWordWrap(true);
    body()->addWidget(intro);

    QFormLayout* search = section(translator.t(u"calls.dialog.section.search"));
    // Builds a getter and setter pair from a pointer to a member, so one helper serves both band
    // edges. The field shows kHz while the draft keeps Hz: 15,000 is shown as 15, and typing 20
    // stores 20,000.
    const auto kHz = [](double CallDetectionParameters::*field) {
        return std::pair<Get, Set>{[field](const CallSettings& s) { return s.parameters.*field / 1000; },
                                   [field](CallSettings& s, double v) { s.parameters.*field = v * 1000; }};
    };
    // The same pairing for values that are shown in the unit they are stored in.
    const auto plain = [](double CallDetectionParameters::*field) {
        return std::pair<Get, Set>{[field](const CallSettings& s) { return s.parameters.*field; },
                                   [field](CallSettings& s, double v) { s.parameters.*field = v; }};
    };
    const auto [minGet, minSet] = kHz(&CallDetectionParameters::bandMinHz);
    addNumber(search, textKey("calls.dialog.bandMin"), 0, 1000, 1, minGet, minSet);
    const auto [maxGet, maxSet] = kHz(&CallDetectionParameters::bandMaxHz);
    addNumber(search, textKey("calls.dialog.bandMax"), 1, 1000, 1, maxGet, maxSet);
    addBandReadout(search);
    const auto [thresholdGet, thresholdSet] = plain(&CallDetectionParameters::thresholdDb);
    addNumber(search, textKey("calls.dialog.threshold"), 1, 60, 1, thresholdGet, thresholdSet);
    addChannel(search);

    QFormLayout* durations = section(translator.t(u"calls.dialog.section.durations"));
    const auto [shortGet, shortSet] = plain(&CallDetectionParameters::minDurationMs);
    addNumber(durations, textKey("calls.dialog.minDuration"), 0.1, 1000, 0.5, shortGet, shortSet);
    const auto [longGet, longSet] = plain(&CallDetectionParameters::maxDurationMs);
    addNumber(durations, textKey("calls.dialog.maxDuration"), 0.1, 10000, 10, longGet, longSet);
    const auto [gapGet, gapSet] = plain(&CallDetectionParameters::mergeGapMs);
    addNumber(durations, textKey("calls.dialog.mergeGap"), 0, 1000, 0.5, gapGet, gapSet);

    addAutoLevel(section(translator.t(u"calls.dialog.section.display")));
    // The stretch takes the spare height, so the sections stay together at the top.
    body()->addStretch(1);

    const auto [cancel, apply, save] = addDraftButtons(*footer(), translator);
    connect(cancel, &QPushButton::clicked, this, &CallsDialog::cancelRequested);
    // Dismissing the overlay takes the same route as the cancel button, so the owner has one
    // signal to handle for both.
    connect(this, &OverlayDialog::dismissed, this, &CallsDialog::cancelRequested);
    connect(apply, &QPushButton::clicked, this, [this] { emit applyRequested(false); });
    connect(save, &QPushButton::clicked, this, [this] { emit applyRequested(true); });
    connect(&m_settings, &CallSettingsModel::changed, this, &CallsDialog::sync);
    // The fields were built without values. This first call fills them from the draft, and it has
    // to come after all the add functions have registered their refreshes.
    sync();
}

// Works on a copy and hands it back whole, so the model gets one complete draft per edit and the
// fields not being edited keep their values.
void CallsDialog::edit(const std::function<void(CallSettings&)>& change) {
    CallSettings draft = m_settings.draft();
    change(draft);
    m_settings.setDraft(draft);
}

// Refreshes every registered widget, not just the edited one, because one setting can affect
// several: the band readout depends on both band edges.
void CallsDialog::sync() {
    for (const auto& refresh : m_syncs) {
        refresh(m_settings.draft());
    }
}

QFormLayout* CallsDialog::section(const QString& title) {
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    QFont upper = heading->font();
    // Changes how the heading is drawn, not its text, so the translated title stays as written.
    upper.setCapitalization(QFont::AllUppercase);
    heading->setFont(upper);
    body()->addSpacing(6);
    body()->addWidget(heading);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    body()->addLayout(form);
    return form;
}

// The text key serves three purposes: it names the widget, labels its row and gives its accessible
// name. Changing a key therefore also changes the object name by which the field can be found.
void CallsDialog::addNumber(QFormLayout* form, const char* key, double minimum, double maximum, double step,
                            Get get, Set set) {
    auto* field = new NumberField;
    field->setObjectName(QString::fromLatin1(key));
    field->setRange(minimum, maximum);
    field->setStep(step);
    field->setAccessibleName(m_translator.t(QString::fromLatin1(key)));
    form->addRow(m_translator.t(QString::fromLatin1(key)), field);
    // The setter is captured by value because the connection outlives this function. The inner
    // lambda can capture by reference, as edit() calls it before returning.
    connect(field, &NumberField::valueEdited, this,
            [this, set](double value) { edit([&](CallSettings& s) { set(s, value); }); });
    m_syncs.push_back([field, get](const CallSettings& s) {
        // Keeps a value set by the program from being reported as an edit while the field is
        // refreshed.
        const QSignalBlocker blocker(field);
        field->setValue(get(s));
    });
}

void CallsDialog::addChannel(QFormLayout* form) {
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("calls.dialog.channel"));
    for (int channel = 0; channel < m_facts.channelLabels.size(); ++channel) {
        combo->addItem(m_facts.channelLabels[channel], channel);
    }
    // With one channel or none there is nothing to choose.
    combo->setEnabled(combo->count() > 1);
    form->addRow(m_translator.t(u"calls.dialog.channel"), combo);
    // QComboBox emits activated for a user's choice, not for an index set by code, so refreshing
    // the box does not write to the draft.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        const int channel = combo->itemData(index).toInt();
        edit([&](CallSettings& s) { s.parameters.channel = channel; });
    });
    m_syncs.push_back([combo](const CallSettings& s) {
        const QSignalBlocker blocker(combo);
        // A channel the recording lacks is searched as its last one.
        combo->setCurrentIndex(std::min(s.parameters.channel, combo->count() - 1));
    });
}

void CallsDialog::addBandReadout(QFormLayout* form) {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("readout"));
    label->setWordWrap(true);
    form->addRow(label);
    // The rate is read once, as the facts stay the same for the life of the dialog.
    const double rate = m_facts.interpretedSampleRate;
    m_syncs.push_back([this, label, rate](const CallSettings& s) {
        // Without a known sample rate there is no Nyquist limit to compare with, so the line stays
        // blank.
        if (rate <= 0) {
            label->clear();
            return;
        }
        const SearchBand band = searchBand(usableParameters(s.parameters, 1), rate);
        // Shows the effect of the clamp as the user edits. At 250,000 Hz, a band of 15 to 150 kHz
        // reads 15.0 to 125.0; at 20,000 Hz its low edge lies above the 10.0 kHz limit, so the
        // message for an empty band names that limit.
        label->setText(band.isEmpty()
                           ? m_translator.t(u"calls.dialog.bandEmpty", {{"nyquist", kilohertz(rate / 2)}})
                           : m_translator.t(u"calls.dialog.bandSearched", {{"min", kilohertz(band.minHz)},
                                                                           {"max", kilohertz(band.maxHz)}}));
    });
}

void CallsDialog::addAutoLevel(QFormLayout* form) {
    auto* box = new QCheckBox(m_translator.t(u"calls.dialog.autoLevel"));
    box->setObjectName(QStringLiteral("calls.dialog.autoLevel"));
    form->addRow(box);
    auto* hint = new QLabel(m_translator.t(u"calls.dialog.autoLevelHint"));
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    form->addRow(hint);
    connect(box, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](CallSettings& s) { s.autoLevel = on; }); });
    m_syncs.push_back([box](const CallSettings& s) {
        // Unlike the combo box's activated, toggled is also emitted when code changes the state.
        // Without the blocker, a refresh would call edit() again from inside sync().
        const QSignalBlocker blocker(box);
        box->setChecked(s.autoLevel);
    });
}

} // namespace kolibra
