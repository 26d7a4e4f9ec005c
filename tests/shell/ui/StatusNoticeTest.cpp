/*
 * Checks which lines a status notice shows as it goes from a plain error, to an error with a
 * detail, to loading text. One notice is reused throughout, so each step also shows that nothing
 * lingers from the one before.
 */
#include "shell/ui/StatusNotice.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

QStringList visibleTexts(const StatusNotice& notice) {
    QStringList texts;
    for (const QLabel* label : notice.findChildren<QLabel*>()) {
        // isVisibleTo asks whether the label would show if the notice did, so the answer does not
        // depend on the window being on screen.
        if (label->isVisibleTo(&notice) && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

TEST(StatusNotice, AnErrorShowsItsReasonBelowItUntilItIsCleared) {
    QWidget window;
    window.resize(800, 600);
    StatusNotice notice(&window);
    window.show();

    notice.setError(u"Unable to open this WAV file."_qs);
    // Height with the message alone, the baseline for checking that the detail line makes the box
    // grow.
    const int plainHeight = notice.height();
    EXPECT_EQ(visibleTexts(notice), QStringList{u"Unable to open this WAV file."_qs});

    notice.setError(u"Unable to open this WAV file."_qs, u"The WAV file contains a truncated chunk."_qs);
    EXPECT_EQ(notice.errorDetail(), u"The WAV file contains a truncated chunk."_qs);
    EXPECT_EQ(visibleTexts(notice), (QStringList{u"Unable to open this WAV file."_qs,
                                                 u"The WAV file contains a truncated chunk."_qs}));
    EXPECT_GT(notice.height(), plainHeight);
    // The box stays inside the window, 22 pixels from its corner.
    EXPECT_EQ(notice.geometry().bottom() + 1, window.height() - StatusNotice::edgeMargin);

    // The detail belongs to its error: loading text and a cleared notice show none.
    notice.setError({});
    // Loading starts only after the error is cleared, while a detail had been set earlier, so a
    // leftover detail would show up here.
    notice.setLoading(true, u"Loading WAV file..."_qs);
    EXPECT_TRUE(notice.errorDetail().isEmpty());
    EXPECT_EQ(visibleTexts(notice), QStringList{u"Loading WAV file..."_qs});
}

} // namespace
} // namespace kolibra
