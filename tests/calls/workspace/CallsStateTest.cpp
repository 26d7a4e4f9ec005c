/*
 * Drives the reducer of the calls panel with short sequences of actions and checks the state that
 * comes out. The reducer returns a new state and leaves its input alone, so a test can branch
 * several outcomes from one starting point. The tests follow a run from its start through progress
 * to its finish or stop, and show what a change of sequence or purpose does to the results.
 */
#include "calls/workspace/CallsState.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Builds a result whose calls are default-constructed, as only their number matters here. The
// floor level marks the run: -90 and -80 tell in later checks which result the noise floor came
// from.
std::shared_ptr<const CallDetectionResult> resultWithCalls(int count, float floorLevel) {
    auto result = std::make_shared<CallDetectionResult>();
    result->calls.resize(std::size_t(count));
    result->noiseFloor.sampleRate = 384'000;
    result->noiseFloor.binSpacing = 750;
    result->noiseFloor.density = {floorLevel, floorLevel};
    return result;
}

// Applies the actions from left to right, feeding each result into the next. The state is taken by
// value, so the caller's own stays usable for another branch.
CallsState reduceAll(CallsState state, std::initializer_list<CallsAction> actions) {
    for (const CallsAction& action : actions) {
        state = reduceCalls(state, action);
    }
    return state;
}

TEST(CallsState, ADetectionListsItsCallsAndKeepsTheNoiseFloor) {
    // The sequence is set before the run starts, since setting a new one drops a run. The first
    // flag of the purpose asks for the list of calls, the second for automatic levels.
    const CallsState state =
        reduceAll({}, {calls_action::SetSequence{"timeline-1", "bats.wav"},
                       calls_action::StartRun{{true, false}}, calls_action::SetProgress{0.4}});
    ASSERT_TRUE(state.running);
    EXPECT_DOUBLE_EQ(state.progress, 0.4);
    EXPECT_FALSE(state.listShown);

    const CallsState done = reduceCalls(state, calls_action::FinishRun{resultWithCalls(3, -90)});
    EXPECT_FALSE(done.running);
    EXPECT_EQ(done.callCount(), 3);
    EXPECT_TRUE(done.listShown);
    ASSERT_TRUE(done.noiseFloor);
    EXPECT_EQ(done.noiseFloor->density.front(), -90);
    EXPECT_EQ(done.fileName, QStringLiteral("bats.wav"));
}

TEST(CallsState, AnAutoLevelRunKeepsOnlyTheNoiseFloor) {
    const CallsState listed = reduceAll({}, {calls_action::SetSequence{"timeline-1", "bats.wav"},
                                             calls_action::StartRun{{true, false}},
                                             calls_action::FinishRun{resultWithCalls(3, -90)}});
    // With the first flag off, the five new calls are dropped and the earlier three stay, but the
    // floor moves from -90 to -80.
    const CallsState leveled = reduceAll(
        listed, {calls_action::StartRun{{false, true}}, calls_action::FinishRun{resultWithCalls(5, -80)}});
    EXPECT_EQ(leveled.callCount(), 3); // the listed calls are those the user asked for
    EXPECT_EQ(leveled.noiseFloor->density.front(), -80);
}

TEST(CallsState, AnotherSequenceDropsWhatBelongedToThePreviousOne) {
    // Leaves a finished result and a second run under way at once, so both branches below show
    // what becomes of each.
    CallsState state = reduceAll({}, {calls_action::SetSequence{"timeline-1", "a.wav"},
                                      calls_action::StartRun{{true, false}},
                                      calls_action::FinishRun{resultWithCalls(2, -90)},
                                      calls_action::ShowBoxes{false}, calls_action::StartRun{{true, true}}});
    // The same version under another name (saved elsewhere) keeps its calls.
    const CallsState renamed = reduceCalls(state, calls_action::SetSequence{"timeline-1", "b.wav"});
    EXPECT_EQ(renamed.callCount(), 2);
    EXPECT_TRUE(renamed.running);
    EXPECT_EQ(renamed.fileName, QStringLiteral("b.wav"));

    // An edit or another file: no calls, no floor, no run; the user's display choices stay.
    const CallsState edited = reduceCalls(state, calls_action::SetSequence{"timeline-2", "a.wav"});
    EXPECT_EQ(edited.detection, nullptr);
    EXPECT_FALSE(edited.noiseFloor);
    EXPECT_FALSE(edited.running);
    EXPECT_FALSE(edited.boxesShown);
    // Set by the finished run, not by an action of its own; it stays although the list now has no
    // calls.
    EXPECT_TRUE(edited.listShown);
    EXPECT_EQ(edited.sequenceKey, QStringLiteral("timeline-2"));
}

TEST(CallsState, RunsThatStopOrEndLateChangeNothingFound) {
    const CallsState running =
        reduceAll({}, {calls_action::SetSequence{"timeline-1", "a.wav"},
                       calls_action::StartRun{{true, false}}, calls_action::SetProgress{0.5}});
    // A purpose taken on by the run under way keeps its progress; a new run starts from nothing.
    const CallsState joined = reduceCalls(running, calls_action::StartRun{{true, true}, true});
    EXPECT_EQ(joined.running, (RunPurpose{true, true}));
    EXPECT_DOUBLE_EQ(joined.progress, 0.5);
    EXPECT_DOUBLE_EQ(reduceCalls(running, calls_action::StartRun{{true, false}}).progress, 0.0);

    const CallsState stopped = reduceCalls(running, calls_action::StopRun{});
    EXPECT_FALSE(stopped.running);
    EXPECT_EQ(stopped.detection, nullptr);
    // What a stopped run would still send is ignored.
    const CallsState late = reduceAll(
        stopped, {calls_action::SetProgress{0.9}, calls_action::FinishRun{resultWithCalls(4, -90)}});
    EXPECT_EQ(late.detection, nullptr);
    EXPECT_DOUBLE_EQ(late.progress, 0.0);
    EXPECT_FALSE(late.noiseFloor);
}

TEST(CallsState, ActionsAreNamed) {
    // The name depends on the kind of action alone, so empty ones will do.
    EXPECT_EQ(actionType(calls_action::FinishRun{}), QStringLiteral("finish-run"));
    EXPECT_EQ(actionType(calls_action::ShowList{}), QStringLiteral("show-list"));
}

} // namespace
} // namespace kolibra
