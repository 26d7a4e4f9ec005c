#include "batch/BatchProgress.h"

#include <gtest/gtest.h>

using namespace kolibra;

namespace {

TEST(BatchProgress, TheLineGivesCountsSpeedAndTimeLeft) {
    const struct {
        BatchProgress progress;
        const char* text;
    } cases[] = {
        {{1000, 0, 0, 0, 0, 0}, "0/1000 recordings"},
        // 100 recordings of 5 s in 10 s: 50 audio h/h, 900 more at 0.1 s each.
        {{1000, 100, 0, 100, 500, 10}, "100/1000 recordings, 50.0 audio h/h, 1 min 30 s left"},
        // 400 done by an earlier run: the speed and the time left are this run's.
        {{1000, 500, 2, 100, 500, 10}, "500/1000 recordings, 2 failed, 50.0 audio h/h, 50 s left"},
        {{10, 10, 0, 10, 36, 3600}, "10/10 recordings, 0.0 audio h/h"},
        {{2, 1, 0, 1, 7200, 3600}, "1/2 recordings, 2.0 audio h/h, 1 h 00 min left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progressText(c.progress), QLatin1String(c.text));
    }
}

TEST(BatchProgress, DurationsReadAtAGlance) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "0 s"},           {59.4, "59 s"},           {60, "1 min 00 s"}, {3599, "59 min 59 s"},
                 {3600, "1 h 00 min"}, {100'000, "27 h 46 min"}, {-3, "0 s"}};
    for (const auto& c : cases) {
        EXPECT_EQ(durationText(c.seconds), QLatin1String(c.text)) << c.seconds;
    }
}

} // namespace
