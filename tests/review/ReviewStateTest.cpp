// The review's settings and what its status line counts, without a window.
#include "review/ReviewState.h"

#include "review/ReviewActions.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Each expected value reads as labelled rows, rows left, then one count per value in list order.
TEST(ReviewCounts, CountLabelledRowsLeftRowsAndEachValue) {
    const struct {
        const char* what;
        TableRows rows;
        QStringList values;
        ReviewCounts expected;
    } cases[] = {
        {"labels, a blank and a missing cell count as left",
         {{u"a.wav"_qs, u"Myotis"_qs}, {u"b.wav"_qs, u"  "_qs}, {u"c.wav"_qs}, {u"d.wav"_qs, u"Myotis"_qs}},
         {u"Myotis"_qs, u"Nyctalus"_qs},
         {2, 2, {2, 0}}},
        {"a label outside the value list is labelled but counted under no value",
         {{u"a.wav"_qs, u"Pipistrellus"_qs}, {u"b.wav"_qs, u"Nyctalus"_qs}},
         {u"Myotis"_qs, u"Nyctalus"_qs},
         {2, 0, {0, 1}}},
        {"no values", {{u"a.wav"_qs, u""_qs}}, {}, {0, 1, {}}},
    };
    // Labels are read from column 1. In the first case a.wav and d.wav are labelled, b.wav holds
    // only spaces and c.wav has no such cell, which gives 2, 2 and {2, 0}.
    for (const auto& c : cases) {
        EXPECT_EQ(reviewCounts(c.rows, 1, c.values), c.expected) << c.what;
    }
}

TEST(ReviewValues, AColumnProposesItsDistinctTextsInTheOrderMetAtMostNine) {
    // The empty text and the single space are both skipped, and the second Myotis adds nothing.
    TableRows rows{{u"Myotis"_qs}, {u""_qs}, {u"Nyctalus"_qs}, {u"Myotis"_qs}, {u" "_qs}};
    EXPECT_EQ(proposedValues(rows, 0), (QStringList{u"Myotis"_qs, u"Nyctalus"_qs}));
    TableRows many;
    // Twelve different texts, 0 to 11, are cut to the first nine, so the last one kept is 8.
    for (int i = 0; i < 12; ++i) {
        many.append({QString::number(i)});
    }
    EXPECT_EQ(proposedValues(many, 0).size(), ReviewState::maxValues);
    EXPECT_EQ(proposedValues(many, 0).last(), u"8"_qs);
}

TEST(ReviewValues, ATypedListIsSplitOnCommasTrimmedWithoutBlanksOrRepeats) {
    // The split gives Myotis, Nyctalus, an empty piece, Myotis again and noise; trimming comes
    // before the comparison, so the repeat is recognised.
    EXPECT_EQ(parseValueList(u" Myotis , Nyctalus,,Myotis, noise "_qs),
              (QStringList{u"Myotis"_qs, u"Nyctalus"_qs, u"noise"_qs}));
    // Ten typed values are cut to the same limit as the proposed ones.
    EXPECT_EQ(parseValueList(u"1,2,3,4,5,6,7,8,9,10"_qs).size(), ReviewState::maxValues);
    EXPECT_TRUE(parseValueList(u" , "_qs).isEmpty());
}

TEST(ReviewSession, NamedActionsChangeTheStateAndSayWhichActionRan) {
    ReviewSession session;
    // The signal carries the name of the action that ran as its first argument, which is what the
    // spy rows below are read for.
    QSignalSpy changed(&session, &ReviewSession::changed);
    session.start();
    session.setColumn(2);
    session.setSource(1);
    session.setValues({u"a"_qs});
    session.setAdvance(false);
    session.setAdvance(false); // no change, no notice
    // Six calls give five notices, since the repeated setAdvance left the state as it was.
    ASSERT_EQ(changed.size(), 5);
    EXPECT_EQ(changed[0][0].toString(), u"start-review"_qs);
    EXPECT_EQ(changed[4][0].toString(), u"set-review-advance"_qs);
    EXPECT_EQ(session.state(), (ReviewState{true, 2, 1, {u"a"_qs}, false}));

    // Deleting columns drops the settings that named a column no longer there.
    session.fitColumns(2);
    EXPECT_EQ(session.state().column, std::nullopt);
    EXPECT_EQ(session.state().source, 1);
}

TEST(ReviewActions, KeysReachTheirCommandsAndRulesFollowTheState) {
    // A chord is the key, then Ctrl, then Shift. Shift+9 still finds Label9, because Shift is
    // ignored when Ctrl is not held.
    const struct {
        KeyChord key;
        ReviewActionId id;
    } keys[] = {
        {{Qt::Key_1, false, false}, ReviewActionId::Label1},
        {{Qt::Key_9, false, true}, ReviewActionId::Label9},
        {{Qt::Key_0, false, false}, ReviewActionId::Accept},
        {{Qt::Key_Return, false, false}, ReviewActionId::NextRow},
        {{Qt::Key_Up, false, false}, ReviewActionId::PreviousRow},
        {{Qt::Key_Space, false, false}, ReviewActionId::PlayPause},
        {{Qt::Key_R, true, false}, ReviewActionId::Review},
    };
    for (const auto& k : keys) {
        const ReviewAction* action = reviewActionForKey(k.key);
        // Asserted rather than expected, because the next line reads through the pointer.
        ASSERT_NE(action, nullptr) << k.key.key;
        EXPECT_EQ(action->id, k.id) << k.key.key;
    }
    EXPECT_EQ(reviewActionForKey({Qt::Key_R, true, true}), nullptr) << "Ctrl+Shift+R is not the review's";
    for (std::size_t i = 0; i < reviewActionTable().size(); ++i) {
        // An entry's position equals the number of its id, so a new command goes at the same place
        // in the enumeration and in the table.
        EXPECT_EQ(std::size_t(reviewActionTable()[i].id), i) << "the table follows the enumeration";
    }

    // A review is running with three values and no pre-classification column, and no write is
    // under way.
    ReviewDerivedState state{true, true, false, 3, true, false};
    EXPECT_TRUE(reviewActionFor(ReviewActionId::Label3).enabled(state));
    EXPECT_FALSE(reviewActionFor(ReviewActionId::Label4).enabled(state)) << "only three values";
    EXPECT_FALSE(reviewActionFor(ReviewActionId::Accept).enabled(state)) << "no pre-classification chosen";
    // Ending the review turns off labelling and playback, but starting a review and writing labels
    // stay available.
    state.reviewing = false;
    EXPECT_FALSE(reviewActionFor(ReviewActionId::Label1).enabled(state));
    EXPECT_FALSE(reviewActionFor(ReviewActionId::PlayPause).enabled(state));
    EXPECT_TRUE(reviewActionFor(ReviewActionId::Review).enabled(state));
    EXPECT_TRUE(reviewActionFor(ReviewActionId::WriteLabels).enabled(state));
    state.writing = true;
    EXPECT_FALSE(reviewActionFor(ReviewActionId::WriteLabels).enabled(state)) << "one write at a time";
}

} // namespace
} // namespace kolibra
