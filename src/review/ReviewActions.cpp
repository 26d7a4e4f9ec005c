/*
 * Holds the review's commands as one static table, so that key lookup, tooltips and enabling rules
 * read the same entries. A key press is looked up by chord and an id by position; the entry found
 * has a rule that reads a derived state and a run function that calls back into ReviewCommands.
 * Looking up an entry neither checks its rule nor runs it.
 */
#include "review/ReviewActions.h"

#include "shell/Translator.h"

namespace kolibra {
namespace {

KeyChord plain(int key) {
    return {key, false, false};
}

// Leaving the review uses the same command as entering it, so the toggle cannot depend on the
// reviewing flag.
bool always(const ReviewDerivedState&) {
    return true;
}
bool reviewing(const ReviewDerivedState& s) {
    return s.reviewing;
}
// With four values, keys 1 to 4 are enabled and 5 to 9 are not.
template <int N> bool hasValue(const ReviewDerivedState& s) {
    return s.reviewing && s.labelColumn && s.valueCount >= N;
}
bool canAccept(const ReviewDerivedState& s) {
    return s.reviewing && s.labelColumn && s.sourceColumn;
}
// Does not ask for reviewing, so labels can be written with the review closed, but not while
// another write runs.
bool canWrite(const ReviewDerivedState& s) {
    return s.labelColumn && s.recordings && !s.writing;
}

template <int N> void label(ReviewCommands& c) {
    c.label(N);
}
template <ReviewSound S> void sound(ReviewCommands& c) {
    c.sound(S);
}

using enum ReviewActionId;

// Relies on the digit keys being consecutive: N = 3 gives Qt::Key_3, a rule that needs three
// values and a call of label(3).
template <int N> ReviewAction labelAction(ReviewActionId id, const char* shown) {
    return {id, textKey("table.review.labelWith"), shown, {plain(Qt::Key_0 + N)}, hasValue<N>, label<N>, N};
}

const std::vector<ReviewAction>& table() {
    // The order must follow ReviewActionId, because reviewActionFor uses the id as an index; an
    // entry moved or left out would make ids return the wrong command. Being static, the table
    // outlives the spans and references handed out.
    static const std::vector<ReviewAction> entries = {
        {Review,
         textKey("table.review.toggle"),
         "Ctrl+R",
         {{Qt::Key_R, true, false}},
         always,
         [](ReviewCommands& c) { c.toggleReview(); }},
        labelAction<1>(Label1, "1"),
        labelAction<2>(Label2, "2"),
        labelAction<3>(Label3, "3"),
        labelAction<4>(Label4, "4"),
        labelAction<5>(Label5, "5"),
        labelAction<6>(Label6, "6"),
        labelAction<7>(Label7, "7"),
        labelAction<8>(Label8, "8"),
        labelAction<9>(Label9, "9"),
        {Accept,
         textKey("table.review.accept"),
         "0",
         {plain(Qt::Key_0)},
         canAccept,
         [](ReviewCommands& c) { c.accept(); }},
        {NextRow,
         textKey("table.review.nextRow"),
         "↓",
         {plain(Qt::Key_Down), plain(Qt::Key_Return), plain(Qt::Key_Enter)},
         reviewing,
         [](ReviewCommands& c) { c.move(1); }},
        {PreviousRow,
         textKey("table.review.previousRow"),
         "↑",
         {plain(Qt::Key_Up)},
         reviewing,
         [](ReviewCommands& c) { c.move(-1); }},
        {PlayPause,
         textKey("table.review.playPause"),
         "Space",
         {plain(Qt::Key_Space)},
         reviewing,
         sound<ReviewSound::PlayPause>},
        {Heterodyne,
         textKey("table.review.heterodyne"),
         "H",
         {plain(Qt::Key_H)},
         reviewing,
         sound<ReviewSound::Heterodyne>},
        {Slower,
         textKey("table.review.slower"),
         ",",
         {plain(Qt::Key_Comma)},
         reviewing,
         sound<ReviewSound::Slower>},
        {Faster,
         textKey("table.review.faster"),
         ".",
         {plain(Qt::Key_Period)},
         reviewing,
         sound<ReviewSound::Faster>},
        {WriteLabels,
         textKey("table.review.writeLabels"),
         "",
         {},
         canWrite,
         [](ReviewCommands& c) { c.writeLabels(); }},
    };
    return entries;
}

} // namespace

std::span<const ReviewAction> reviewActionTable() {
    return table();
}

const ReviewAction& reviewActionFor(ReviewActionId id) {
    return table()[std::size_t(id)];
}

const ReviewAction* reviewActionForKey(const KeyChord& chord) {
    for (const ReviewAction& action : table()) {
        for (const KeyChord& key : action.keys) {
            // Shift counts only for Ctrl chords: Ctrl+Shift+R does not match Ctrl+R, while a plain
            // key matches with or without Shift.
            const bool shiftMatches = !key.ctrl || key.shift == chord.shift;
            if (key.key == chord.key && key.ctrl == chord.ctrl && shiftMatches) {
                return &action;
            }
        }
    }
    return nullptr;
}

} // namespace kolibra
