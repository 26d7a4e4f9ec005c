/*
 * Checks which addresses may be opened outside the application and how a failed launch is
 * reported. openExternalUrl filters the text first, hands only accepted addresses to a UrlLauncher
 * and turns its outcome into success or an error text. The table and failure tests use a recording
 * launcher, so nothing is really opened. The fixture tests run ProcessUrlLauncher on a small
 * script that logs its arguments.
 */
#include "host/ExternalUrl.h"

#include "HostFixtures.h"
#include "host/ProcessUrlLauncher.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::scratchDir;

TEST(OpenExternalUrl, OnlyPlainWebAddressesAreLaunched) {
    const struct {
        const char16_t* url;
        bool allowed;
    } cases[] = {
        {u"https://www.example.org/support?lang=fr&x=1", true},
        {u"http://example.org", true},
        {u"mailto:someone@example.org", false},
        {u"HTTPS://example.org", false},
        {u"Http://example.org", false},
        {u"https://example.org/\"onload", false},
        {u"file:///etc/passwd", false},
        {u"/home/user/rec.wav", false},
        {u" https://example.org", false},
        {u"javascript:alert(1)", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        const QString url = QString::fromUtf16(c.url);
        // A new launcher for each case, so that its list holds nothing from earlier rows.
        test::RecordingUrlLauncher launcher;
        const auto opened = openExternalUrl(launcher, url);
        EXPECT_EQ(opened.ok(), c.allowed) << url.toStdString();
        if (c.allowed) {
            EXPECT_EQ(launcher.launched, QStringList{url});
        } else {
            EXPECT_EQ(opened.error(), u"URL externe non autorisee."_qs);
            EXPECT_TRUE(launcher.launched.isEmpty()) << url.toStdString();
        }
    }
}

TEST(OpenExternalUrl, HandlerFailuresBecomeErrors) {
    test::RecordingUrlLauncher launcher;
    // Without a detail from the handler the general text is used; with one, as below, the detail
    // replaces it.
    launcher.next = {UrlLauncher::Outcome::HandlerFailed, std::nullopt};
    EXPECT_EQ(openExternalUrl(launcher, u"https://example.org"_qs).error(),
              u"Unable to open the external URL."_qs);
    launcher.next = {UrlLauncher::Outcome::HandlerFailed, u"No such file or directory"_qs};
    EXPECT_EQ(openExternalUrl(launcher, u"https://example.org"_qs).error(), u"No such file or directory"_qs);
}

// The real launcher runs a stand-in handler that writes each argument it got on a line of its own.
class ProcessLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = scratchDir(u"url-handler"_qs);
        m_script = m_dir + u"/handler.sh"_qs;
        QFile script(m_script);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script finds its log through its own path, whatever the working directory. It
        // appends, so several launches in one test add up in "args", and it exits with 3 when its
        // first argument contains "fail".
        script.write(
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/args\"; done\n"
            "case \"$1\" in *fail*) exit 3;; esac\n");
        // Closed before it is run, since Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString m_dir;
    QString m_script;
};

TEST_F(ProcessLauncher, PassesTheAddressAsOneArgumentWithoutAShell) {
    ProcessUrlLauncher launcher(m_script, {});
    // A shell would split this at the space, run the substitutions and pipe the result. One logged
    // line equal to the whole address shows that it arrived as a single argument.
    const QString url = u"https://example.org/a b?q=$(touch pwned)&r=`id`;x='1'|y"_qs;
    ASSERT_TRUE(openExternalUrl(launcher, url).ok());
    EXPECT_EQ(test::readBytes(m_dir + u"/args"_qs), url.toUtf8() + '\n');
    EXPECT_FALSE(QFile::exists(u"pwned"_qs));
    EXPECT_FALSE(QFile::exists(m_dir + u"/pwned"_qs));
}

TEST_F(ProcessLauncher, LeadingArgumentsComeFirstAndExitCodesCount) {
    ProcessUrlLauncher launcher(m_script, {u"url.dll,FileProtocolHandler"_qs});
    ASSERT_TRUE(openExternalUrl(launcher, u"https://example.org/"_qs).ok());
    // Read before the launch below, which appends its own line to the same log.
    EXPECT_EQ(test::readBytes(m_dir + u"/args"_qs),
              QByteArray("url.dll,FileProtocolHandler\nhttps://example.org/\n"));

    // With no leading arguments the address is the script's first argument, so "fail" in it
    // triggers the exit code.
    ProcessUrlLauncher failing(m_script, {});
    EXPECT_EQ(openExternalUrl(failing, u"https://example.org/fail"_qs).error(),
              u"Unable to open the external URL."_qs);

    ProcessUrlLauncher missing(m_dir + u"/no-such-handler"_qs, {});
    const auto notStarted = openExternalUrl(missing, u"https://example.org/"_qs);
    ASSERT_FALSE(notStarted.ok());
    EXPECT_NE(notStarted.error(), u"Unable to open the external URL."_qs); // the system's text
    EXPECT_FALSE(notStarted.error().isEmpty());
}

} // namespace
} // namespace kolibra
