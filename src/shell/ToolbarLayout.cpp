/*
 * Describes the toolbar and the graph context menu as data and computes where that menu opens. The
 * toolbar list is fixed, and toolbarTooltipKey and toolbarIcon adapt a single item to the playing
 * state, so the list needs no rebuilding when playback starts or stops. The context menu is built
 * anew for each call because its entries depend on the channels. Labels are text keys, to be
 * translated by whoever draws them.
 */
#include "shell/ToolbarLayout.h"

#include "shell/Translator.h"

#include <algorithm>

namespace kolibra {
namespace {

using enum ActionId;

ToolbarItem button(ActionId id, const char* tooltipKey, const char* svg) {
    return {id, tooltipKey, {svg, nullptr, false}, false};
}

// The gear tells apart buttons with the same letter: "S" alone shows the spectrogram, "S" with a
// gear opens its settings.
ToolbarItem textButton(ActionId id, const char* tooltipKey, const char* text, bool gear = false) {
    return {id, tooltipKey, {nullptr, text, gear}, false};
}

// Quit is just a filler for the action field. Test the divider flag before using the action, and
// expect a null tooltip and an empty icon.
ToolbarItem divider() {
    return {Quit, nullptr, {}, true};
}

// The context menu stays 8 pixels inside the window, and at most this far from its right and bottom
// edges, so that the whole menu is visible.
constexpr double kMenuMargin = 8;
constexpr double kMenuRightReach = 280;
constexpr double kMenuBottomReach = 390;

} // namespace

// The span does not own its items. It stays valid after the return because the vector is static,
// built on the first call and not changed afterwards.
std::span<const ToolbarItem> toolbarLayout() {
    static const std::vector<ToolbarItem> items = {
        button(NewFile, textKey("toolbar.newFile"), "new-file"),
        button(OpenFile, textKey("toolbar.openWav"), "open"),
        button(Save, textKey("toolbar.save"), "save"),
        button(Undo, textKey("toolbar.undo"), "undo"),
        divider(),
        button(PlayPause, textKey("toolbar.play"), "play"),
        button(ToolbarStop, textKey("toolbar.stop"), "stop"),
        button(PreviousSequence, textKey("toolbar.previousFile"), "previous"),
        button(NextSequence, textKey("toolbar.nextFile"), "next"),
        divider(),
        button(SelectCursor, textKey("toolbar.selectCursor"), "select-cursor"),
        button(MeasureCursor, textKey("toolbar.measure"), "measure-cursor"),
        divider(),
        button(ZoomIn, textKey("toolbar.zoomIn"), "zoom-in"),
        button(ZoomOut, textKey("toolbar.zoomOut"), "zoom-out"),
        button(ZoomSelection, textKey("toolbar.zoomTemporalSelection"), "zoom-selection"),
        button(FitView, textKey("toolbar.fit"), "fit"),
        divider(),
        button(AnalysisTable, textKey("toolbar.analysisTable"), "table"),
        textButton(Heterodyne, textKey("toolbar.heterodyne"), "He"),
        divider(),
        textButton(BothGraphs, textKey("toolbar.showBothGraphs"), "O S"),
        textButton(SpectrogramOnly, textKey("toolbar.showSpectrogramOnly"), "S"),
        textButton(WaveformOnly, textKey("toolbar.showWaveformOnly"), "O"),
        textButton(TogglePowerSpectrum, textKey("toolbar.togglePowerSpectrum"), "PS"),
        divider(),
        textButton(SettingsSpectrogram, textKey("toolbar.spectrogramSettings"), "S", true),
        textButton(SettingsOscillogram, textKey("toolbar.oscillogramSettings"), "O", true),
        textButton(SettingsPower, textKey("toolbar.powerSettings"), "PS", true),
    };
    return items;
}

// For a divider this returns null, since its action is the filler and its tooltip key is unset.
const char* toolbarTooltipKey(const ToolbarItem& item, const DerivedState& state) {
    if (item.action == PlayPause && state.playing) {
        return textKey("toolbar.pause");
    }
    return item.tooltipKey;
}

// Uses the same condition as toolbarTooltipKey; keep the two in step, or icon and tooltip would
// disagree.
ToolbarIcon toolbarIcon(const ToolbarItem& item, const DerivedState& state) {
    if (item.action == PlayPause && state.playing) {
        return {"pause", nullptr, false};
    }
    return item.icon;
}

std::vector<ContextMenuItem> contextMenuItems(const DerivedState& state) {
    // Separators carry Quit as a filler action, so the separator flag has to be tested before the
    // action is run.
    std::vector<ContextMenuItem> items = {
        {ZoomSelection, textKey("context.zoomSelection")},
        {ClearSelection, textKey("context.clearSelection")},
        {PlaySelection, textKey("context.playSelection")},
        {Quit, nullptr, true},
        {Cut, textKey("context.cut")},
        {Copy, textKey("context.copy")},
        {Paste, textKey("context.paste")},
        {Quit, nullptr, true},
        {SelectCursor, textKey("context.selectionCursor")},
        {MeasureCursor, textKey("context.measurementCursor")},
    };
    // The group brings its own separator in front, so leaving it out does not put two separators
    // in a row. One channel gives 12 entries, two give 15.
    if (state.channels > 1) {
        items.push_back({Quit, nullptr, true});
        // The action is the same toggle in both states; the label alone follows the current
        // visibility.
        items.push_back({ToggleLeftChannel, state.showLeftChannel ? textKey("context.hideLeftChannel")
                                                                  : textKey("context.showLeftChannel")});
        items.push_back({ToggleRightChannel, state.showRightChannel ? textKey("context.hideRightChannel")
                                                                    : textKey("context.showRightChannel")});
    }
    items.push_back({Quit, nullptr, true});
    items.push_back({SaveCanvas, textKey("context.saveCanvas")});
    return items;
}

// Treats each axis on its own. In a window 1000 wide, a click at x = 900 opens the menu at 720,
// and one at x = 3 opens it at 8.
MenuPlacement contextMenuPlacement(double pointX, double pointY, double windowWidth, double windowHeight) {
    const auto clamp = [](double value, double reach, double extent) {
        // std::clamp needs a lower bound no greater than the upper one. In a window 200 wide the
        // reach would give -80, so the limit is raised to 8 and the menu opens at the margin.
        const double limit = std::max(kMenuMargin, extent - reach);
        return std::clamp(value, kMenuMargin, limit);
    };
    return {clamp(pointX, kMenuRightReach, windowWidth), clamp(pointY, kMenuBottomReach, windowHeight)};
}

} // namespace kolibra
