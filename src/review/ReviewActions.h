#pragma once

#include "shell/Actions.h"

#include <span>
#include <vector>

namespace kolibra {

/** The sound commands the table forwards to the main window while reviewing. */
enum class ReviewSound { PlayPause, Heterodyne, Slower, Faster };

/** What the review's commands act on; the review controller implements it, tests pass fakes. */
class ReviewCommands {
public:
    virtual ~ReviewCommands() = default;
    virtual void toggleReview() = 0;
    /** Writes the `n`-th value (from 1) into the active row's label cell. */
    virtual void label(int n) = 0;
    /** Copies the active row's pre-classification into its label cell. */
    virtual void accept() = 0;
    /** Moves the active cell `step` displayed rows. */
    virtual void move(int step) = 0;
    virtual void sound(ReviewSound command) = 0;
    virtual void writeLabels() = 0;
};

enum class ReviewActionId {
    Review,
    Label1,
    Label2,
    Label3,
    Label4,
    Label5,
    Label6,
    Label7,
    Label8,
    Label9,
    Accept,
    NextRow,
    PreviousRow,
    PlayPause,
    Heterodyne,
    Slower,
    Faster,
    WriteLabels,
};

/** Everything the review's enabling rules read, computed in one place by the table window. */
struct ReviewDerivedState {
    bool reviewing = false;
    bool labelColumn = false;
    bool sourceColumn = false;
    int valueCount = 0;
    /** Some row names a recording found in the current directory. */
    bool recordings = false;
    /** Labels are being written into recordings. */
    bool writing = false;

    bool operator==(const ReviewDerivedState&) const = default;
};

/** One review command: its label, its keys, when it can run and what it does. */
struct ReviewAction {
    ReviewActionId id;
    /** Localisation key of its label; label keys take the value's number as {index}. */
    const char* labelKey;
    /** The shortcut as tooltips and the manual show it. */
    const char* shownShortcut;
    std::vector<KeyChord> keys;
    bool (*enabled)(const ReviewDerivedState&);
    void (*run)(ReviewCommands&);
    /** The value's number for the label commands, else 0. */
    int index = 0;
};

/** The whole table, one entry per ReviewActionId, in enumeration order. */
std::span<const ReviewAction> reviewActionTable();
const ReviewAction& reviewActionFor(ReviewActionId id);
/** The action a key press runs, if any (enabled or not). */
const ReviewAction* reviewActionForKey(const KeyChord& chord);

} // namespace kolibra
