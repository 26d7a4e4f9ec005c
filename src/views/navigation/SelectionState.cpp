/*
 * Applies selection actions to a selection state without side effects: the caller gets a new state
 * and decides what to do with it.
 */
#include "views/navigation/SelectionState.h"

#include "audio/Overloaded.h"

namespace kolibra {

QString actionType(const SelectionAction& action) {
    // Each action struct must have a static type string, or this visitor does not compile.
    return std::visit([](const auto& a) { return QString::fromLatin1(a.type); }, action);
}

SelectionState reduceSelection(const SelectionState& state, const SelectionAction& action) {
    using namespace selection_action;
    // Starts from a copy, so fields that the action does not name carry over; only Clear resets
    // them all.
    SelectionState next = state;
    std::visit(Overloaded{
                   [&](const SetRange& a) { next.temporalSelection = a.temporalSelection; },
                   [&](const SetMarker& a) { next.selectionMarker = a.selectionMarker; },
                   [&](const SetChannel& a) { next.selectionChannel = a.selectionChannel; },
                   [&](const Clear&) { next = {}; },
               },
               action);
    return next;
}

} // namespace kolibra
