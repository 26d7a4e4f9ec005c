#pragma once

#include "shell/Actions.h"

#include <QString>
#include <span>
#include <vector>

namespace kolibra {

/** How a toolbar button is drawn: an icon of the resources, or a short text standing for the graph. */
struct ToolbarIcon {
    /** Resource name of the icon (":/icons/<name>.svg"), or empty for a text icon. */
    const char* svg = nullptr;
    /** "He", "O", "S", "PS"; with a gear, the letter of the settings panel. */
    const char* text = nullptr;
    bool gear = false;
};

/** A button of the toolbar, or a divider when `divider` is set. */
struct ToolbarItem {
    ActionId action = ActionId::Quit;
    /** Tooltip and accessible name. */
    const char* tooltipKey = nullptr;
    ToolbarIcon icon;
    bool divider = false;
};

/** The buttons of the main window's toolbar, in order. */
std::span<const ToolbarItem> toolbarLayout();

/** The tooltip key of a button in `state` (play becomes pause while playing). */
const char* toolbarTooltipKey(const ToolbarItem& item, const DerivedState& state);
/** The icon of a button in `state` (the play icon becomes the pause icon while playing). */
ToolbarIcon toolbarIcon(const ToolbarItem& item, const DerivedState& state);

/** A line of the graph context menu: a command with its label, or a separator. */
struct ContextMenuItem {
    ActionId action = ActionId::Quit;
    const char* labelKey = nullptr;
    bool separator = false;
};

/**
 * The graph context menu in `state`: the channel items only with more than one channel, each
 * saying whether it hides or shows its channel.
 */
std::vector<ContextMenuItem> contextMenuItems(const DerivedState& state);

/** Where the context menu opens for a click at `point` in a window of `windowSize`. */
struct MenuPlacement {
    double x = 0;
    double y = 0;
};
MenuPlacement contextMenuPlacement(double pointX, double pointY, double windowWidth, double windowHeight);

} // namespace kolibra
