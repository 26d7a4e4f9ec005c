/*
 * Checks the correction, loading and editing of call detection settings. The correction is tried
 * on a table of single faults, and the loading on hand-written JSON in an in-memory store. The
 * dialog test then takes one model through open, draft, close and apply, and reads the store and
 * freshly built models to see what outlived it.
 */
#include "calls/workspace/CallSettingsModel.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/StorageKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kolibra {
namespace {

// Ordering comparisons with NaN are false, so a range check alone can let it pass.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(CallSettings, ParametersAreMadeUsable) {
    const CallDetectionParameters defaults;
    // Changes a copy of the defaults, so a case names only the fields in which it differs from
    // them.
    const auto with = [&](auto change) {
        CallDetectionParameters p = defaults;
        change(p);
        return p;
    };
    const struct {
        const char* what;
        CallDetectionParameters in;
        int channels;
        CallDetectionParameters expected;
    } cases[] = {
        {"defaults", defaults, 1, defaults},
        {"not a number", with([](auto& p) { p.thresholdDb = p.bandMaxHz = nan; }), 1, defaults},
        {"band below 0 Hz", with([](auto& p) { p.bandMinHz = -5'000; }), 1,
         with([](auto& p) { p.bandMinHz = 0; })},
        {"band upside down", with([](auto& p) { p.bandMaxHz = 10'000; }), 1,
         with([](auto& p) { p.bandMaxHz = 16'000; })},
        {"threshold", with([](auto& p) { p.thresholdDb = 0; }), 1, with([](auto& p) { p.thresholdDb = 1; })},
        {"durations", with([](auto& p) { p.minDurationMs = 0, p.maxDurationMs = 0.05, p.mergeGapMs = -1; }),
         1, with([](auto& p) { p.minDurationMs = 0.1, p.maxDurationMs = 0.1, p.mergeGapMs = 0; })},
        {"channel past the last", with([](auto& p) { p.channel = 3; }), 2,
         with([](auto& p) { p.channel = 1; })},
        {"channel of an empty file", with([](auto& p) { p.channel = 1; }), 0, defaults},
    };
    // Whole structs are compared, so a correction that also disturbs a neighbouring field fails
    // the case.
    for (const auto& c : cases) {
        EXPECT_EQ(usableParameters(c.in, c.channels), c.expected) << c.what;
    }
}

class CallSettingsStore : public ::testing::Test {
protected:
    // Must stay declared before `store`: members are initialized in declaration order, and the
    // backend is built from this pointer.
    std::shared_ptr<MemoryKvBackend::Disk> disk = std::make_shared<MemoryKvBackend::Disk>();
    KvStore store{std::make_unique<MemoryKvBackend>(disk)};
};

TEST_F(CallSettingsStore, ReadsEachStoredFieldOnItsOwn) {
    EXPECT_EQ(loadCallSettings(store), CallSettings());
    // Covers three outcomes: 18 and 1 are taken as they are, a text where a number belongs gives
    // the default, and the number -2 is raised to the minimum of 0.1.
    store.setItem(storageKey::callSettings,
                  QStringLiteral(R"({"thresholdDb": 18, "bandMaxHz": "high", "minDurationMs": -2,)"
                                 R"( "channel": 1, "autoLevel": true})"));
    const CallSettings loaded = loadCallSettings(store);
    EXPECT_EQ(loaded.parameters.thresholdDb, 18);
    EXPECT_EQ(loaded.parameters.bandMaxHz, CallDetectionParameters().bandMaxHz);
    EXPECT_EQ(loaded.parameters.minDurationMs, 0.1);
    // Loading gets no channel count, so a stored channel stays until `apply` limits it to the
    // recording.
    EXPECT_EQ(loaded.parameters.channel, 1);
    EXPECT_TRUE(loaded.autoLevel);
    store.setItem(storageKey::callSettings, QStringLiteral("not json"));
    EXPECT_EQ(loadCallSettings(store), CallSettings());
}

TEST_F(CallSettingsStore, TheDialogEditsDraftsThatOnlyACommitApplies) {
    CallSettingsModel model(store);
    QSignalSpy committed(&model, &CallSettingsModel::committed);
    model.openDialog();
    CallSettings draft = model.draft();
    draft.parameters.thresholdDb = 20;
    // Past the end of the two-channel recording used below, so applying has to bring it down to 1.
    draft.parameters.channel = 4;
    model.setDraft(draft);
    EXPECT_EQ(model.applied(), CallSettings());

    // Cancel drops the drafts; the next opening starts from the applied settings.
    model.closeDialog();
    EXPECT_FALSE(model.isDialogOpen());
    model.openDialog();
    EXPECT_EQ(model.draft(), CallSettings());
    EXPECT_EQ(committed.count(), 0);

    // "Apply to session" commits what the recording can use and keeps the dialog open; nothing is stored.
    model.setDraft(draft);
    model.apply(false, 2);
    EXPECT_EQ(committed.count(), 1);
    EXPECT_TRUE(model.isDialogOpen());
    EXPECT_EQ(model.applied().parameters.thresholdDb, 20);
    EXPECT_EQ(model.applied().parameters.channel, 1);
    EXPECT_EQ(model.draft(), model.applied());
    EXPECT_FALSE(store.getItem(storageKey::callSettings));

    // "Save as default" stores and closes; a later session starts from what was stored.
    draft = model.draft();
    draft.autoLevel = true;
    model.setDraft(draft);
    model.apply(true, 2);
    EXPECT_FALSE(model.isDialogOpen());
    // A second model on the same store stands for the later session.
    EXPECT_EQ(CallSettingsModel(store).applied(), model.applied());
    EXPECT_TRUE(CallSettingsModel(store).applied().autoLevel);
}

} // namespace
} // namespace kolibra
