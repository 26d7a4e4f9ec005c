/*
 * Pins down the toolbar, the context menu and the shortcut list as data, with no widget created.
 * Layout tests flatten a list of items into one string, so a single comparison covers content,
 * order and grouping. State tests fill a DerivedState by hand and ask what an item shows, or
 * whether the action behind it is enabled. Many checks address items by position, so inserting or
 * moving an entry means updating the indices as well as the expected strings.
 */
#include "shell/ToolbarLayout.h"

#include "shell/ActionDispatcher.h"
#include "shell/ShortcutList.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

TEST(ToolbarLayout, ButtonsInOrderWithTheirDividers) {
    QStringList shown;
    for (const ToolbarItem& item : toolbarLayout()) {
        // Keeps what follows the first dot of the key, so "toolbar.play" is compared as "play"; a
        // divider becomes "|", which makes a misplaced group boundary fail too.
        shown << (item.divider ? QStringLiteral("|") : QString::fromUtf8(item.tooltipKey).section(u'.', 1));
    }
    EXPECT_EQ(
        shown.join(u' '),
        QStringLiteral("newFile openWav save undo | play stop previousFile nextFile | selectCursor measure | "
                       "zoomIn zoomOut zoomTemporalSelection fit | analysisTable heterodyne | showBothGraphs "
                       "showSpectrogramOnly showWaveformOnly togglePowerSpectrum | spectrogramSettings "
                       "oscillogramSettings powerSettings"));
}

TEST(ToolbarLayout, PlayBecomesPauseWhilePlaying) {
    // Dividers count as items: four buttons and the first divider take 0 to 4, which puts play at
    // 5. The assertion ends the test if the order has changed, before another button is checked by
    // mistake.
    const ToolbarItem& play = toolbarLayout()[5];
    ASSERT_EQ(play.action, ActionId::PlayPause);
    DerivedState state;
    // Compares the characters of the C strings; EXPECT_EQ would compare their addresses.
    EXPECT_STREQ(toolbarTooltipKey(play, state), "toolbar.play");
    EXPECT_STREQ(toolbarIcon(play, state).svg, "play");
    state.playing = true;
    EXPECT_STREQ(toolbarTooltipKey(play, state), "toolbar.pause");
    EXPECT_STREQ(toolbarIcon(play, state).svg, "pause");
}

TEST(ToolbarLayout, StopAndFitFollowTheirOwnRules) {
    DerivedState state;
    state.samples = true;
    EXPECT_FALSE(actionFor(ActionId::ToolbarStop).enabled(state));
    // The same state is built up step by step: samples alone leave stop disabled, and the marker
    // enables it without `playing` being set.
    state.playbackMarkerShown = true;
    EXPECT_TRUE(actionFor(ActionId::ToolbarStop).enabled(state));
    EXPECT_FALSE(actionFor(ActionId::FitView).enabled(state));
    state.defaultView = false;
    EXPECT_TRUE(actionFor(ActionId::FitView).enabled(state));
}

TEST(ContextMenu, ChannelItemsOnlyWithSeveralChannels) {
    const auto labels = [](const DerivedState& state) {
        QStringList keys;
        for (const ContextMenuItem& item : contextMenuItems(state)) {
            keys << (item.separator ? QStringLiteral("-")
                                    : QString::fromUtf8(item.labelKey).section(u'.', 1));
        }
        return keys.join(u' ');
    };
    DerivedState mono;
    mono.channels = 1;
    // With one channel, no channel group or extra separator stands before saveCanvas.
    EXPECT_EQ(labels(mono), QStringLiteral("zoomSelection clearSelection playSelection - cut copy paste - "
                                           "selectionCursor measurementCursor - saveCanvas"));

    // A stereo view showing only the left channel: the left one cannot be hidden, the right one shown.
    DerivedState leftOnly;
    leftOnly.channels = 2;
    leftOnly.showRightChannel = false;
    // Only the tail is compared, since the mono case covers the groups before it.
    EXPECT_TRUE(labels(leftOnly).endsWith(QStringLiteral("- hideLeftChannel showRightChannel - saveCanvas")));
    EXPECT_FALSE(actionFor(ActionId::ToggleLeftChannel).enabled(leftOnly));
    EXPECT_TRUE(actionFor(ActionId::ToggleRightChannel).enabled(leftOnly));
}

TEST(ContextMenu, StaysInsideTheWindow) {
    const struct {
        double x, y, expectedX, expectedY;
    } cases[] = {
        {100, 100, 100, 100},   // room enough
        {2, 3, 8, 8},           // at least 8 pixels in
        {1400, 880, 1160, 510}, // at most 280 from the right, 390 from the bottom of 1440 × 900
        {50, 50, 8, 8},         // a window smaller than the menu keeps it at the margin
    };
    for (const auto& c : cases) {
        // The row starting at 50 is the one tried in a 200 × 200 window. There the limits are 200
        // − 280 = −80 and 200 − 390 = −190, so the margin of 8 has to win over them.
        const bool small = c.x == 50;
        const MenuPlacement at = contextMenuPlacement(c.x, c.y, small ? 200 : 1440, small ? 200 : 900);
        EXPECT_EQ(at.x, c.expectedX) << c.x;
        EXPECT_EQ(at.y, c.expectedY) << c.y;
    }
}

TEST(ShortcutList, SixSectionsWithLocalisedKeys) {
    const std::vector<ShortcutSection> french = shortcutListSections(Language::Fr);
    // Ends the test on a wrong count, as the sections are indexed up to 5 below.
    ASSERT_EQ(french.size(), 6u);
    EXPECT_EQ(french[0].lines.size(), 13u);
    EXPECT_EQ(french[1].lines.size(), 9u);
    EXPECT_EQ(french[2].lines.size(), 7u);
    EXPECT_EQ(french[3].lines.size(), 5u);
    EXPECT_EQ(french[3].lines[2].keys, QStringLiteral("Page préc. / Page suiv."));
    EXPECT_EQ(french[3].lines[3].keys, QStringLiteral("Origine / Fin"));
    EXPECT_EQ(french[3].lines[4].keys, QStringLiteral("F4"));
    EXPECT_EQ(french[4].lines[0].keys, QStringLiteral("Ctrl + Maj + C"));
    EXPECT_EQ(french[1].lines[6].keys, QStringLiteral("Ctrl + Maj + T"));
    EXPECT_EQ(french[0].lines[9].keys, QStringLiteral("Échap"));
    // The language is an argument, so both versions can be checked in one run.
    EXPECT_EQ(shortcutListSections(Language::En)[1].lines[0].keys, QStringLiteral("Space"));
    // The review's keys work in the table while reviewing, so they are listed apart from the window's.
    EXPECT_EQ(french[5].title, QStringLiteral("Révision (tableau d'analyse)"));
    EXPECT_EQ(french[5].lines[0].keys, QStringLiteral("Ctrl + R"));
    EXPECT_EQ(french[5].lines[5].keys, QStringLiteral("Espace"));
    EXPECT_EQ(french[5].lines[2].action, QStringLiteral("Accepter la pré-classification"));
}

} // namespace
} // namespace kolibra
