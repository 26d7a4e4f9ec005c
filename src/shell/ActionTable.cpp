/*
 * Defines the main window's commands as one table and answers lookups in it by id, by key press
 * and for display text. Each entry joins a label, the shortcut to show, the key chords that
 * trigger it and small rule functions that read a DerivedState to say whether the command is
 * enabled or highlighted. What a command does isn't kept here: operations are bound by id in
 * ActionDispatcher. The order of entries carries meaning, because actionFor() uses the id as an
 * index, while actionForKey() takes the first entry whose chord matches.
 */
#include "shell/Actions.h"
#include "shell/Translator.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace kolibra {
namespace {

// Key chords. Ctrl stands for Ctrl or Command; keys without Ctrl match with or without Shift.
KeyChord plain(int key) {
    return {key, false, false};
}
KeyChord ctrl(int key) {
    return {key, true, false};
}
// Shift is compared once Ctrl is part of the chord, so Ctrl+S (Save) and Ctrl+Shift+S
// (SpectrogramOnly) stay two commands.
KeyChord ctrlShift(int key) {
    return {key, true, true};
}

// Enabling and highlight rules. Each reads the derived state only.
bool always(const DerivedState&) {
    return true;
}
bool fileActive(const DerivedState& s) {
    return s.fileActive;
}
// Saving needs unsaved changes; SaveAs uses fileActive instead, so an unchanged file can still be
// saved under another name.
bool saveable(const DerivedState& s) {
    return s.fileActive && s.dirty;
}
bool hasNext(const DerivedState& s) {
    // With three files, index 2 is the last and has no next. The test for a negative index is
    // needed: with index -1 and one file, -1 < 0 would otherwise offer a next one.
    return s.fileIndex >= 0 && s.fileIndex < s.fileCount - 1;
}
bool hasPrevious(const DerivedState& s) {
    // Both the first file (0) and a negative index have nothing before them.
    return s.fileIndex > 0;
}
bool samples(const DerivedState& s) {
    return s.samples;
}
bool selection(const DerivedState& s) {
    return s.selection;
}
bool marks(const DerivedState& s) {
    return s.marks;
}
bool clipboard(const DerivedState& s) {
    return s.clipboard;
}
bool undo(const DerivedState& s) {
    return s.undo;
}
bool oneChannel(const DerivedState& s) {
    return s.channels >= 1;
}
bool twoChannels(const DerivedState& s) {
    return s.channels >= 2;
}
bool mono(const DerivedState& s) {
    // Exactly one channel, unlike oneChannel(), which also holds for two; Heterodyne is therefore
    // disabled for a stereo sequence.
    return s.samples && s.channels == 1;
}
bool stoppable(const DerivedState& s) {
    // The toolbar's stop button stays enabled after playback while its marker is still shown. The
    // Stop command of the menu and the S key needs samples only.
    return s.samples && (s.playing || s.playbackMarkerShown);
}
bool notDefaultView(const DerivedState& s) {
    return !s.defaultView;
}
// A channel can be hidden unless it is the only one shown.
bool leftToggleable(const DerivedState& s) {
    // With both channels shown, either may be hidden. With only the left shown, this is false, as
    // hiding it would leave nothing to see; with only the right shown, it is true, so the left can
    // be brought back.
    return s.channels >= 2 && !(s.showLeftChannel && !s.showRightChannel);
}
bool rightToggleable(const DerivedState& s) {
    // The mirror image of leftToggleable(): the two rules must change together, or the last
    // visible channel could be hidden.
    return s.channels >= 2 && !(s.showRightChannel && !s.showLeftChannel);
}

bool navigating(const DerivedState& s) {
    return s.cursorMode == CursorMode::Navigate;
}
bool measuring(const DerivedState& s) {
    return s.cursorMode == CursorMode::Measure;
}
bool bothGraphsShown(const DerivedState& s) {
    // This and the next two rules exclude each other, so at most one of the three graph layouts is
    // highlighted, and none when both graphs are hidden.
    return s.showSpectrogram && s.showWaveform;
}
bool spectrogramOnlyShown(const DerivedState& s) {
    return s.showSpectrogram && !s.showWaveform;
}
bool waveformOnlyShown(const DerivedState& s) {
    return !s.showSpectrogram && s.showWaveform;
}
bool powerSpectrumOpen(const DerivedState& s) {
    return s.powerSpectrumOpen;
}
bool analysisTableOpen(const DerivedState& s) {
    return s.analysisTableOpen;
}
bool callsDetected(const DerivedState& s) {
    // Separate from hasCalls(): exporting, opening in the table and the calls list depend on this
    // flag, while stepping to the next or previous call needs a count above zero.
    return s.callsDetected;
}
bool hasCalls(const DerivedState& s) {
    return s.callCount > 0;
}
bool callBoxesShown(const DerivedState& s) {
    return s.callBoxesShown;
}
bool callsListShown(const DerivedState& s) {
    return s.callsListShown;
}
bool heterodyneOn(const DerivedState& s) {
    return s.heterodyne;
}
bool french(const DerivedState& s) {
    return s.language == Language::Fr;
}
bool english(const DerivedState& s) {
    return s.language == Language::En;
}
// The table stores rules as functions without room for a parameter, so each rate gets its own
// instance. The cast makes the division a floating-point one: rateIs<1, 4> compares with 0.25,
// where integer division would give 0. The comparison is exact, so the state must hold the same
// double as the quotient, as the literal 0.1 does for 1/10.
template <int Numerator, int Denominator> bool rateIs(const DerivedState& s) {
    return s.playbackRate == double(Numerator) / Denominator;
}

using enum ActionId;

// One entry per command, in the order of ActionId.
const std::vector<Action>& table() {
    // Built once on the first call and never changed, so the references, spans and pointers handed
    // out stay valid. After the id come the label key, the shown shortcut, the chords, the
    // enabling rule and, optionally, the highlight rule and a fixed label. The shown shortcut is
    // only text: a new key must be entered in both places. PlaySequence shows "Space" but has no
    // chord, because the key belongs to PlayPause. Undo lists Ctrl+Z with and without Shift, since
    // a Ctrl chord matches just one of them. A new command goes at its enumerator's position.
    static const std::vector<Action> entries = {
        // File
        {NewFile, textKey("menu.file.new"), "Ctrl+N", {ctrl(Qt::Key_N)}, always},
        {OpenFile, textKey("menu.file.open"), "Ctrl+O", {ctrl(Qt::Key_O)}, always},
        {OpenDirectory, textKey("menu.file.openDirectory"), "", {}, always},
        {CloseSequence, textKey("menu.file.closeSequence"), "Escape", {plain(Qt::Key_Escape)}, fileActive},
        {NextSequence, textKey("menu.file.nextSequence"), "N", {plain(Qt::Key_N)}, hasNext},
        {PreviousSequence, textKey("menu.file.previousSequence"), "B", {plain(Qt::Key_B)}, hasPrevious},
        {Save, textKey("menu.file.save"), "Ctrl+S", {ctrl(Qt::Key_S)}, saveable},
        {SaveAs, textKey("menu.file.saveAs"), "", {}, fileActive},
        {SaveCanvas, textKey("menu.file.saveCanvas"), "", {}, fileActive},
        {PrintCanvas, textKey("menu.file.printCanvas"), "Ctrl+P", {ctrl(Qt::Key_P)}, fileActive},
        {FileProperties, textKey("menu.file.fileProperties"), "", {}, fileActive},
        {Quit, textKey("menu.file.quit"), "", {}, always},
        // Edit
        {Undo, textKey("menu.edit.undo"), "Ctrl+Z", {ctrl(Qt::Key_Z), ctrlShift(Qt::Key_Z)}, undo},
        {Cut, textKey("menu.edit.cut"), "Ctrl+X", {ctrl(Qt::Key_X)}, selection},
        {Copy, textKey("menu.edit.copy"), "Ctrl+C", {ctrl(Qt::Key_C)}, selection},
        {Paste, textKey("menu.edit.paste"), "Ctrl+V", {ctrl(Qt::Key_V)}, clipboard},
        {SelectSequence, textKey("menu.edit.selectSequence"), "Ctrl+A", {ctrl(Qt::Key_A)}, samples},
        {DeleteSelection, textKey("menu.edit.delete"), "Delete", {plain(Qt::Key_Delete)}, selection},
        {Silence, textKey("menu.edit.silence"), "M", {plain(Qt::Key_M)}, selection},
        {Volume, textKey("menu.edit.volume"), "", {}, selection},
        {Filters, textKey("menu.edit.filters"), "", {}, selection},
        // Graphs
        {RightChannelOnly,
         textKey("menu.graphs.rightChannel"),
         "Ctrl+Shift+R",
         {ctrlShift(Qt::Key_R)},
         twoChannels},
        {LeftChannelOnly,
         textKey("menu.graphs.leftChannel"),
         "Ctrl+Shift+L",
         {ctrlShift(Qt::Key_L)},
         oneChannel},
        {BothChannels,
         textKey("menu.graphs.bothChannels"),
         "Ctrl+Shift+F",
         {ctrlShift(Qt::Key_F)},
         twoChannels},
        {SpectrogramOnly,
         textKey("menu.graphs.spectrogram"),
         "Ctrl+Shift+S",
         {ctrlShift(Qt::Key_S)},
         always,
         spectrogramOnlyShown},
        {WaveformOnly,
         textKey("menu.graphs.waveform"),
         "Ctrl+Shift+O",
         {ctrlShift(Qt::Key_O)},
         always,
         waveformOnlyShown},
        {BothGraphs,
         textKey("menu.graphs.bothGraphs"),
         "Ctrl+Shift+D",
         {ctrlShift(Qt::Key_D)},
         always,
         bothGraphsShown},
        {PowerSpectrum,
         textKey("menu.graphs.powerSpectrum"),
         "Ctrl+Shift+P",
         {ctrlShift(Qt::Key_P)},
         samples,
         nullptr,
         nullptr,
         true},
        {TogglePowerSpectrum, textKey("toolbar.togglePowerSpectrum"), "", {}, samples, powerSpectrumOpen},
        {ToggleLeftChannel, textKey("context.hideLeftChannel"), "", {}, leftToggleable},
        {ToggleRightChannel, textKey("context.hideRightChannel"), "", {}, rightToggleable},
        // Sounds
        {PlaySequence, textKey("menu.sounds.play"), "Space", {}, samples},
        {PlayPause, textKey("toolbar.play"), "", {plain(Qt::Key_Space)}, samples},
        {Stop, textKey("menu.sounds.stop"), "S", {plain(Qt::Key_S)}, samples},
        {ToolbarStop, textKey("toolbar.stop"), "", {}, stoppable},
        {GoToStart, textKey("menu.sounds.start"), "", {}, samples},
        {GoToEnd, textKey("menu.sounds.end"), "", {}, samples},
        {PlaySelection, textKey("context.playSelection"), "", {}, selection},
        {Rate10th, "", "", {}, always, rateIs<1, 10>, "1/10"},
        {RateQuarter, "", "", {}, always, rateIs<1, 4>, "1/4"},
        {RateHalf, "", "", {}, always, rateIs<1, 2>, "1/2"},
        {Rate1, "", "", {}, always, rateIs<1, 1>, "1"},
        {Rate2, "", "", {}, always, rateIs<2, 1>, "2"},
        {Rate4, "", "", {}, always, rateIs<4, 1>, "4"},
        {Rate10, "", "", {}, always, rateIs<10, 1>, "10"},
        {Heterodyne, textKey("menu.sounds.heterodyne"), "", {}, mono, heterodyneOn},
        // Tools and view
        {ZoomIn,
         textKey("menu.tools.zoomIn"),
         "Ctrl+↑",
         {ctrl(Qt::Key_Up), plain(Qt::Key_Plus), plain(Qt::Key_Equal)},
         always},
        {ZoomOut,
         textKey("menu.tools.zoomOut"),
         "Ctrl+↓",
         {ctrl(Qt::Key_Down), plain(Qt::Key_Minus)},
         always},
        {ZoomSequence, textKey("menu.tools.zoomSequence"), "Ctrl+Shift+↓", {ctrlShift(Qt::Key_Down)}, always},
        {ResetZoom,
         textKey("menu.tools.resetZoom"),
         "Ctrl+Shift+←",
         {ctrlShift(Qt::Key_Left), plain(Qt::Key_0)},
         always},
        {FitView, textKey("toolbar.fit"), "", {}, notDefaultView},
        {ZoomSelection, textKey("context.zoomSelection"), "", {}, selection},
        {ClearSelection, textKey("context.clearSelection"), "", {}, marks},
        {AnalysisTable,
         textKey("menu.tools.analysisTable"),
         "Ctrl+Shift+T",
         {ctrlShift(Qt::Key_T)},
         always,
         analysisTableOpen},
        {SelectCursor,
         textKey("menu.tools.selectCursor"),
         "Ctrl+Shift+A",
         {ctrlShift(Qt::Key_A)},
         always,
         navigating},
        {MeasureCursor,
         textKey("menu.tools.measureCursor"),
         "Ctrl+Shift+M",
         {ctrlShift(Qt::Key_M)},
         always,
         measuring},
        // Calls
        {DetectCalls, textKey("menu.tools.detectCalls"), "Ctrl+Shift+C", {ctrlShift(Qt::Key_C)}, samples},
        {NextCall, textKey("menu.tools.nextCall"), "Ctrl+→", {ctrl(Qt::Key_Right)}, hasCalls},
        {PreviousCall, textKey("menu.tools.previousCall"), "Ctrl+←", {ctrl(Qt::Key_Left)}, hasCalls},
        {ExportCalls, textKey("menu.tools.exportCalls"), "", {}, callsDetected},
        {OpenCallsInTable, textKey("menu.tools.openCallsInTable"), "", {}, callsDetected},
        {ShowCallBoxes, textKey("menu.graphs.callBoxes"), "", {}, always, callBoxesShown},
        {ShowCallsList, textKey("menu.graphs.callsList"), "", {}, callsDetected, callsListShown},
        {AutoLevel, textKey("menu.tools.autoLevel"), "", {}, samples},
        // Settings
        {SettingsGeneral, textKey("menu.settings.general"), "", {}, always},
        {SettingsSpectrogram, textKey("menu.settings.spectrogram"), "", {}, always},
        {SettingsOscillogram, textKey("menu.settings.oscillogram"), "", {}, always},
        {SettingsPower, textKey("menu.settings.power"), "", {}, always},
        {PresetTimeExpansion, textKey("settings.audio.preset.timeExpansion"), "", {}, always},
        {PresetAudible, textKey("settings.audio.preset.audible"), "", {}, always},
        {LanguageFrench, textKey("settings.language.fr"), "", {}, always, french},
        {LanguageEnglish, textKey("settings.language.en"), "", {}, always, english},
        // About
        {Documentation, textKey("menu.help.documentation"), "", {}, always},
        {ShortcutList, textKey("menu.help.shortcuts"), "", {}, always},
        {Version, textKey("menu.help.version"), "", {}, always},
        {PublisherWebsite, textKey("menu.help.verdanta"), "", {}, always},
        {Support, textKey("menu.help.support"), "", {}, always},
    };
    return entries;
}

} // namespace

std::span<const Action> actionTable() {
    return table();
}

const Action& actionFor(ActionId id) {
    // There is no search and no range check: an entry out of order would give the wrong command
    // for its own id and for the ids it displaces.
    return table()[std::size_t(id)];
}

// Returns the matching command without looking at its enabling rule, which is left to whoever runs
// it, or null when no chord matches. As the first match wins, a chord entered for two commands
// reaches only the earlier one.
const Action* actionForKey(const KeyChord& chord) {
    for (const Action& action : table()) {
        for (const KeyChord& key : action.keys) {
            // Shift counts only for chords with Ctrl. Shift+N still finds NextSequence, and "+"
            // matches whether or not the keyboard layout needs Shift for it, but Ctrl+Shift+Z
            // doesn't match the chord Ctrl+Z and needs its own.
            const bool shiftMatches = !key.ctrl || key.shift == chord.shift;
            if (key.key == chord.key && key.ctrl == chord.ctrl && shiftMatches) {
                return &action;
            }
        }
    }
    return nullptr;
}

QString actionLabel(const Action& action, Language language) {
    // A fixed label such as "1/4" reads the same in both languages and skips the translation; the
    // rate entries have an empty label key, so they depend on this.
    return action.fixedLabel ? QString::fromUtf8(action.fixedLabel)
                             : translate(language, QString::fromUtf8(action.labelKey));
}

QString localisedShortcut(const char* shownShortcut, Language language) {
    // The table holds the English key names, so other languages than French get the text
    // unchanged.
    if (language != Language::Fr) {
        return QString::fromUtf8(shownShortcut);
    }
    static const QHash<QString, QString> french{{QStringLiteral("Delete"), QStringLiteral("Suppr")},
                                                {QStringLiteral("Escape"), QStringLiteral("Échap")},
                                                {QStringLiteral("Shift"), QStringLiteral("Maj")},
                                                {QStringLiteral("Space"), QStringLiteral("Espace")},
                                                {QStringLiteral("Page Up"), QStringLiteral("Page préc.")},
                                                {QStringLiteral("Page Down"), QStringLiteral("Page suiv.")},
                                                {QStringLiteral("Home"), QStringLiteral("Origine")},
                                                {QStringLiteral("End"), QStringLiteral("Fin")}};
    // Keys are joined by "+" when pressed together and by " / " when they are alternatives.
    QStringList alternatives = QString::fromUtf8(shownShortcut).split(QStringLiteral(" / "));
    for (QString& alternative : alternatives) {
        // Splitting into alternatives first keeps names with a space, such as "Page Up", whole. An
        // empty shortcut yields no parts here and joins back to an empty text.
        QStringList parts = alternative.split(u'+', Qt::SkipEmptyParts);
        for (QString& part : parts) {
            // Names that aren't in the map stay as they are: "Ctrl+Shift+R" becomes "Ctrl+Maj+R",
            // and arrows and letters pass through.
            part = french.value(part, part);
        }
        // The loop variable is a reference, so this replaces the alternative inside the list that
        // is joined below.
        alternative = parts.join(u'+');
    }
    return alternatives.join(QStringLiteral(" / "));
}

} // namespace kolibra
