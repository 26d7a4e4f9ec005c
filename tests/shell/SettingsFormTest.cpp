/*
 * Checks the texts, limits and fixed choices that the settings dialog shows, by calling plain
 * functions on facts or drafts, with no window involved. The expected strings are full English or
 * French sentences, so they also depend on the dictionaries and on number grouping. The last test
 * follows AudioPresetChoice, which carries state from call to call, so its steps must stay in
 * their order.
 */
#include "shell/SettingsForm.h"

#include "shell/Translator.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

TEST(SettingsForm, FileSummaryFallsBackFor16BitsAndTheDocumentsChannels) {
    struct Case {
        const char* name;
        DocumentFacts facts;
        Language language;
        const char* expectedStart;
    };
    // The facts start with the rate, the header's bits and channels, and the document's own
    // channels. Zero counts as missing just as nullopt does: {44100, 0, 0, 0} gives 16 bits and 1
    // channel.
    const std::vector<Case> cases{
        {"header known",
         {384000, 24, 2, 2, {}},
         Language::En,
         "The WAV declares 384 000 Hz · 24 bits · 2 channel(s)."},
        {"no header: 16 bits, the document's channels",
         {38400, std::nullopt, std::nullopt, 1, {}},
         Language::En,
         "The WAV declares 38 400 Hz · 16 bits · 1 channel(s)."},
        {"no channels anywhere: at least one",
         {44100, 0, 0, 0, {}},
         Language::En,
         "The WAV declares 44 100 Hz · 16 bits · 1 channel(s)."},
        {"fractional rate in French",
         {22050.5, 16, 1, 1, {}},
         Language::Fr,
         "Le WAV déclare 22 050,5 Hz · 16 bits · 1 canal(aux)."},
    };
    for (const Case& c : cases) {
        // Only the start is compared, because the sentence about the effect of these values
        // follows it in the full text.
        EXPECT_TRUE(
            audioSummaryText(c.facts, Translator(c.language)).startsWith(QString::fromUtf8(c.expectedStart)))
            << c.name << ": " << audioSummaryText(c.facts, Translator(c.language)).toStdString();
    }
    EXPECT_EQ(spectrogramSummaryText({384000, 32, 1, 1, {}}, Translator(Language::En)),
              "384 000 Hz file · 32 bits · 1 channel(s) · WAV RIFF metadata");
}

TEST(SettingsForm, CalculatedRateReadsDraftsBelowOneAsOne) {
    const Translator en(Language::En);
    DraftState draft;
    draft.draftSoundFormatSampleRate = 38400;
    draft.draftTimeExpansionFactor = 10;
    // 38400 times 10 gives 384 000.
    EXPECT_EQ(calculatedSampleRateText(draft, en), "Calculated sample rate: 384 000 Hz");
    draft.draftSoundFormatSampleRate = 0;
    draft.draftTimeExpansionFactor = 0.5;
    // Rate 0 and factor 0.5 are each raised to 1 before the product, so the result is 1 Hz and not
    // 0.
    EXPECT_EQ(calculatedSampleRateText(draft, en), "Calculated sample rate: 1 Hz");
    draft.draftSoundFormatSampleRate = 44100;
    draft.draftTimeExpansionFactor = 1.5;
    EXPECT_EQ(calculatedSampleRateText(draft, Translator(Language::Fr)),
              "Fréquence d'échantillonnage calculée : 66 150 Hz");
}

TEST(SettingsForm, FrequencyFieldBoundsAndNyquistLine) {
    EXPECT_EQ(frequencyMaxLimit(48000), 24000);
    // The minimum stops 1 Hz below the maximum's limit of 48000 / 2 = 24000, which leaves room for
    // a band. At rate 0 it is held at 0 instead of becoming -1.
    EXPECT_EQ(frequencyMinLimit(48000), 23999);
    EXPECT_EQ(frequencyMaxLimit(0), 0);
    EXPECT_EQ(frequencyMinLimit(0), 0);
    EXPECT_EQ(frequencyMaxLimit(-5), 0);
    EXPECT_EQ(nyquistText(384000, Translator(Language::Fr)), "Nyquist: 192 000 Hz");
    EXPECT_EQ(opacityText(0.25), "25 %");
    // 0.05 * 7 is not exactly 0.35 in floating point, so the percentage has to be rounded to show
    // as 35.
    EXPECT_EQ(opacityText(0.05 * 7), "35 %");
}

TEST(SettingsForm, FixedChoicesHoldTheirValues) {
    ASSERT_EQ(gridTimeStepChoices().size(), 5u);
    EXPECT_EQ(gridTimeStepChoices()[0].label, u"50 ms");
    EXPECT_EQ(gridTimeStepChoices()[0].value, 0.05);
    EXPECT_EQ(gridFrequencyStepChoices()[2].value, 25000);
    // Only the count and both ends are checked here; twenty evenly spaced values from 0 to 95 lie
    // 5 apart.
    ASSERT_EQ(overlapChoices().size(), 20u);
    EXPECT_EQ(overlapChoices().front(), 0);
    EXPECT_EQ(overlapChoices().back(), 95);
}

TEST(SettingsForm, PresetChoiceStaysCustomAfterAnEditByHand) {
    DraftState draft; // auto-detection on, factor 10: the time-expansion preset
    // Before anything is picked, the shown name comes from the draft's pair of detection and
    // factor. Later the remembered choice matters too, since the pair alone can't tell "custom"
    // from a preset with the same values.
    AudioPresetChoice choice;
    EXPECT_EQ(choice.shown(draft), "time-expansion");

    draft = withAudioPreset(draft, u"audible");
    EXPECT_FALSE(draft.draftAutoDetectTimeExpansion);
    EXPECT_EQ(draft.draftTimeExpansionFactor, 1);
    choice.picked(u"audible");
    EXPECT_EQ(choice.shown(draft), "audible");

    // Ticking auto-detection and back gives the audible pair again, but the choice stays "custom".
    choice.editedByHand();
    EXPECT_EQ(choice.shown(draft), "custom");
    draft = withAudioPreset(draft, u"time-expansion");
    choice.picked(u"time-expansion");
    EXPECT_EQ(choice.shown(draft), "time-expansion");

    choice.picked(u"custom");
    EXPECT_EQ(withAudioPreset(draft, u"custom"), draft); // picking "custom" changes no value
    EXPECT_EQ(choice.shown(draft), "custom");
    // The draft still holds detection on and factor 10, so once the remembered "custom" is dropped
    // the pair names the preset again.
    choice.reset(); // a new opening
    EXPECT_EQ(choice.shown(draft), "time-expansion");

    draft.draftTimeExpansionFactor = 8;
    EXPECT_EQ(choice.shown(draft), "custom"); // no preset has this pair
}

} // namespace
} // namespace kolibra
