/*
 * Turns a fixed table of keyboard shortcuts into titled sections of display text in the requested
 * language. The table holds only key names and text keys, so it is independent of language and can
 * be shared by successive calls. Each call walks it in order, looks up the titles and action
 * texts, rewrites the key names for the language and returns a new list. The result is text alone:
 * nothing here binds a key to a command, so editing an entry changes what the reader sees and not
 * what a key press does.
 */
#include "shell/ShortcutList.h"

#include "shell/Actions.h"
#include "shell/Translator.h"

namespace kolibra {
namespace {

// Both pointers refer to string literals, which live as long as the program, so a line can be
// copied freely without owning its text.
struct Line {
    const char* keys;
    // A text key, not the text itself; it is looked up only when a list is built for a language.
    const char* actionKey;
};

struct Section {
    const char* titleKey;
    std::vector<Line> lines;
};

// Built on the first call and kept for later ones, hence the reference. The order of sections and
// lines here is the order shown. The same keys may appear twice, as "Space" does for playback and
// for review, because nothing searches the table by key.
const std::vector<Section>& sections() {
    static const std::vector<Section> list = {
        {textKey("shortcuts.section.fileEdit"),
         {{"Ctrl+N", textKey("shortcuts.action.newFile")},
          {"Ctrl+O", textKey("shortcuts.action.open")},
          {"Ctrl+S", textKey("shortcuts.action.save")},
          {"Ctrl+X", textKey("shortcuts.action.cut")},
          {"Ctrl+C", textKey("shortcuts.action.copy")},
          {"Ctrl+V", textKey("shortcuts.action.paste")},
          {"Ctrl+Z", textKey("shortcuts.action.undo")},
          {"N", textKey("shortcuts.action.nextSequence")},
          {"B", textKey("shortcuts.action.previousSequence")},
          {"Escape", textKey("shortcuts.action.closeSequence")},
          {"Ctrl+A", textKey("shortcuts.action.selectAll")},
          {"Delete", textKey("shortcuts.action.deleteSelection")},
          {"M", textKey("shortcuts.action.silence")}}},
        {textKey("shortcuts.section.playbackTools"),
         {{"Space", textKey("shortcuts.action.playPause")},
          {"S", textKey("shortcuts.action.stop")},
          {"Ctrl+↑", textKey("shortcuts.action.zoomIn")},
          {"Ctrl+↓", textKey("shortcuts.action.zoomOut")},
          {"Ctrl+Shift+↓", textKey("shortcuts.action.zoomSequence")},
          {"Ctrl+Shift+←", textKey("shortcuts.action.defaultZoom")},
          {"Ctrl+Shift+T", textKey("shortcuts.action.table")},
          {"Ctrl+Shift+A", textKey("shortcuts.action.selectCursor")},
          {"Ctrl+Shift+M", textKey("shortcuts.action.measureCursor")}}},
        {textKey("shortcuts.section.graphs"),
         {{"Ctrl+Shift+L", textKey("shortcuts.action.leftChannel")},
          {"Ctrl+Shift+R", textKey("shortcuts.action.rightChannel")},
          {"Ctrl+Shift+F", textKey("shortcuts.action.bothChannels")},
          {"Ctrl+Shift+S", textKey("shortcuts.action.spectrogram")},
          {"Ctrl+Shift+O", textKey("shortcuts.action.waveform")},
          {"Ctrl+Shift+D", textKey("shortcuts.action.bothGraphs")},
          {"Ctrl+Shift+P", textKey("shortcuts.action.powerSpectrum")}}},
        // The analysis table window's own keys: going down a column with the keyboard alone.
        {textKey("shortcuts.section.table"),
         {{"F2", textKey("shortcuts.action.tableEdit")},
          {"Tab", textKey("shortcuts.action.tableMove")},
          {"Page Up / Page Down", textKey("shortcuts.action.tablePage")},
          {"Home / End", textKey("shortcuts.action.tableRowEnds")},
          {"F4", textKey("shortcuts.action.tableOpenRecording")}}},
        {textKey("shortcuts.section.calls"),
         {{"Ctrl+Shift+C", textKey("shortcuts.action.detectCalls")},
          {"Ctrl+→", textKey("shortcuts.action.nextCall")},
          {"Ctrl+←", textKey("shortcuts.action.previousCall")}}},
        // A review runs in the analysis table: these keys go to it while its sheet has the focus.
        {textKey("shortcuts.section.review"),
         {{"Ctrl+R", textKey("shortcuts.action.review")},
          {"1 … 9", textKey("shortcuts.action.reviewLabel")},
          {"0", textKey("table.review.accept")},
          {"↓", textKey("table.review.nextRow")},
          {"↑", textKey("table.review.previousRow")},
          {"Space", textKey("table.review.playPause")},
          {"H", textKey("table.review.heterodyne")},
          {",", textKey("table.review.slower")},
          {".", textKey("table.review.faster")}}},
    };
    return list;
}

} // namespace

std::vector<ShortcutSection> shortcutListSections(Language language) {
    std::vector<ShortcutSection> result;
    for (const Section& section : sections()) {
        // The title is translated now and the lines start empty, to be filled by the inner loop.
        ShortcutSection shown{translate(language, QString::fromUtf8(section.titleKey)), {}};
        for (const Line& line : section.lines) {
            // Key names are localised while still in their compact form, and only then are the
            // plus signs spaced out: in English, "Ctrl+N" would read "Ctrl + N". Every plus is
            // widened, so a key text should use it only as a joiner.
            shown.lines.push_back(
                {localisedShortcut(line.keys, language).replace(u'+', QStringLiteral(" + ")),
                 translate(language, QString::fromUtf8(line.actionKey))});
        }
        result.push_back(std::move(shown));
    }
    return result;
}

} // namespace kolibra
