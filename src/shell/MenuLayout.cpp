/*
 * Describes the menu bar as constant data: a list of top menus, each with its ordered entries.
 * Three small helpers build the entries, one for each kind, and menuBarLayout() assembles them
 * into a table and hands out a view of it. Menus and submenus carry label keys rather than text,
 * so the table doesn't depend on the interface language.
 */
#include "shell/MenuLayout.h"

#include "shell/Translator.h"

namespace kolibra {
namespace {

using enum ActionId;

// The label key stays null for a command: the entry is identified by its action alone.
MenuEntry command(ActionId id) {
    return {MenuEntry::Kind::Command, id, nullptr, {}};
}

// A separator has no action, but the field must hold some value, and Quit fills it. Code that
// reads an entry must therefore check its kind before its action, or a separator would pass for
// the Quit command.
MenuEntry separator() {
    return {MenuEntry::Kind::Separator, Quit, nullptr, {}};
}

// Quit is a filler here as well; the actions that count are in the list. That list holds plain
// action ids, so a submenu can contain neither separators nor further submenus.
MenuEntry submenu(const char* labelKey, std::vector<ActionId> commands) {
    return {MenuEntry::Kind::Submenu, Quit, labelKey, std::move(commands)};
}

} // namespace

std::span<const TopMenu> menuBarLayout() {
    // Built once, on the first call, and kept until the program ends. The returned span owns
    // nothing, so it would dangle if this vector were an ordinary local; being static and
    // constant, it can be shared by callers.
    static const std::vector<TopMenu> menus = {
        {"file",
         textKey("menu.file"),
         {command(NewFile), command(OpenFile), command(OpenDirectory), separator(), command(CloseSequence),
          command(NextSequence), command(PreviousSequence), command(Save), command(SaveAs), separator(),
          command(SaveCanvas), command(PrintCanvas), separator(), command(FileProperties), command(Quit)}},
        {"edit",
         textKey("menu.edit"),
         {command(Undo), separator(), command(Cut), command(Copy), command(Paste), command(SelectSequence),
          separator(), command(DeleteSelection), command(Silence), command(Volume), command(Filters)}},
        {"graphs",
         textKey("menu.graphs"),
         {command(RightChannelOnly), command(LeftChannelOnly), command(BothChannels), separator(),
          command(SpectrogramOnly), command(WaveformOnly), command(BothGraphs), command(PowerSpectrum),
          separator(), command(ShowCallBoxes), command(ShowCallsList)}},
        {"sounds",
         textKey("menu.sounds"),
         {command(PlaySequence), command(Stop), command(GoToStart), command(GoToEnd),
          submenu(textKey("menu.sounds.playbackRate"),
                  {Rate10th, RateQuarter, RateHalf, Rate1, Rate2, Rate4, Rate10}),
          command(Heterodyne)}},
        {"tools",
         textKey("menu.tools"),
         {command(ZoomIn), command(ZoomOut), command(ZoomSequence), command(ResetZoom), command(AutoLevel),
          separator(), command(AnalysisTable), command(SelectCursor), command(MeasureCursor), separator(),
          command(DetectCalls), command(NextCall), command(PreviousCall), command(ExportCalls),
          command(OpenCallsInTable)}},
        {"settings",
         textKey("menu.settings"),
         {command(SettingsGeneral), separator(), command(SettingsSpectrogram), command(SettingsOscillogram),
          command(SettingsPower), separator(),
          submenu(textKey("menu.settings.quick"), {PresetTimeExpansion, PresetAudible}),
          submenu(textKey("menu.settings.language"), {LanguageFrench, LanguageEnglish})}},
        {"help",
         textKey("menu.help"),
         {command(Documentation), command(ShortcutList), command(Version), separator(),
          command(PublisherWebsite), separator(), command(Support)}},
    };
    return menus;
}

} // namespace kolibra
