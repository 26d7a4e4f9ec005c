#include "CallsWindowUnderTest.h"
#include "calls/DisplayLevels.h"
#include "shell/StorageKeys.h"
#include "shell/ui/NumberField.h"

#include <QCheckBox>
#include <QLabel>

namespace kolibra {
namespace {

using test::settle;

class CallsDialogTest : public test::CallsWindowUnderTest {
protected:
    QPushButton* button(const char* name) {
        return calls->dialog() ? calls->dialog()->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    }
    NumberField* field(const char* key) {
        return calls->dialog()->findChild<NumberField*>(QLatin1String(key));
    }
    void type(NumberField* into, const QString& text) {
        into->setFocus();
        into->selectAll();
        QTest::keyClicks(into, text);
    }
    const CallSettings& applied() { return calls->controller().settings().applied(); }
};

TEST_F(CallsDialogTest, CancelDropsTheDraftsAndRunsNothing) {
    openExample();
    ASSERT_TRUE(window.actions().trigger(ActionId::DetectCalls));
    type(field("calls.dialog.threshold"), QStringLiteral("30"));
    EXPECT_EQ(calls->controller().settings().draft().parameters.thresholdDb, 30);
    QTest::mouseClick(button("cancelButton"), Qt::LeftButton);
    ASSERT_TRUE(settle([this] { return calls->dialog() == nullptr; }));
    EXPECT_EQ(applied(), CallSettings());
    EXPECT_FALSE(calls->controller().state().running);

    // The next opening shows the applied value again.
    ASSERT_TRUE(window.actions().trigger(ActionId::DetectCalls));
    EXPECT_EQ(field("calls.dialog.threshold")->value(), 12);
}

TEST_F(CallsDialogTest, SaveAsDefaultStoresTheParametersClosesAndDetects) {
    openExample();
    ASSERT_TRUE(window.actions().trigger(ActionId::DetectCalls));
    // The band is typed in kilohertz; the readout says what this recording holds of it.
    type(field("calls.dialog.bandMax"), QStringLiteral("250"));
    EXPECT_EQ(calls->controller().settings().draft().parameters.bandMaxHz, 250'000);
    const auto* readout = calls->dialog()->findChild<QLabel*>(QStringLiteral("readout"));
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->text(), QStringLiteral("Searched in this recording: 15.0 to 192.0 kHz."));
    type(field("calls.dialog.minDuration"), QStringLiteral("0"));
    calls->dialog()->findChild<QCheckBox*>(QStringLiteral("calls.dialog.autoLevel"))->click();

    QTest::mouseClick(button("primaryButton"), Qt::LeftButton);
    ASSERT_TRUE(settle([this] { return calls->dialog() == nullptr; }));
    // What cannot be used is made usable as it is committed.
    EXPECT_EQ(applied().parameters.bandMaxHz, 250'000);
    EXPECT_EQ(applied().parameters.minDurationMs, 0.1);
    EXPECT_TRUE(applied().autoLevel);
    EXPECT_EQ(loadCallSettings(store), applied());
    ASSERT_TRUE(settle([this] { return calls->controller().state().detection != nullptr; }));
    EXPECT_GT(found().size(), 0u);
}

TEST_F(CallsDialogTest, ApplyKeepsTheDialogOpenAndEachCommitDetectsAgain) {
    openExample();
    detect();
    const std::size_t withDefaults = found().size();
    // A threshold far above the calls of the example finds fewer of them; nothing is stored.
    type(field("calls.dialog.threshold"), QStringLiteral("60"));
    QTest::mouseClick(button("applyButton"), Qt::LeftButton);
    ASSERT_NE(calls->dialog(), nullptr);
    ASSERT_TRUE(
        settle([&] { return !calls->controller().state().running && found().size() < withDefaults; }));
    EXPECT_FALSE(store.getItem(storageKey::callSettings));
}

TEST_F(CallsDialogTest, FollowsTheLanguage) {
    openExample();
    ASSERT_TRUE(window.actions().trigger(ActionId::DetectCalls));
    type(field("calls.dialog.threshold"), QStringLiteral("20"));
    settings.setLanguagePreference(Language::Fr);
    ASSERT_TRUE(settle([this] {
        const auto* title =
            calls->dialog() ? calls->dialog()->findChild<QLabel*>(QStringLiteral("title")) : nullptr;
        return title && title->text() == QStringLiteral("Détecter les cris");
    }));
    // Drawn again in French, it keeps the drafts.
    EXPECT_EQ(field("calls.dialog.threshold")->value(), 20);
    EXPECT_EQ(button("applyButton")->text(), QStringLiteral("Appliquer à la session"));
}

// At the default threshold a field recording is coloured all over; auto level sets the threshold and
// contrast from its noise floor, and a file opens at auto level only when the user chose that.
TEST_F(CallsDialogTest, AutoLevelSetsTheDisplayFromTheNoiseFloor) {
    openExample();
    EXPECT_EQ(settings.applied().spectral.threshold, -120);
    ASSERT_TRUE(window.actions().trigger(ActionId::AutoLevel));
    ASSERT_TRUE(settle([this] { return calls->controller().state().noiseFloor.has_value(); }));
    const Viewport& v = window.view().viewport();
    const DisplayLevels expected = autoDisplayLevels(
        *calls->controller().state().noiseFloor, settings.applied().spectral, v.frequencyMin, v.frequencyMax);
    EXPECT_GT(expected.threshold, -120);
    EXPECT_EQ(settings.applied().spectral.threshold, expected.threshold);
    EXPECT_EQ(settings.applied().spectrogramContrast, expected.spectrogramContrast);
    // It measured the noise only: no calls were asked for.
    EXPECT_EQ(calls->controller().state().detection, nullptr);

    // Off by default: the next file keeps the levels it finds.
    settings.setThreshold(-120);
    openExample(QStringLiteral("/rec/second.wav"));
    settle([] { return false; }, 200);
    EXPECT_FALSE(calls->controller().state().running);
    EXPECT_EQ(settings.applied().spectral.threshold, -120);

    // Turned on, each file that opens is set as it opens.
    CallSettings on = calls->controller().settings().applied();
    on.autoLevel = true;
    calls->controller().settings().setDraft(on);
    calls->controller().settings().apply(true, 1);
    ASSERT_TRUE(settle([this] { return !calls->controller().state().running; }));
    settings.setThreshold(-120);
    openExample(QStringLiteral("/rec/third.wav"));
    ASSERT_TRUE(settle([&] { return settings.applied().spectral.threshold == expected.threshold; }));
}

} // namespace
} // namespace kolibra
