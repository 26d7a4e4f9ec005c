#pragma once

#include "shell/Actions.h"

#include <span>
#include <vector>

namespace kolibra {

/** One line of a menu: a command, a separator, or a submenu of commands. */
struct MenuEntry {
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    ActionId action = ActionId::Quit;
    /** For a submenu: its label key and its commands. */
    const char* labelKey = nullptr;
    std::vector<ActionId> submenu;
};

/** A top-level menu of the menu bar. */
struct TopMenu {
    /** "file", "edit", "graphs", "sounds", "tools", "settings" or "help". */
    const char* id;
    const char* labelKey;
    std::vector<MenuEntry> entries;
};

/** The menu bar of the main window, menus and entries in the order shown. */
std::span<const TopMenu> menuBarLayout();

} // namespace kolibra
