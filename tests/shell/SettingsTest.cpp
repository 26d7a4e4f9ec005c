/*
 * Checks how settings are read from a key-value store, mended, edited as drafts, applied and
 * saved. Each test builds a StoreFixture over an in-memory disk, which it can fill beforehand and
 * inspect afterwards. The loading tests go straight through loadSettings, while the model tests
 * follow the dialog's path: openSettings fills a draft, setDraft replaces it, and applySettings
 * commits it to the session or also to the store. Signal spies count the notices sent on the way,
 * and the disk's write counter shows whether anything was stored.
 */
#include "MemoryKvBackend.h"
#include "QtPrinters.h"
#include "shell/KvStore.h"
#include "shell/SettingsLoader.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsRules.h"
#include "shell/StorageKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

// The disk is shared with the backend, so a test can still look at it after the store has taken
// ownership of that backend. A model declared after the fixture is destroyed before it, so the
// store outlives the model.
struct StoreFixture {
    std::shared_ptr<MemoryKvBackend::Disk> disk = std::make_shared<MemoryKvBackend::Disk>();
    std::unique_ptr<KvStore> store;

    explicit StoreFixture(KvEntries stored = {}) {
        // The entries go in before the store exists, so it finds them no matter when it first
        // reads.
        disk->entries = std::move(stored);
        store = std::make_unique<KvStore>(std::make_unique<MemoryKvBackend>(disk));
    }
};

LoadedSettings loadFrom(const KvEntries& stored) {
    // The temporary fixture lives until the end of this full expression, so the store stays valid
    // for the whole load, and the result is returned by value.
    return loadSettings(*StoreFixture(stored).store);
}

QJsonObject storedRecord(const MemoryKvBackend::Disk& disk, const QString& key) {
    // A missing key or text that is not a JSON object gives an empty object here, so a lookup in
    // it yields a default value instead of failing.
    return QJsonDocument::fromJson(disk.entries.value(key).toUtf8()).object();
}

} // namespace

TEST(LoadSettings, FirstLaunchGivesTheDefaults) {
    const LoadedSettings loaded = loadFrom({});
    const AppliedSettings& s = loaded.settings;
    EXPECT_EQ(s.spectral, (SpectralSettings{512, "hann", 0, -120}));
    EXPECT_EQ(s.spectrogramPalette, "prism");
    EXPECT_FALSE(s.showVerticalGrid);
    EXPECT_FALSE(s.showHorizontalGrid);
    EXPECT_EQ(s.gridTimeStep, 1);
    EXPECT_EQ(s.gridFrequencyStep, 25000);
    EXPECT_EQ(s.gridColor, "#8ea2b0");
    EXPECT_EQ(s.gridOpacity, 0.25);
    EXPECT_EQ(s.theme, "auto");
    EXPECT_EQ(s.language, Language::En);
    EXPECT_FALSE(s.dyslexicMode);
    EXPECT_TRUE(s.autoDetectTimeExpansion);
    EXPECT_EQ(s.timeExpansionFactor, 10);
    EXPECT_EQ(s.soundFormatSampleRate, 38400);
    EXPECT_EQ(s.powerSettings, (PowerSettings{512, "hann", true, true}));
    // With nothing stored the band is {0, 0}. It stands for no choice yet: openSettings later
    // reads a maximum of 0 as half the document's rate.
    EXPECT_EQ(loaded.frequencyBounds, (FrequencyBand{0, 0}));
    // Ties the loader's fallbacks to the member defaults of AppliedSettings. A default changed in
    // only one of the two places fails here, even for a field not listed above.
    EXPECT_EQ(s, AppliedSettings{});
}

TEST(LoadSettings, ValidatesEachFieldOnItsOwn) {
    using Field = std::function<QVariant(const LoadedSettings&)>;
    // Each reader picks one value out of the loaded result. Returning QVariant lets numbers, flags
    // and texts share one table column.
    const Field fftSize = [](const LoadedSettings& l) { return l.settings.spectral.fftSize; };
    const Field windowKind = [](const LoadedSettings& l) { return l.settings.spectral.windowKind; };
    const Field overlap = [](const LoadedSettings& l) { return l.settings.spectral.overlap; };
    const Field threshold = [](const LoadedSettings& l) { return l.settings.spectral.threshold; };
    const Field vertical = [](const LoadedSettings& l) { return l.settings.showVerticalGrid; };
    const Field horizontal = [](const LoadedSettings& l) { return l.settings.showHorizontalGrid; };
    const Field timeStep = [](const LoadedSettings& l) { return l.settings.gridTimeStep; };
    const Field frequencyStep = [](const LoadedSettings& l) { return l.settings.gridFrequencyStep; };
    const Field palette = [](const LoadedSettings& l) { return l.settings.spectrogramPalette; };
    const Field scale = [](const LoadedSettings& l) { return l.settings.oscillogramAmplitudeScale; };
    const Field frequencyMax = [](const LoadedSettings& l) { return l.frequencyBounds.max; };
    const Field frequencyMin = [](const LoadedSettings& l) { return l.frequencyBounds.min; };
    const Field sampleRate = [](const LoadedSettings& l) { return l.settings.soundFormatSampleRate; };
    const Field factor = [](const LoadedSettings& l) { return l.settings.timeExpansionFactor; };
    const Field leftChannel = [](const LoadedSettings& l) { return l.settings.showLeftChannel; };
    const Field contrast = [](const LoadedSettings& l) { return l.settings.spectrogramContrast; };
    // The four power settings are joined into one text such as "512 hann true true", so a single
    // row shows whether the record was taken whole or replaced by the default.
    const Field power = [](const LoadedSettings& l) {
        const PowerSettings& p = l.settings.powerSettings;
        const auto text = [](bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); };
        return QStringLiteral("%1 %2 %3 %4")
            .arg(QString::number(p.fftSize), p.windowKind, text(p.logarithmic), text(p.continuousUpdate));
    };
    const Field theme = [](const LoadedSettings& l) { return l.settings.theme; };
    const Field language = [](const LoadedSettings& l) { return languageCode(l.settings.language); };
    const Field dyslexic = [](const LoadedSettings& l) { return l.settings.dyslexicMode; };

    struct Case {
        QString key;
        QString stored;
        Field field;
        QVariant expected;
    };
    const QString defaults = storageKey::defaults;
    const QString general = storageKey::generalSettings;
    const QString ui = storageKey::uiSettings;
    // Numbers written as text are accepted, so "2048" gives 2048, but a value outside a field's
    // rule falls back to that field's default. For the grid, showGrid sets both directions and a
    // direction's own key wins over it: showGrid true with showVerticalGrid false leaves only the
    // horizontal lines.
    const Case cases[] = {
        {defaults, R"({"fftSize":1024})", fftSize, 1024},
        {defaults, R"({"fftSize":"2048"})", fftSize, 2048},
        {defaults, R"({"fftSize":1000})", fftSize, 512}, // not a transform size
        {defaults, R"({"fftSize":512.5})", fftSize, 512},
        {defaults, R"({"fftSize":1e300})", fftSize, 512},
        {defaults, R"({"fftSize":"many"})", fftSize, 512},
        {defaults, R"({"windowKind":"blackman"})", windowKind, "blackman"},
        {defaults, R"({"windowKind":"kaiser"})", windowKind, "hann"},
        {defaults, R"({"windowKind":7})", windowKind, "hann"},
        {defaults, R"({"overlap":"75"})", overlap, 75.0},
        {defaults, R"({"overlap":[]})", overlap, 0.0},
        {defaults, R"({"threshold":-60})", threshold, -60.0},
        {defaults, R"({"threshold":-0.5})", threshold, -0.5},
        {defaults, R"({"threshold":0})", threshold, -120.0}, // the level rule divides by it
        {defaults, R"({"threshold":12})", threshold, -120.0},
        {defaults, R"({"threshold":"loud"})", threshold, -120.0},
        {defaults, R"({"fftSize":4096,"threshold":"x"})", fftSize, 4096}, // one bad field spoils no other
        {defaults, "{not json", fftSize, 512},
        {defaults, "[1024]", fftSize, 512},
        {general, R"({"showGrid":true})", vertical, true},
        {general, R"({"showGrid":true})", horizontal, true},
        {general, R"({"showGrid":true,"showVerticalGrid":false})", vertical, false},
        {general, R"({"showGrid":true,"showVerticalGrid":false})", horizontal, true},
        {general, R"({"showGrid":false,"showHorizontalGrid":true})", horizontal, true},
        {general, R"({"gridTimeStep":0.05})", timeStep, 0.05},
        {general, R"({"gridTimeStep":0})", timeStep, 1.0}, // the grid would never end
        {general, R"({"gridTimeStep":-1})", timeStep, 1.0},
        {general, R"({"gridFrequencyStep":5000})", frequencyStep, 5000.0},
        {general, R"({"gridFrequencyStep":0})", frequencyStep, 25000.0},
        {general, R"({"gridFrequencyStep":null})", frequencyStep, 25000.0},
        {ui, R"({"spectrogramPalette":"glacier"})", palette, "glacier"},
        {ui, R"({"spectrogramPalette":"neon"})", palette, "prism"},
        {ui, R"({"oscillogramAmplitudeScale":"auto"})", scale, "auto"},
        {ui, R"({"oscillogramAmplitudeScale":"log"})", scale, "fixed"},
        {ui, R"({"frequencyMax":"12000"})", frequencyMax, 12000.0},
        {ui, R"({"frequencyMax":"high"})", frequencyMax, 0.0},
        {ui, R"({"frequencyMin":-3})", frequencyMin, -3.0}, // clamped later by the view
        {ui, R"({"soundFormatSampleRate":44100})", sampleRate, 44100.0},
        {ui, R"({"soundFormatSampleRate":0})", sampleRate, 38400.0},
        {ui, R"({"timeExpansionFactor":0.5})", factor, 10.0},
        {ui, R"({"timeExpansionFactor":"1"})", factor, 1.0},
        {ui, R"({"showLeftChannel":false})", leftChannel, false},
        {ui, R"({"spectrogramContrast":25})", contrast, 25.0},
        {ui,
         R"({"powerSettings":{"fftSize":2048,"windowKind":"hamming","logarithmic":false,"continuousUpdate":true}})",
         power, "2048 hamming false true"},
        // A stored record replaces the default one whole; a transform size outside the list is mended.
        {ui, R"({"powerSettings":{"fftSize":1000}})", power, "512 hann false false"},
        {ui, R"({"powerSettings":5})", power, "512 hann true true"},
        {ui, R"({"spectrogramPalette":"dusk"})", power, "512 hann true true"},
        {storageKey::theme, "dark", theme, "dark"},
        {storageKey::theme, "blue", theme, "auto"},
        {storageKey::language, "fr", language, "fr"},
        {storageKey::language, "de", language, "en"},
        {storageKey::dyslexicMode, "true", dyslexic, true},
        {storageKey::dyslexicMode, "TRUE", dyslexic, false},
        {storageKey::dyslexicMode, "1", dyslexic, false},
    };
    for (const Case& c : cases) {
        // Each row loads from a fresh store holding that one key, so no row can affect another.
        // The key and the stored text are printed because many rows share a field.
        EXPECT_EQ(c.field(loadFrom({{c.key, c.stored}})), c.expected)
            << c.key.toStdString() << " = " << c.stored.toStdString();
    }
}

TEST(ClampBand, KeepsTheBandInsideHalfTheSampleRate) {
    struct Case {
        FrequencyBand band;
        double sampleRate;
        FrequencyBand expected;
    };
    // The upper limit is half the rate, and the band is kept 1 Hz wide where the range allows it.
    // For {30000, 0} at 48000 the minimum drops to 23999 and the maximum rises to 24000; for {500,
    // 200} the minimum stays and the maximum becomes 501. A NaN bound takes its end of the range,
    // and a rate of zero or less gives {0, 0}.
    const Case cases[] = {
        {{30000, 0}, 48000, {23999, 24000}},
        {{500, 200}, 48000, {500, 501}},
        {{1000, 5000}, 0, {0, 0}},
        {{1000, 5000}, -8000, {0, 0}},
        {{-50, 1e9}, 48000, {0, 24000}},
        {{2000, 8000}, 48000, {2000, 8000}},
        {{0, 0}, 1, {0, 0.5}}, // narrower than 1 Hz only when the range is
        {{std::nan(""), std::nan("")}, 48000, {0, 24000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampBand(c.band, c.sampleRate), c.expected)
            << c.band.min << ", " << c.band.max << " at " << c.sampleRate;
    }
}

TEST(AudioInterpretationPresets, NameTheirPairsAndUnknownValuesGiveNoExpansion) {
    EXPECT_EQ(audioInterpretationPresetValues(u"time-expansion"), std::pair(true, 10.0));
    EXPECT_EQ(audioInterpretationPresetValues(u"audible"), std::pair(false, 1.0));
    // "custom" gives the same pair as "audible", so the name can't be recovered from the values:
    // the reverse lookup of (false, 1) answers "audible".
    EXPECT_EQ(audioInterpretationPresetValues(u"custom"), std::pair(false, 1.0));
    EXPECT_EQ(matchingAudioInterpretationPreset(true, 10), "time-expansion");
    EXPECT_EQ(matchingAudioInterpretationPreset(false, 1), "audible");
    // Both halves must match a preset; detection on with factor 1 mixes the two presets and is
    // therefore custom.
    EXPECT_EQ(matchingAudioInterpretationPreset(true, 1), "custom");
    EXPECT_EQ(matchingAudioInterpretationPreset(false, 10), "custom");
}

// The second argument is whether the system prefers dark. It decides only for "auto"; the fixed
// themes are tested against the opposite preference to show that they ignore it.
TEST(Theme, AutoFollowsTheSystemPreference) {
    EXPECT_TRUE(isDarkTheme(u"dark", false));
    EXPECT_FALSE(isDarkTheme(u"light", true));
    EXPECT_TRUE(isDarkTheme(u"auto", true));
    EXPECT_FALSE(isDarkTheme(u"auto", false));
}

TEST(SettingsModel, DraftsStartFromTheAppliedValuesOnEveryOpening) {
    StoreFixture fixture({{storageKey::theme, "dark"}});
    SettingsModel model(*fixture.store);
    // The band and the rate come from the caller because they belong to the open document, not to
    // the applied settings. Half of 96000 gives the expected maximum of 48000.
    model.openSettings(SettingsPanel::Spectrogram, {1000, 0}, 96000);
    EXPECT_EQ(model.state().settingsPanel, SettingsPanel::Spectrogram);
    EXPECT_EQ(model.draft().draftTheme, "dark");
    EXPECT_EQ(model.draft().draftFrequencyMin, 1000);
    EXPECT_EQ(model.draft().draftFrequencyMax, 48000); // 0 reads as half the document rate

    // Edits are made on a copy, which reaches the model only through setDraft.
    DraftState edited = model.draft();
    edited.draftTheme = "light";
    edited.draftSettings.fftSize = 2048;
    model.setDraft(edited);
    // Closing without applySettings leaves the applied values alone, so the edited theme and
    // transform size must be gone at the next opening.
    model.closeSettings({1000, 20000}, 96000);
    EXPECT_EQ(model.state().settingsPanel, std::nullopt);
    EXPECT_EQ(model.applied().theme, "dark");

    model.openSettings(SettingsPanel::General, {1000, 20000}, 96000);
    // The draft must equal one built afresh from the applied values, which catches leftovers in
    // fields the test never edited.
    EXPECT_EQ(model.draft(), draftsFrom(model.applied(), {1000, 20000}, 96000));
    EXPECT_EQ(model.draft().draftTheme, "dark");
    EXPECT_EQ(model.draft().draftSettings.fftSize, 512);
}

TEST(SettingsModel, ApplyToSessionChangesTheViewsAndWritesNothing) {
    StoreFixture fixture;
    SettingsModel model(*fixture.store);
    QSignalSpy themes(&model, &SettingsModel::themeChanged);
    QSignalSpy languages(&model, &SettingsModel::languageChanged);
    QSignalSpy bands(&model, &SettingsModel::frequencyBandApplied);

    model.openSettings(SettingsPanel::General, {0, 0}, 48000);
    DraftState draft = model.draft();
    draft.draftTheme = "dark";
    // A minimum above the range and a maximum of 0 check that the band is clamped before it is
    // announced: at 48000 the views receive {23999, 24000}.
    draft.draftFrequencyMin = 30000;
    draft.draftFrequencyMax = 0;
    model.setDraft(draft);
    // The false argument commits the draft to the session only; true would also save it and close
    // the dialog.
    model.applySettings(false, 48000);

    EXPECT_EQ(model.applied().theme, "dark");
    EXPECT_EQ(model.state().settingsPanel, SettingsPanel::General); // stays open
    ASSERT_EQ(themes.count(), 1);
    EXPECT_EQ(themes.at(0).at(0).toString(), "dark");
    EXPECT_EQ(languages.count(), 1); // sent even though the language did not change
    ASSERT_EQ(bands.count(), 1);
    EXPECT_EQ(bands.at(0).at(0).value<FrequencyBand>(), (FrequencyBand{23999, 24000}));

    model.applySettings(false, 48000); // may be pressed again
    // The theme is announced only when it changes, so the second press adds nothing. The language
    // is announced on each commit, which brings its count to 2.
    EXPECT_EQ(themes.count(), 1);
    EXPECT_EQ(languages.count(), 2);

    // Flushing first would write out any change still waiting in the store, so a count of 0 shows
    // that nothing was even queued.
    fixture.store->flush();
    EXPECT_EQ(fixture.disk->writes, 0);
    EXPECT_TRUE(fixture.disk->entries.isEmpty());
}

TEST(SettingsModel, SaveAsDefaultStoresTheTextsAndClosesTheDialog) {
    StoreFixture fixture;
    SettingsModel model(*fixture.store);
    model.openSettings(SettingsPanel::General, {0, 0}, 48000);
    DraftState draft = model.draft();
    draft.draftSettings = {1024, "blackman", 50, -80};
    // These drafts lie outside their ranges on purpose. Rate 0 and factor 0.5 are raised to 1 on
    // commit, and the band {500, 200} becomes {500, 501}. Loading treats such values differently:
    // a stored rate of 0 falls back to 38400.
    draft.draftSoundFormatSampleRate = 0;
    draft.draftTimeExpansionFactor = 0.5;
    draft.draftFrequencyMin = 500;
    draft.draftFrequencyMax = 200;
    draft.draftLanguage = Language::Fr;
    draft.draftDyslexicMode = true;
    draft.draftShowVerticalGrid = true;
    draft.draftGridOpacity = 0.5;
    draft.draftPowerSettings.logarithmic = false;
    model.setDraft(draft);
    model.applySettings(true, 48000);

    EXPECT_EQ(model.state().settingsPanel, std::nullopt);
    EXPECT_EQ(model.applied().soundFormatSampleRate, 1);
    EXPECT_EQ(model.applied().timeExpansionFactor, 1);
    // No flush comes before this check, and one write covers all the records, so saving must
    // gather its changes before it writes.
    EXPECT_EQ(fixture.disk->writes, 1); // at once, not on the next flush

    const KvEntries& stored = fixture.disk->entries;
    // QJsonObject keeps its keys sorted, so the text is the same on each run and can be compared
    // whole. Renaming a key changes its place as well as its name.
    EXPECT_EQ(stored.value(storageKey::defaults),
              R"({"fftSize":1024,"overlap":50,"threshold":-80,"windowKind":"blackman"})");
    EXPECT_EQ(stored.value(storageKey::dyslexicMode), "true");
    EXPECT_EQ(stored.value(storageKey::language), "fr");
    // The theme was not edited, yet its key is present: saving writes the unchanged values as
    // well.
    EXPECT_EQ(stored.value(storageKey::theme), "auto");
    EXPECT_EQ(stored.value(storageKey::generalSettings),
              R"({"gridColor":"#8ea2b0","gridFrequencyStep":25000,"gridOpacity":0.5,"gridTimeStep":1,)"
              R"("showHorizontalGrid":false,"showVerticalGrid":true})");
    // This record is larger, so it is parsed and checked field by field instead of as one text.
    const QJsonObject ui = storedRecord(*fixture.disk, storageKey::uiSettings);
    EXPECT_EQ(ui.value("soundFormatSampleRate").toDouble(), 1);
    EXPECT_EQ(ui.value("timeExpansionFactor").toDouble(), 1);
    EXPECT_EQ(ui.value("frequencyMin").toDouble(), 500);
    EXPECT_EQ(ui.value("frequencyMax").toDouble(), 501);
    // Fails when a field is added to or dropped from the saved record, a reminder to check that
    // loading handles it too.
    EXPECT_EQ(ui.keys().size(), 16);
    EXPECT_FALSE(ui.value("powerSettings").toObject().value("logarithmic").toBool());

    // What was saved is what the next start reads.
    StoreFixture nextRun(stored);
    // The second fixture has its own disk filled with a copy of the entries, so the reloaded model
    // shares nothing with the first one except the stored texts.
    SettingsModel reloaded(*nextRun.store);
    EXPECT_EQ(reloaded.applied(), model.applied());
    // The band is not part of the applied settings, so the comparison above can't cover it and it
    // is read back on its own.
    EXPECT_EQ(reloaded.initialFrequencyBounds(), (FrequencyBand{500, 501}));
}

TEST(SettingsModel, LanguageChoiceIsStoredAtOnce) {
    StoreFixture fixture;
    SettingsModel model(*fixture.store);
    QSignalSpy languages(&model, &SettingsModel::languageChanged);
    model.setLanguagePreference(Language::Fr);
    EXPECT_EQ(model.applied().language, Language::Fr);
    // The whole map is compared, without a flush, so the choice must be written immediately and
    // must not bring any other setting along.
    EXPECT_EQ(fixture.disk->entries, (KvEntries{{storageKey::language, "fr"}}));
    ASSERT_EQ(languages.count(), 1);
    EXPECT_EQ(languages.at(0).at(0).value<Language>(), Language::Fr);
}

TEST(SettingsModel, LanguageChosenWhileTheDialogIsOpenSurvivesItsCommit) {
    StoreFixture fixture;
    SettingsModel model(*fixture.store);
    model.openSettings(SettingsPanel::General, {0, 0}, 48000);
    // The draft was opened with English, the default. Unless this choice also reaches the draft,
    // the commit below would put English back.
    model.setLanguagePreference(Language::Fr); // the Language submenu stays reachable over the dialog
    model.applySettings(false, 48000);
    EXPECT_EQ(model.applied().language, Language::Fr);
    // The second commit saves as well, so the stored text shows that the draft itself holds French
    // and not just the session.
    model.applySettings(true, 48000);
    EXPECT_EQ(fixture.disk->entries.value(storageKey::language), "fr");
}

TEST(SettingsModel, PresetsAndDirectSettersChangeTheSessionOnly) {
    StoreFixture fixture;
    SettingsModel model(*fixture.store);
    QSignalSpy changes(&model, &SettingsModel::changed);
    // The defaults already match "time-expansion", so "audible" comes first to make both preset
    // calls real changes.
    model.applyAudioInterpretationPreset(u"audible");
    EXPECT_FALSE(model.applied().autoDetectTimeExpansion);
    EXPECT_EQ(model.applied().timeExpansionFactor, 1);
    model.applyAudioInterpretationPreset(u"time-expansion");
    EXPECT_TRUE(model.applied().autoDetectTimeExpansion);
    EXPECT_EQ(model.applied().timeExpansionFactor, 10);
    model.setThreshold(-70);
    model.setSpectrogramContrast(20);
    model.setShowLeftChannel(false);
    // Sets the rate and the factor in one call and must send one notice for the pair, as a preset
    // does for its two values.
    model.setAudioInterpretation(250000, 1);
    EXPECT_EQ(model.applied().spectral.threshold, -70);
    EXPECT_EQ(model.applied().spectrogramContrast, 20);
    EXPECT_FALSE(model.applied().showLeftChannel);
    EXPECT_EQ(model.applied().soundFormatSampleRate, 250000);
    // Two presets and four setters make six calls, and each of them changed something, so exactly
    // six notices are due.
    EXPECT_EQ(changes.count(), 6);
    model.setThreshold(-70); // no change, no notice
    EXPECT_EQ(changes.count(), 6);
    // As with a session-only commit, the flush would bring out any queued write, so the count
    // below covers the presets and the setters alike.
    fixture.store->flush();
    EXPECT_EQ(fixture.disk->writes, 0);
}
