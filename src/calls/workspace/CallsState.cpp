/*
 * Computes the next calls state from the present one and an action, with no side effects, so the
 * controller can replace its state in one step. Each handler reads the old state and writes to a
 * copy; what a handler leaves alone carries over.
 */
#include "calls/workspace/CallsState.h"

#include "audio/Overloaded.h"

namespace kolibra {

QString actionType(const CallsAction& action) {
    return std::visit([](const auto& a) { return QString::fromLatin1(a.type); }, action);
}

CallsState reduceCalls(const CallsState& state, const CallsAction& action) {
    CallsState next = state;
    std::visit(Overloaded{
                   [&](const calls_action::SetSequence& a) {
                       // With an unchanged key only the file name is updated, and a run and its
                       // results stay.
                       if (a.sequenceKey != state.sequenceKey) {
                           // The box and list choices are the user's, not the sequence's: they stay.
                           next = CallsState{};
                           next.boxesShown = state.boxesShown;
                           next.listShown = state.listShown;
                           next.sequenceKey = a.sequenceKey;
                       }
                       next.fileName = a.fileName;
                   },
                   [&](const calls_action::StartRun& a) {
                       next.running = a.purpose;
                       // A run at 0.4 that takes on a second purpose stays at 0.4; a new one
                       // starts from 0.
                       next.progress = a.continued && state.running ? state.progress : 0.0;
                   },
                   [&](const calls_action::SetProgress& a) {
                       if (state.running) {
                           next.progress = a.fraction;
                       }
                   },
                   [&](const calls_action::FinishRun& a) {
                       // A result with no run recorded, or an empty one, changes nothing.
                       if (!state.running || !a.result) {
                           return;
                       }
                       // A levels-only run leaves an earlier list of calls in place and only
                       // renews the noise floor.
                       if (state.running->listCalls) {
                           next.detection = a.result;
                           next.listShown = true;
                       }
                       next.noiseFloor = a.result->noiseFloor;
                       next.running.reset();
                       next.progress = 0;
                   },
                   [&](const calls_action::StopRun&) {
                       next.running.reset();
                       next.progress = 0;
                   },
                   [&](const calls_action::ShowBoxes& a) { next.boxesShown = a.shown; },
                   [&](const calls_action::ShowList& a) { next.listShown = a.shown; },
               },
               action);
    return next;
}

} // namespace kolibra
