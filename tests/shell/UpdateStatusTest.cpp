/*
 * Drives the update check, the opening of external pages and the program addresses without a
 * network or a browser. FakeProgramServices records each request in a list, and the test answers
 * it later by index, which lets answers arrive late or out of order. After answering, a test calls
 * settleQueued() before it looks at the result. UpdateStatus keeps two things apart, the available
 * record and the phase shown in the About dialog, and most cases here check how one moves without
 * the other.
 */
#include "shell/UpdateStatus.h"

#include "shell/ExternalLinks.h"
#include "shell/FakeProgramServices.h"
#include "shell/Translator.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeProgramServices;
using test::updateRecord;

// Runs the events waiting in the queue. It belongs between answer() and the expectations, so that
// work posted to the event loop by an answer is done before its effect is read.
void settleQueued() {
    QCoreApplication::processEvents();
}

TEST(UpdateStatus, StartUpCheckFillsTheRecordAndIgnoresFailures) {
    FakeProgramServices services;
    {
        // The block destroys this object before the second one starts. The services keep their
        // request list across both, which is why the second check is answered at index 1.
        UpdateStatus status(services);
        status.checkAtStartup();
        ASSERT_EQ(services.updateChecks.size(), 1u);
        services.updateChecks[0].answer(std::optional(updateRecord("1.4.0")));
        settleQueued();
        ASSERT_TRUE(status.availableUpdate());
        EXPECT_EQ(status.availableUpdate()->version, "1.4.0");
        EXPECT_EQ(status.aboutPhase(), UpdatePhase::Idle); // the About dialog shows nothing until asked
    }
    UpdateStatus failing(services);
    failing.checkAtStartup();
    // Has to be announced before the answer that triggers the warning. The text ends with the
    // message of the Failure, here "offline".
    QTest::ignoreMessage(QtWarningMsg, "Unable to check for application updates. offline");
    services.updateChecks[1].answer(Failure{"offline"});
    settleQueued();
    // A failed start-up check shows up only in the log: there is no record, and the About phase
    // does not turn to Error.
    EXPECT_FALSE(failing.availableUpdate());
    EXPECT_EQ(failing.aboutPhase(), UpdatePhase::Idle);
}

TEST(UpdateStatus, AboutCheckReportsEachOutcome) {
    // One outcome of a check. A successful result with an empty optional means that no newer
    // release exists, which is a different outcome from a Failure.
    struct Case {
        const char* name;
        Result<std::optional<UpdateRecord>> answer;
        UpdatePhase phase;
        bool record;
    };
    const std::vector<Case> cases{
        {"newer release", std::optional(updateRecord("2.0.0")), UpdatePhase::Available, true},
        {"up to date", std::optional<UpdateRecord>(), UpdatePhase::None, false},
        {"failure", Failure{"no network"}, UpdatePhase::Error, false},
    };
    for (const Case& c : cases) {
        FakeProgramServices services;
        UpdateStatus status(services);
        status.checkAtStartup();
        // Fills a record first, so that the About check has something to forget.
        services.updateChecks[0].answer(std::optional(updateRecord("1.9.0")));
        settleQueued();

        status.checkFromAbout();
        EXPECT_EQ(status.aboutPhase(), UpdatePhase::Checking) << c.name;
        EXPECT_FALSE(status.availableUpdate()) << c.name << ": the previous record is forgotten";
        status.checkFromAbout(); // the button is disabled while checking: no second request
        ASSERT_EQ(services.updateChecks.size(), 2u) << c.name;
        // Only the failing case logs a warning, so only that one is announced.
        if (!c.answer.ok()) {
            QTest::ignoreMessage(QtWarningMsg, "Unable to check for application updates. no network");
        }
        // Index 0 was the start-up check. The repeated About check added no request, so index 1 is
        // the one still open.
        services.updateChecks[1].answer(c.answer);
        settleQueued();
        EXPECT_EQ(status.aboutPhase(), c.phase) << c.name;
        EXPECT_EQ(status.availableUpdate().has_value(), c.record) << c.name;
    }
}

TEST(UpdateStatus, OnlyTheNewestCheckCountsAndReopeningStartsIdle) {
    FakeProgramServices services;
    UpdateStatus status(services);
    status.checkAtStartup();
    // A pending start-up check does not hold back the About check. Both requests are open now,
    // start-up at index 0 and About at index 1.
    status.checkFromAbout();
    // The About check answers first; the slower start-up answer must not bring an older view back.
    services.updateChecks[1].answer(std::optional<UpdateRecord>());
    settleQueued();
    services.updateChecks[0].answer(std::optional(updateRecord("1.5.0")));
    settleQueued();
    EXPECT_FALSE(status.availableUpdate());
    EXPECT_EQ(status.aboutPhase(), UpdatePhase::None);

    status.checkFromAbout();
    // Resets the phase but does not abandon the request: its answer still fills the record, while
    // the phase stays Idle.
    status.resetAbout(); // the dialog was closed and opened again while the check ran
    EXPECT_EQ(status.aboutPhase(), UpdatePhase::Idle);
    services.updateChecks[2].answer(std::optional(updateRecord("1.6.0")));
    settleQueued();
    EXPECT_EQ(status.aboutPhase(), UpdatePhase::Idle);
    ASSERT_TRUE(status.availableUpdate()); // the badge still learns of the release
    EXPECT_EQ(status.availableUpdate()->version, "1.6.0");
}

TEST(UpdateStatus, StatusLinesInBothLanguages) {
    const std::optional<UpdateRecord> record = updateRecord("1.4.0");
    const Translator en(Language::En);
    const Translator fr(Language::Fr);
    // Idle gives an empty line even when a record is at hand.
    EXPECT_EQ(updateStatusText(UpdatePhase::Idle, record, en), QString());
    EXPECT_EQ(updateStatusText(UpdatePhase::Checking, {}, en), "Checking for updates...");
    EXPECT_EQ(updateStatusText(UpdatePhase::Available, record, en), "Update 1.4.0 available.");
    EXPECT_EQ(updateStatusText(UpdatePhase::Available, record, fr), "Mise à jour 1.4.0 disponible.");
    EXPECT_EQ(updateStatusText(UpdatePhase::None, {}, en), "Kolibra is up to date.");
    EXPECT_EQ(updateStatusText(UpdatePhase::Error, {}, en), "Unable to check for updates.");
}

TEST(ExternalLinks, OpensTheConfiguredAddressesAndReportsFailuresByKey) {
    FakeProgramServices services;
    // The first address is the website, the second the support page. The download address is not
    // configured here but passed with the call.
    ExternalLinks links(services, {"https://site.example/", "https://site.example/help"});
    QSignalSpy failed(&links, &ExternalLinks::failed);

    links.openWebsite();
    links.openSupport();
    links.openUpdateDownload("https://site.example/k.deb");
    EXPECT_EQ(services.openedUrls, (std::vector<QString>{"https://site.example/", "https://site.example/help",
                                                         "https://site.example/k.deb"}));

    // A success emits nothing, so three openings lead to two failed signals.
    services.urlOpenings[0].answer(std::monostate{});
    QTest::ignoreMessage(QtWarningMsg, "Unable to open the support page. Unable to open the external URL.");
    services.urlOpenings[1].answer(Failure{"Unable to open the external URL."});
    QTest::ignoreMessage(QtWarningMsg, "Unable to open the update download URL. URL externe non autorisee.");
    services.urlOpenings[2].answer(Failure{"URL externe non autorisee."});
    settleQueued();
    ASSERT_EQ(failed.size(), 2);
    // The signal carries a translation key, while the text of the Failure goes to the log.
    EXPECT_EQ(failed[0][0].toString(), "error.openSupport");
    EXPECT_EQ(failed[1][0].toString(), "error.openUpdateDownload");
}

TEST(ProgramAddresses, EnvironmentReplacesEachDefault) {
    qputenv("KOLIBRA_SUPPORT_URL", "https://help.example/");
    const ProgramAddresses addresses = ProgramAddresses::fromEnvironment();
    // The addresses have been read by now and keep their value. Removing the variable before the
    // expectations keeps it from reaching later tests in the same process.
    qunsetenv("KOLIBRA_SUPPORT_URL");
    EXPECT_EQ(addresses.website, ProgramAddresses::defaults().website);
    EXPECT_EQ(addresses.support, "https://help.example/");
    EXPECT_TRUE(ProgramAddresses::defaults().website.startsWith(u"https://"));
    EXPECT_TRUE(ProgramAddresses::defaults().support.startsWith(u"https://"));
}

} // namespace
} // namespace kolibra
