#pragma once

#include "shell/Language.h"

#include <QString>
#include <Qt>
#include <span>
#include <vector>

namespace kolibra {

/** Every user command of the main window: menus, toolbar, context menu and keys all name these. */
enum class ActionId {
    // File
    NewFile,
    OpenFile,
    OpenDirectory,
    CloseSequence,
    NextSequence,
    PreviousSequence,
    Save,
    SaveAs,
    SaveCanvas,
    PrintCanvas,
    FileProperties,
    Quit,
    // Edit
    Undo,
    Cut,
    Copy,
    Paste,
    SelectSequence,
    DeleteSelection,
    Silence,
    Volume,
    Filters,
    // Graphs
    RightChannelOnly,
    LeftChannelOnly,
    BothChannels,
    SpectrogramOnly,
    WaveformOnly,
    BothGraphs,
    PowerSpectrum,
    TogglePowerSpectrum,
    ToggleLeftChannel,
    ToggleRightChannel,
    // Sounds
    /** Sounds > Play sequence: always plays, from the playhead. */
    PlaySequence,
    /** Space and the toolbar's Play/Pause button. */
    PlayPause,
    Stop,
    /** The toolbar's stop: only while playing or while the playback marker is shown. */
    ToolbarStop,
    GoToStart,
    GoToEnd,
    PlaySelection,
    Rate10th,
    RateQuarter,
    RateHalf,
    Rate1,
    Rate2,
    Rate4,
    Rate10,
    Heterodyne,
    // Tools and view
    ZoomIn,
    ZoomOut,
    ZoomSequence,
    ResetZoom,
    FitView,
    ZoomSelection,
    ClearSelection,
    AnalysisTable,
    SelectCursor,
    MeasureCursor,
    // Calls
    DetectCalls,
    NextCall,
    PreviousCall,
    ExportCalls,
    OpenCallsInTable,
    ShowCallBoxes,
    ShowCallsList,
    AutoLevel,
    // Settings
    SettingsGeneral,
    SettingsSpectrogram,
    SettingsOscillogram,
    SettingsPower,
    PresetTimeExpansion,
    PresetAudible,
    LanguageFrench,
    LanguageEnglish,
    // About
    Documentation,
    ShortcutList,
    Version,
    PublisherWebsite,
    Support,
};

enum class CursorMode { Navigate, Measure };

/**
 * Everything the enabling and highlight rules read, computed in one place from the document, the view,
 * the playback and the windows. Rules never look anywhere else, so what a menu shows and what a key
 * does cannot disagree.
 */
struct DerivedState {
    bool fileActive = false;
    bool dirty = false;
    bool samples = false;
    bool selection = false;
    /** A selection, a selection marker or a measurement start: something "clear selection" removes. */
    bool marks = false;
    bool clipboard = false;
    bool undo = false;
    int channels = 0;
    /** Position of the open file in the file list, -1 when it is not in it. */
    int fileIndex = -1;
    int fileCount = 0;
    bool playing = false;
    bool playbackMarkerShown = false;
    bool heterodyne = false;
    double playbackRate = 1.0;
    CursorMode cursorMode = CursorMode::Navigate;
    bool showSpectrogram = true;
    bool showWaveform = true;
    bool showLeftChannel = true;
    bool showRightChannel = true;
    /** The view shows the whole duration and the whole band from 0 Hz to half the sample rate. */
    bool defaultView = true;
    bool powerSpectrumOpen = false;
    bool analysisTableOpen = false;
    /** A detection of calls ended for the open sequence (maybe finding none), and how many it found. */
    bool callsDetected = false;
    int callCount = 0;
    bool callBoxesShown = true;
    bool callsListShown = false;
    Language language = defaultLanguage;

    bool operator==(const DerivedState&) const = default;
};

/** A key press as the shortcut rules see it: Ctrl stands for Ctrl or Command. */
struct KeyChord {
    int key = 0;
    bool ctrl = false;
    bool shift = false;

    bool operator==(const KeyChord&) const = default;
};

/** One user command: what it is called, how it is reached, when it can run and when it shows as on. */
struct Action {
    ActionId id;
    /** Localisation key of its label in menus (its tooltip where it is a toolbar button). */
    const char* labelKey;
    /** The shortcut as menus show it ("Ctrl+Shift+R", "Escape", "Ctrl+↑"), empty when none. */
    const char* shownShortcut;
    /** Keys that run it. Keys without Ctrl ignore Shift, since letters are compared without case. */
    std::vector<KeyChord> keys;
    bool (*enabled)(const DerivedState&);
    /** Checked or pressed look (current rate, current cursor mode, open window), or null. */
    bool (*highlighted)(const DerivedState&) = nullptr;
    /** A label that is the same in every language ("1/10"); labelKey is then empty. */
    const char* fixedLabel = nullptr;
    /** While disabled, its keys are left to the focused widget instead of being taken and ignored. */
    bool keyPassesWhenDisabled = false;
};

/** The whole table, one entry per ActionId, in enumeration order. */
std::span<const Action> actionTable();
const Action& actionFor(ActionId id);

/** The action a key press runs, if any. */
const Action* actionForKey(const KeyChord& chord);

/** The label of an action in `language`. */
QString actionLabel(const Action& action, Language language);

/** A shown shortcut with the key names of `language` ("Escape" becomes "Échap" in French). */
QString localisedShortcut(const char* shownShortcut, Language language);

} // namespace kolibra
