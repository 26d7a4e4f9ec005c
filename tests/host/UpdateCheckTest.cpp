/*
 * Tests the update check from the inside out: first the evaluation of manifest bytes, which needs
 * no network, then the release date formatting it relies on, then the whole fetch from a local
 * ManifestServer. The HTTP tests go either straight to checkForUpdate or through a CommandBridge,
 * which answers later and has to be awaited. Nearly every check takes its configuration from
 * testConfig, so the running version is 1.3.0 and the platform linux-x86_64 whatever machine runs
 * them; the manifests built here are written to match.
 */
#include "HostFixtures.h"
#include "ManifestServer.h"
#include "host/Rfc3339.h"
#include "host/UpdateChecker.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::ManifestServer;

// Pins version and platform over the defaults; limits and timeouts stay at their defaults unless a
// test changes them. The empty endpoint is enough for evaluateUpdateManifest, which never fetches.
UpdateConfig testConfig(const QUrl& endpoint = {}) {
    UpdateConfig config = UpdateConfig::defaults();
    config.endpoint = endpoint;
    config.currentVersion = u"1.3.0"_qs;
    config.platform = u"linux-x86_64"_qs;
    return config;
}

// Glues the text together without escaping, so the arguments must already be valid inside JSON
// strings. `extra` stands before "platforms" and must therefore be empty or end with a comma.
QByteArray
manifest(const char* version, const char* url = "https://downloads.example.org/kolibra-1.4.0.tar.gz",
         const char* extra = R"("notes": "Faster spectrograms", "date": "2026-11-02T10:00:00+02:00",)") {
    return QByteArray("{\"version\": \"") + version + "\", " + extra +
           " \"platforms\": {\"linux-x86_64\": {\"url\": \"" + url + "\"}}}";
}

TEST(UpdateManifest, NewerVersionGivesTheRecord) {
    const auto result = evaluateUpdateManifest(manifest("1.4.0"), testConfig());
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    ASSERT_TRUE(result.value().has_value());
    // Compares the complete text: "notes" comes out as "body", the date keeps its +02:00 offset,
    // and currentVersion is taken from the configuration, not from the manifest.
    EXPECT_EQ(toJson(*result.value()).dump(),
              R"({"body":"Faster spectrograms","currentVersion":"1.3.0","date":"2026-11-02T10:00:00+02:00",)"
              R"("downloadUrl":"https://downloads.example.org/kolibra-1.4.0.tar.gz","version":"1.4.0"})");
}

TEST(UpdateManifest, Outcomes) {
    const QString unreadable = u"The update manifest could not be read: "_qs;
    struct Case {
        const char* name;
        QByteArray manifest;
        // The answer as JSON; nullptr for a record without notes or date; "" for an error starting with
        // `error`.
        const char* answer;
        QString error;
    };
    // The two cases without a linux-x86_64 entry fix the order of the checks: at version 1.3.0 the
    // answer is "null" because nothing is newer, and only at 2.0.0 does the absent entry become an
    // error. The download address must start with lower-case https, as the capital scheme is
    // refused too.
    const Case cases[] = {
        {"same", manifest("1.3.0"), "null", {}},
        {"older", manifest("1.2.9"), "null", {}},
        {"patch newer", manifest("1.3.1", "https://x.example/k", ""), nullptr, {}},
        {"same without this platform",
         R"({"version": "1.3.0", "platforms": {"windows-x86_64": {"url": "https://x"}}})",
         "null",
         {}},
        {"missing platform", R"({"version": "2.0.0", "platforms": {"windows-x86_64": {"url": "https://x"}}})",
         "", u"The update manifest has no entry for the platform linux-x86_64."_qs},
        {"not json", "<html>", "", unreadable},
        {"no version", R"({"platforms": {}})", "", unreadable},
        {"bad version", manifest("1.4.0-beta"), "", unreadable},
        {"http download", manifest("1.4.0", "http://downloads.example.org/k.tar.gz"), "",
         unreadable + u"the download address of linux-x86_64 is not an https address."_qs},
        {"capital scheme", manifest("1.4.0", "HTTPS://downloads.example.org/k.tar.gz"), "", unreadable},
        {"file download", manifest("1.4.0", "file:///tmp/k"), "", unreadable},
        {"notes not text", manifest("1.4.0", "https://x.example/k", R"("notes": 3,)"), "", unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = evaluateUpdateManifest(c.manifest, testConfig());
        // The null test has to come first, since building a std::string from a null pointer is
        // undefined.
        if (c.answer && std::string(c.answer).empty()) {
            ASSERT_FALSE(result.ok());
            EXPECT_TRUE(result.error().startsWith(c.error)) << result.error().toStdString();
        } else {
            ASSERT_TRUE(result.ok()) << result.error().toStdString();
            if (c.answer) {
                // An empty optional is spelled "null" here, so one text column covers both no
                // update and a record.
                EXPECT_EQ(result.value() ? toJson(*result.value()).dump() : "null", c.answer);
            } else {
                ASSERT_TRUE(result.value().has_value());
                // The "patch newer" manifest passes an empty `extra`; absent notes and date must
                // stay absent, not turn into empty strings.
                EXPECT_EQ(result.value()->body, std::nullopt);
                EXPECT_EQ(result.value()->date, std::nullopt);
            }
        }
    }
}

TEST(UpdateManifest, ReleaseDatesInRfc3339Form) {
    struct Case {
        const char* date;
        const char* written; // nullptr: the text is no date; "": the formatting error
    };
    // Three outcomes are told apart. A readable date is normalised: "t" or a space becomes "T" and
    // +00:00 becomes "Z". A date that parses but has no RFC 3339 form, such as year 10000 or an
    // offset with seconds, is a formatting error. Text that is no date sets the flag. Year 0000
    // counts as a leap year, so its 29 February is valid, while 30 February never is.
    const Case cases[] = {
        {"2026-11-02T10:00:00+02:00", "2026-11-02T10:00:00+02:00"},
        {"2026-11-02t10:00:00.250-05:30", "2026-11-02T10:00:00.250-05:30"},
        {"2026-11-02 10:00:00+00:00", "2026-11-02T10:00:00Z"},
        {"0000-02-29T00:00:00Z", "0000-02-29T00:00:00Z"},
        {"+10000-01-01T00:00:00Z", ""},
        {"-0001-01-01T00:00:00Z", ""},
        {"2026-01-01T00:00:00+24:00", ""},
        {"2026-01-01T00:00:00+01:00:30", ""},
        {"2026-02-30T00:00:00Z", nullptr},
        {"2026-01-01T24:00:00Z", nullptr},
        {"2026-01-01", nullptr},
        {"yesterday", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        bool unreadable = false;
        const auto written = formatRfc3339(QString::fromLatin1(c.date), &unreadable);
        // Only the nullptr rows may raise the flag; the "" rows fail as well but must leave it
        // false.
        EXPECT_EQ(unreadable, c.written == nullptr);
        if (c.written && *c.written) {
            // Falls back to the error text, so a failure prints its reason instead of reading a
            // value that isn't there.
            EXPECT_EQ(written.ok() ? written.value() : written.error(), QString::fromLatin1(c.written));
        } else {
            ASSERT_FALSE(written.ok());
        }
        if (c.written && !*c.written) {
            EXPECT_TRUE(
                written.error().startsWith(u"The release date cannot be written in RFC 3339 form: "_qs));
            // The command fails with that text, not with the unreadable-manifest one.
            const QByteArray extra = QByteArray("\"date\": \"") + c.date + "\",";
            // Version 1.4.0 is newer than 1.3.0, so the evaluation gets as far as the date.
            // Comparing the entire error proves that no manifest prefix was put before it.
            EXPECT_EQ(evaluateUpdateManifest(manifest("1.4.0", "https://x.example/k", extra.constData()),
                                             testConfig())
                          .error(),
                      written.error());
        }
    }
}

class UpdateCheckOverHttp : public ::testing::Test {
protected:
    // The 1500 is a delay in milliseconds, which the tests set against their own timeouts. The
    // huge bodies put 3 MiB of spaces before a valid manifest; JSON allows leading whitespace, so
    // size alone can make them fail.
    ManifestServer server{{
        {"/newer.json", {200, manifest("1.4.0"), 0}},
        {"/same.json", {200, manifest("1.3.0"), 0}},
        {"/malformed.json", {200, "{\"version\": ", 0}},
        {"/missing-platform.json", {200, R"({"version": "9.0.0", "platforms": {}})", 0}},
        {"/slow.json", {200, manifest("1.4.0"), 1500}},
        // Each byte comes well within the transfer timeout, but the whole would take minutes.
        {"/drip.json", {200, manifest("1.4.0"), 0, 50}},
        {"/huge.json", {200, QByteArray(3 * 1024 * 1024, ' ') + manifest("1.4.0"), 0}},
        {"/huge-undeclared.json", {200, QByteArray(3 * 1024 * 1024, ' ') + manifest("1.4.0"), 0, 0, false}},
    }};

    // Runs one command on a bridge of its own and waits for the answer. The provider and launcher
    // are declared before the bridge, so they are destroyed after it. The default timeout of 5000
    // ms outlasts the slowest delayed route.
    BridgeAnswer check(const QString& path, int timeoutMs = 5000) {
        UpdateConfig config = testConfig(server.url(path));
        config.timeoutMs = timeoutMs;
        ScriptedDialogProvider dialogs;
        test::RecordingUrlLauncher urls;
        CommandBridge bridge(dialogs, urls, config);
        return test::await(bridge.invoke(u"check_app_update"_qs));
    }
};

TEST_F(UpdateCheckOverHttp, AnswersThroughTheBridge) {
    const BridgeAnswer newer = check(u"/newer.json"_qs);
    ASSERT_FALSE(newer.isError()) << newer.errorText().toStdString();
    EXPECT_EQ(newer.jsonValue()["version"], "1.4.0");
    EXPECT_EQ(newer.jsonValue()["currentVersion"], "1.3.0");
    EXPECT_EQ(check(u"/same.json"_qs).toJsonText(), "null");
    EXPECT_TRUE(
        check(u"/malformed.json"_qs).errorText().startsWith(u"The update manifest could not be read"_qs));
    EXPECT_EQ(check(u"/missing-platform.json"_qs).errorText(),
              u"The update manifest has no entry for the platform linux-x86_64."_qs);
    EXPECT_FALSE(check(u"/absent.json"_qs).errorText().isEmpty()); // 404: the network layer's text
    // 300 ms runs out well before the 1500 ms delay, and the message must quote the configured
    // value.
    EXPECT_EQ(check(u"/slow.json"_qs, 300).errorText(),
              u"The update service did not answer within 300 ms."_qs);
}

TEST_F(UpdateCheckOverHttp, DrippingAndOversizedAnswersAreGivenUpOn) {
    UpdateConfig config = testConfig(server.url(u"/drip.json"_qs));
    // The steady trickle of bytes keeps the transfer timeout from firing, so only this limit on
    // the whole exchange can end it. The message has the same wording as for a timeout, with this
    // number in it.
    config.deadlineMs = 1000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(checkForUpdate(config).error(), u"The update service did not answer within 1000 ms."_qs);
    EXPECT_LT(clock.elapsed(), 5000);

    const QString tooLarge = u"The update manifest could not be read: it is larger than 1048576 bytes."_qs;
    // The two routes differ only in their last flag, and both must end in the same error.
    for (const char16_t* path : {u"/huge.json", u"/huge-undeclared.json"}) {
        config = testConfig(server.url(QString::fromUtf16(path)));
        EXPECT_EQ(checkForUpdate(config).error(), tooLarge) << QString::fromUtf16(path).toStdString();
    }
    // The same manifest within the limit is read.
    config = testConfig(server.url(u"/huge.json"_qs));
    // 4194304 bytes leave room for the 3145728 spaces plus the manifest, so the body refused above
    // now parses.
    config.manifestLimitBytes = 4 * 1024 * 1024;
    EXPECT_TRUE(checkForUpdate(config).ok());
}

TEST_F(UpdateCheckOverHttp, EndpointMustBeSecureUnlessLocal) {
    const struct {
        QUrl endpoint;
        // The empty address has a message of its own, so it must be recognised before the scheme
        // is looked at.
        QString error;
    } cases[] = {
        {QUrl(), u"No update endpoint is configured."_qs},
        {QUrl(u"http://updates.example.org/products/kolibra/update.json"_qs),
         u"The update endpoint must be an https address."_qs},
        {QUrl(u"ftp://updates.example.org/update.json"_qs),
         u"The update endpoint must be an https address."_qs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkForUpdate(testConfig(c.endpoint)).error(), c.error);
    }
    // Reads the defaults without testConfig's overrides. Raising the default version means
    // changing the expectation below, while the other tests keep their pinned 1.3.0.
    EXPECT_EQ(UpdateConfig::defaults().endpoint.scheme(), u"https"_qs);
    EXPECT_EQ(UpdateConfig::defaults().endpoint.path(), u"/products/kolibra/update.json"_qs);
    EXPECT_EQ(UpdateConfig::defaults().currentVersion, u"1.3.0"_qs);
}

TEST_F(UpdateCheckOverHttp, ASlowCheckDoesNotHoldUpOtherCommands) {
    ScriptedDialogProvider dialogs;
    test::RecordingUrlLauncher urls;
    CommandBridge bridge(dialogs, urls, testConfig(server.url(u"/slow.json"_qs)));
    QStringList order;
    QElapsedTimer clock;
    clock.start();
    // With the bridge as context, both continuations run in its thread, so `order` needs no lock.
    // This one returns the answer so that the resulting future still carries it.
    auto update = bridge.invoke(u"check_app_update"_qs).then(&bridge, [&](const BridgeAnswer& answer) {
        order.append(u"update"_qs);
        return answer;
    });
    auto icon = bridge.invoke(u"read_app_icon"_qs).then(&bridge, [&](const BridgeAnswer&) {
        order.append(u"icon"_qs);
    });
    const BridgeAnswer answer = test::await(update);
    // Only the update is awaited; "icon" can be in the list, and first, only if that command
    // finished during the wait.
    EXPECT_EQ(order, (QStringList{u"icon"_qs, u"update"_qs}));
    EXPECT_FALSE(answer.isError()) << answer.errorText().toStdString();
    // Shows that the delayed route was really waited for; 1400 instead of 1500 leaves some slack
    // for timers.
    EXPECT_GE(clock.elapsed(), 1400);
}

} // namespace
} // namespace kolibra
