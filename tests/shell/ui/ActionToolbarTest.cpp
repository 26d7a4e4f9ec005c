/*
 * Runs the real toolbar widget against a dispatcher, settings and an in-memory store. Buttons take
 * their state from the dispatcher: a test changes the fixture's state, calls refresh() and looks
 * at the button. Sliders go the other way and write into the settings model. The last test lays
 * the toolbar out at several widths in both languages and compares the rectangles of its controls.
 */
#include "shell/ui/ActionToolbar.h"

#include "shell/ActionDispatcher.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "shell/StorageKeys.h"

#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// The order of the members matters, since they are built from top to bottom: the dispatcher reads
// state, the settings use the store, and the toolbar uses dispatcher and settings. Destruction
// runs in reverse, so the toolbar goes before what it refers to.
class ActionToolbarTest : public ::testing::Test {
protected:
    ActionToolbarTest() {
        // Undo and AnalysisTable are the only actions given a handler here; the others stay
        // unbound.
        dispatcher.bind(ActionId::Undo, [this] { ++undos; });
        dispatcher.bind(ActionId::AnalysisTable, [] {});
        toolbar.setLanguage(Language::Fr);
    }

    DerivedState state;
    // The function returns a copy of the current state at each call, so a test can change state
    // after the dispatcher was built.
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
    // Assigning to a plain struct notifies nobody; refresh() is what carries the new state to the
    // buttons.
    dispatcher.refresh();
    EXPECT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(undos, 1);

    // A button whose operation is not there yet stays in its place, disabled.
    ASSERT_NE(toolbar.button(ActionId::Heterodyne), nullptr);
    // The fixture binds no handler for Heterodyne, and loaded samples with a channel do not enable
    // it.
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
    // The slider at index 0 sets the threshold and the one at index 1 the contrast, as the applied
    // values below show.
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
    // Both keys are still absent from the store, so moving a slider changed the applied values
    // alone.
    EXPECT_FALSE(store.getItem(QStringLiteral("kolibra-defaults")));
    EXPECT_FALSE(store.getItem(QStringLiteral("kolibra-ui-settings")));
}

/** The toolbar's controls, each with its rectangle in the toolbar. */
std::vector<std::pair<QWidget*, QRect>> controls(QWidget& toolbar) {
    std::vector<std::pair<QWidget*, QRect>> found;
    for (QWidget* widget : toolbar.findChildren<QWidget*>()) {
        // Only buttons, sliders and labels count. A plain container widget would overlap the
        // controls it holds and spoil the comparison.
        if (widget->isVisibleTo(&toolbar) &&
            (qobject_cast<QToolButton*>(widget) || qobject_cast<QSlider*>(widget) ||
             qobject_cast<QLabel*>(widget))) {
            // A control may sit inside a nested widget, where its own position is relative to that
            // parent. Mapping to the toolbar makes the rectangles comparable.
            found.emplace_back(widget, QRect(widget->mapTo(&toolbar, QPoint(0, 0)), widget->size()));
        }
    }
    return found;
}

TEST_F(ActionToolbarTest, ANarrowToolbarWrapsAndNeverOverlapsItself) {
    settings.setThreshold(-120); // the widest value it shows
    toolbar.show();
    int lines = 0;
    for (const Language language : {Language::Fr, Language::En}) {
        toolbar.setLanguage(language);
        QCoreApplication::processEvents(); // the labels' new sizes reach the layout
        // The minimum width is asked for again in each language, because it can change with the
        // labels.
        for (const int width : {toolbar.minimumSizeHint().width(), 520, 900, 1400, 2400}) {
            SCOPED_TRACE(width);
            // No layout surrounds the toolbar, so the test itself gives it the height it asks for
            // at this width.
            toolbar.resize(width, toolbar.heightForWidth(width));
            QCoreApplication::processEvents();
            const auto placed = controls(toolbar);
            ASSERT_GT(placed.size(), 20u);
            for (std::size_t i = 0; i < placed.size(); ++i) {
                EXPECT_TRUE(toolbar.rect().contains(placed[i].second))
                    << placed[i].first->metaObject()->className() << " leaves the toolbar";
                // Starting at i + 1 compares each pair once and no control with itself. Rectangles
                // that merely touch share no pixel and do not intersect.
                for (std::size_t j = i + 1; j < placed.size(); ++j) {
                    EXPECT_FALSE(placed[i].second.intersects(placed[j].second))
                        << placed[i].first->metaObject()->className() << " overlaps "
                        << placed[j].first->metaObject()->className() << " "
                        << QDebug::toString(placed[i].second).toStdString() << " "
                        << QDebug::toString(placed[j].second).toStdString();
                }
            }
            // Integer division by the height at 2400 pixels: 80 over 40 would give 2, but 79 over
            // 40 only 1. The result reaches 2 only if some width needs at least double the height.
            lines = std::max(lines, toolbar.heightForWidth(width) / toolbar.heightForWidth(2400));
        }
    }
    EXPECT_GE(lines, 2) << "the narrow toolbars wrapped";
    // The threshold's value fits beside its slider at its widest.
    QLabel* value = nullptr;
    for (QLabel* label : toolbar.findChildren<QLabel*>()) {
        value = label->text() == QStringLiteral("-120 dB") ? label : value;
    }
    ASSERT_NE(value, nullptr);
    // The loops ended with English at 2400 pixels, so that is the layout measured here.
    EXPECT_GE(value->width(), value->fontMetrics().horizontalAdvance(value->text()));
}

} // namespace
} // namespace kolibra
