#include "shell/ui/ActionToolbar.h"

#include "shell/ActionDispatcher.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "shell/StorageKeys.h"

#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

class ActionToolbarTest : public ::testing::Test {
protected:
    ActionToolbarTest() {
        dispatcher.bind(ActionId::Undo, [this] { ++undos; });
        dispatcher.bind(ActionId::AnalysisTable, [] {});
        toolbar.setLanguage(Language::Fr);
    }

    DerivedState state;
    ActionDispatcher dispatcher{[this] { return state; }};
    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    SettingsModel settings{store};
    ActionToolbar toolbar{dispatcher, settings};
    int undos = 0;
};

TEST_F(ActionToolbarTest, ButtonsFollowTheDerivedState) {
    QToolButton* undo = toolbar.button(ActionId::Undo);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->toolTip(), QStringLiteral("Annuler"));
    EXPECT_EQ(undo->accessibleName(), undo->toolTip());
    EXPECT_FALSE(undo->isEnabled());
    state.undo = true;
    dispatcher.refresh();
    EXPECT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(undos, 1);

    // A button whose operation is not there yet stays in its place, disabled.
    ASSERT_NE(toolbar.button(ActionId::Heterodyne), nullptr);
    state.samples = true;
    state.channels = 1;
    dispatcher.refresh();
    EXPECT_FALSE(toolbar.button(ActionId::Heterodyne)->isEnabled());

    QToolButton* table = toolbar.button(ActionId::AnalysisTable);
    EXPECT_FALSE(table->isChecked());
    state.analysisTableOpen = true;
    dispatcher.refresh();
    EXPECT_TRUE(table->isChecked());
}

TEST_F(ActionToolbarTest, SlidersChangeTheAppliedValuesWithoutStoring) {
    auto sliders = toolbar.findChildren<QSlider*>();
    ASSERT_EQ(sliders.size(), 2);
    EXPECT_EQ(sliders[0]->minimum(), -120);
    EXPECT_EQ(sliders[0]->maximum(), -20);
    EXPECT_EQ(sliders[1]->minimum(), -50);
    EXPECT_EQ(sliders[1]->maximum(), 50);
    sliders[0]->setValue(-80);
    sliders[1]->setValue(12);
    EXPECT_EQ(settings.applied().spectral.threshold, -80.0);
    EXPECT_EQ(settings.applied().spectrogramContrast, 12.0);
    EXPECT_FALSE(store.getItem(QStringLiteral("kolibra-defaults")));
    EXPECT_FALSE(store.getItem(QStringLiteral("kolibra-ui-settings")));
}

} // namespace
} // namespace kolibra
