/*
 * Calls the host commands inside the test process through CommandBridge, and through the typed
 * HostClient on top of it. A call takes a command name and a JSON object and yields a future whose
 * answer is JSON, a byte list, raw bytes or an error text. Dialogs and the URL launcher are
 * replaced by scripted or recording objects, so the tests can tell which bodies ran and on which
 * thread. Several tests concern order and lifetime: commands run one after another off the UI
 * thread, dialogs hop back to it, and closing the bridge must settle what is pending. Such tests
 * have to keep the event loop running while they wait.
 */
#include "HostFixtures.h"
#include "host/HostClient.h"
#include "host/HostCommandTable.h"
#include "support/WavBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::BridgeFixture;
using test::makeTree;
using test::scratchDir;

// The comparison covers order as well as names, so adding, renaming or moving a command means
// changing this list.
TEST(CommandBridge, KnowsTheSixteenCommandsAndTheRecordersMetadataOnes) {
    EXPECT_EQ(HostCommandTable::commandNames(),
              (QStringList{u"select_audio_file"_qs, u"select_audio_directory"_qs, u"select_csv_file"_qs,
                           u"list_sibling_audio_files"_qs, u"read_audio_file"_qs, u"read_wav_metadata"_qs,
                           u"read_wav_sample_range_f32"_qs, u"get_file_properties"_qs, u"save_audio_file"_qs,
                           u"save_csv_file"_qs, u"save_canvas_file"_qs, u"find_wav_file_in_directory"_qs,
                           u"scan_wav_matches_in_directory"_qs, u"open_external_url"_qs, u"read_app_icon"_qs,
                           u"check_app_update"_qs, u"read_wav_chunks"_qs, u"repair_wav_file"_qs,
                           u"write_wav_chunk"_qs}));
}

TEST(CommandBridge, ArgumentsAreRefusedBeforeTheBodyRuns) {
    BridgeFixture host;
    // A save body that ran by mistake would take this answer and create x.wav, so the checks after
    // the loop would notice it.
    host.dialogs.addAnswer(scratchDir(u"bridge-refused"_qs) + u"/x.wav"_qs);
    struct Case {
        const char* command;
        Json arguments;
        const char16_t* error;
    };
    // Numbers are not converted from text, so "0" is refused just as -1 and 2.5 are. Several save
    // cases leave out path and still fail on another argument, which shows that an absent path is
    // accepted like null. In these braces a list becomes an object only if every element is a pair
    // starting with a text, so {"a", 1} stays a list with one wrong element.
    const Case cases[] = {
        {"no_such_command", Json::object(), u"Unknown command \"no_such_command\"."},
        {"read_wav_sample_range_f32",
         {{"path", "x.wav"}, {"startSample", -1}, {"sampleCount", 10}},
         u"Command read_wav_sample_range_f32: argument \"startSample\" must be a whole number from 0 to "
         u"18446744073709551615."},
        {"read_wav_sample_range_f32",
         {{"path", "x.wav"}, {"startSample", 0}, {"sampleCount", 2.5}},
         u"Command read_wav_sample_range_f32: argument \"sampleCount\" must be a whole number from 0 to "
         u"18446744073709551615."},
        {"read_wav_sample_range_f32",
         {{"path", "x.wav"}, {"startSample", "0"}, {"sampleCount", 1}},
         u"Command read_wav_sample_range_f32: argument \"startSample\" must be a whole number from 0 to "
         u"18446744073709551615."},
        {"read_wav_sample_range_f32",
         {{"path", "x.wav"}, {"startSample", 0}},
         u"Command read_wav_sample_range_f32: missing argument \"sampleCount\"."},
        {"read_audio_file", Json::object(), u"Command read_audio_file: missing argument \"path\"."},
        {"read_audio_file",
         {{"path", nullptr}},
         u"Command read_audio_file: argument \"path\" must be a text."},
        {"save_audio_file",
         {{"path", nullptr}, {"bytes", {1, 256}}, {"saveAs", true}},
         u"Command save_audio_file: argument \"bytes\" must be a list of numbers from 0 to 255."},
        {"save_audio_file",
         {{"bytes", {-1}}, {"saveAs", true}},
         u"Command save_audio_file: argument \"bytes\" must be a list of numbers from 0 to 255."},
        {"save_audio_file",
         {{"path", 3}, {"bytes", Json::array()}, {"saveAs", true}},
         u"Command save_audio_file: argument \"path\" must be a text or null."},
        {"save_audio_file",
         {{"bytes", Json::array()}, {"saveAs", "true"}},
         u"Command save_audio_file: argument \"saveAs\" must be true or false."},
        {"save_csv_file", {{"content", "a"}}, u"Command save_csv_file: missing argument \"saveAs\"."},
        {"scan_wav_matches_in_directory",
         {{"directory", "/"}, {"fileNames", {"a", 1}}},
         u"Command scan_wav_matches_in_directory: argument \"fileNames\" must be a list of texts."},
        {"open_external_url", Json::array(),
         u"Command open_external_url: the arguments must be a JSON object."},
    };
    for (const Case& c : cases) {
        const BridgeAnswer answer = host.call(QString::fromLatin1(c.command), c.arguments);
        ASSERT_TRUE(answer.isError()) << c.arguments.dump();
        EXPECT_EQ(answer.errorText(), QString::fromUtf16(c.error)) << c.arguments.dump();
        // As JSON an error is just its text as a quoted string; the error state is carried by the
        // answer's kind and not by the text.
        EXPECT_EQ(answer.toJsonText(), Json(QString::fromUtf16(c.error).toStdString()).dump());
    }
    EXPECT_TRUE(host.dialogs.requests().isEmpty()); // no save body ever ran
    EXPECT_FALSE(QFile::exists(scratchDir(u"bridge-refused"_qs) + u"/x.wav"_qs));
}

TEST(CommandBridge, WholeNumbersAndBothByteListFormsAreAccepted) {
    BridgeFixture host;
    const QString dir = scratchDir(u"bridge-bytes"_qs);
    // Answers are taken in the order they were added, one for each dialog, so the first save
    // writes array.png and the second binary.png.
    host.dialogs.addAnswer(dir + u"/array.png"_qs);
    host.dialogs.addAnswer(dir + u"/binary.png"_qs);
    EXPECT_EQ(host.call(u"save_canvas_file"_qs, {{"format", "png"}, {"bytes", {0, 127.0, 255}}}).toJsonText(),
              "\"" + dir.toStdString() + "/array.png\"");
    // A binary value holds the bytes directly instead of as a list of numbers. Both forms must
    // give the same three bytes on disk, 00 7f ff; the 127.0 in the list counts as a whole number.
    const Json binary = Json::binary({0, 127, 255});
    EXPECT_FALSE(host.call(u"save_canvas_file"_qs, {{"format", "png"}, {"bytes", binary}}).isError());
    EXPECT_EQ(test::readBytes(dir + u"/array.png"_qs), QByteArray::fromHex("007fff"));
    EXPECT_EQ(test::readBytes(dir + u"/binary.png"_qs), QByteArray::fromHex("007fff"));
    // Keys the command does not know are ignored; a whole float is an integer.
    const BridgeAnswer range =
        host.call(u"read_wav_sample_range_f32"_qs, {{"path", (dir + u"/none.wav"_qs).toStdString()},
                                                    {"startSample", 0.0},
                                                    {"sampleCount", 1e3},
                                                    {"extra", true}});
    EXPECT_EQ(range.errorText(), u"No such file or directory"_qs); // the body ran and met the disk
}

TEST(CommandBridge, AnswersAsJsonTextInTheirOrder) {
    BridgeFixture host;
    const QString dir = scratchDir(u"bridge-json"_qs);
    makeTree(dir, {u"h.wav"_qs}, QByteArray(44, '\x01'));
    const BridgeAnswer bytes =
        host.call(u"read_audio_file"_qs, {{"path", (dir + u"/h.wav"_qs).toStdString()}});
    // The answer keeps its bytes as bytes and is spelled out as a list of numbers only by
    // toJsonText.
    EXPECT_EQ(bytes.kind(), BridgeAnswer::Kind::ByteList);
    std::string expected = "[1";
    for (int i = 1; i < 44; ++i) {
        expected += ",1";
    }
    EXPECT_EQ(bytes.toJsonText(), expected + "]");

    const BridgeAnswer siblings =
        host.call(u"list_sibling_audio_files"_qs, {{"path", (dir + u"/h.wav"_qs).toStdString()}});
    EXPECT_EQ(siblings.toJsonText(), "[{\"name\":\"h.wav\",\"path\":\"" + dir.toStdString() +
                                         "/h.wav\",\"kind\":\"file\",\"children\":[]}]");
}

TEST(CommandBridge, WavCommandsReachTheWavLayer) {
    BridgeFixture host;
    const QString path = scratchDir(u"bridge-wav"_qs) + u"/two.wav"_qs;
    test::makeTree(QFileInfo(path).path(), {u"two.wav"_qs}, test::pcm16Wav(2, 8000, {0, 16384, -16384, 0}));
    const BridgeAnswer metadata = host.call(u"read_wav_metadata"_qs, {{"path", path.toStdString()}});
    // Two channels of 16 bits give blocks of 4 bytes, and 8000 of them a second make 32000 bytes.
    // The four values fill 8 bytes, which are 2 frames: sampleCount counts frames, not single
    // values, and 2 / 8000 gives 0.00025 seconds.
    EXPECT_EQ(metadata.toJsonText(),
              "{\"audioFormat\":1,\"channels\":2,\"sampleRate\":8000,\"byteRate\":32000,"
              "\"blockAlign\":4,\"bitsPerSample\":16,\"dataOffset\":44,\"dataSize\":8,"
              "\"sampleCount\":2,\"duration\":0.00025}");
    // The extension has to be exactly .wav apart from case; the name is refused although no such
    // file was made.
    EXPECT_EQ(host.call(u"read_wav_metadata"_qs, {{"path", "x.wave"}}).errorText(),
              u"The file must use the .wav extension."_qs);

    // Positions are frames too. Of the 5 frames asked from frame 1, only one exists, and it yields
    // one float for each of the two channels after the 32-byte header.
    const BridgeAnswer range =
        host.call(u"read_wav_sample_range_f32"_qs,
                  {{"path", path.toStdString()}, {"startSample", 1}, {"sampleCount", 5}});
    ASSERT_EQ(range.kind(), BridgeAnswer::Kind::Raw);
    ASSERT_EQ(range.bytes().size(), 32 + 4 * 2);
    EXPECT_EQ(range.bytes().left(4), QByteArray("KVR1"));
    float samples[2];
    std::memcpy(samples, range.bytes().constData() + 32, sizeof samples);
    EXPECT_FLOAT_EQ(samples[0], -0.5f); // channel 0, frame 1
    EXPECT_FLOAT_EQ(samples[1], 0.0f);  // channel 1, frame 1
}

TEST(CommandBridge, SelectionsAnswerNullAndSavesFailWhenCancelled) {
    BridgeFixture host;
    // No answer was added, so each dialog behaves as if the user had closed it. For selections
    // that is an ordinary outcome, null, and not an error.
    EXPECT_EQ(host.call(u"select_audio_file"_qs).toJsonText(), "null");
    EXPECT_EQ(host.call(u"select_audio_directory"_qs).toJsonText(), "null");
    EXPECT_EQ(host.call(u"select_csv_file"_qs).toJsonText(), "null");
    // A null path always opens the dialog, whatever saveAs says.
    EXPECT_EQ(
        host.call(u"save_audio_file"_qs, {{"path", nullptr}, {"bytes", Json::array()}, {"saveAs", false}})
            .errorText(),
        u"dialog-cancelled"_qs);
    // Cancelled dialogs are recorded as well, in call order: audio file, directory, table, save.
    // The size is asserted first because the lines below index the list.
    ASSERT_EQ(host.dialogs.requests().size(), 4);
    EXPECT_EQ(host.dialogs.requests()[0].filter, (FileFilter{u"Wave audio"_qs, {u"wav"_qs}}));
    EXPECT_EQ(host.dialogs.requests()[2].filter, (FileFilter{u"Table CSV"_qs, {u"csv"_qs, u"txt"_qs}}));
    // Without a path to take a name from, the save dialog proposes this default.
    EXPECT_EQ(host.dialogs.requests()[3].proposedName, u"Kolibra_file.wav"_qs);
}

TEST(CommandBridge, SelectionsAnswerEntriesTreesAndTables) {
    BridgeFixture host;
    const QString dir = scratchDir(u"bridge-select"_qs);
    makeTree(dir, {u"b.wav"_qs, u"sub/a.WAV"_qs});
    // The byte order mark settles the encoding as UTF-8, so the single \xE9, valid in Windows-1252
    // but not here, is read as the replacement character EF BF BD. The mark itself stays at the
    // start of the content.
    makeTree(dir, {u"t.csv"_qs}, QByteArray("\xEF\xBB\xBFx;\xE9"));
    host.dialogs.addAnswer(dir + u"/chosen.mp3"_qs); // the chosen file's extension is not checked again
    host.dialogs.addAnswer(dir);
    host.dialogs.addAnswer(dir + u"/t.csv"_qs);
    host.dialogs.addAnswer(dir + u"/b.wav"_qs);
    // The entry is built from the chosen path alone: chosen.mp3 was never created.
    EXPECT_EQ(host.call(u"select_audio_file"_qs).toJsonText(),
              "{\"name\":\"chosen.mp3\",\"path\":\"" + dir.toStdString() +
                  "/chosen.mp3\",\"kind\":\"file\",\"children\":[]}");
    // Directories precede files, so sub comes first although b.wav sorts before it by name.
    const Json tree = host.call(u"select_audio_directory"_qs).jsonValue();
    EXPECT_EQ(tree["children"][0]["name"], "sub");
    EXPECT_EQ(tree["children"][1]["name"], "b.wav");
    EXPECT_EQ(host.call(u"select_csv_file"_qs).toJsonText(),
              "{\"name\":\"t.csv\",\"path\":\"" + dir.toStdString() +
                  "/t.csv\",\"content\":\"\xEF\xBB\xBFx;\xEF\xBF\xBD\",\"encoding\":\"utf-8\"}");
    // Unlike the audio selection, the table selection checks the extension of the file it was
    // given, and b.wav fails.
    EXPECT_EQ(host.call(u"select_csv_file"_qs).errorText(),
              u"The file must use the .csv or .txt extension."_qs);
}

TEST(CommandBridge, IconIsA128PixelPngWithAlpha) {
    BridgeFixture host;
    const BridgeAnswer icon = host.call(u"read_app_icon"_qs);
    ASSERT_EQ(icon.kind(), BridgeAnswer::Kind::ByteList);
    // Bytes that are not a PNG would give a null image, whose size differs from 128 × 128.
    const QImage image = QImage::fromData(icon.bytes(), "PNG");
    EXPECT_EQ(image.size(), QSize(128, 128));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);     // transparent corner
    EXPECT_EQ(qAlpha(image.pixel(64, 64)), 255); // opaque middle
}

/** Records on which thread each dialog is shown. */
class ThreadRecordingDialogs : public ScriptedDialogProvider {
public:
    // Notes the thread and then lets the base class answer, so scripted answers keep working.
    std::optional<QString> saveFile(const FileFilter& filter, const QString& proposedName) override {
        threads.append(QThread::currentThread());
        return ScriptedDialogProvider::saveFile(filter, proposedName);
    }
    QList<QThread*> threads;
};

// Notes the calling thread and reports success without opening anything. The list has no lock: it
// is filled on the thread that runs the command, and the test reads it after all five answers have
// arrived.
class ThreadRecordingLauncher : public UrlLauncher {
public:
    Result launch(const QString&) override {
        threads.append(QThread::currentThread());
        return {};
    }
    QList<QThread*> threads;
};

TEST(CommandBridge, CommandsRunOffTheUiThreadInArrivalOrderAndDialogsOnIt) {
    ThreadRecordingDialogs dialogs;
    ThreadRecordingLauncher urls;
    CommandBridge bridge(dialogs, urls, UpdateConfig::defaults());
    const QString dir = scratchDir(u"bridge-order"_qs);
    // Reading 8 MiB makes the first command the slow one. If commands ran side by side, the quick
    // ones behind it would be likely to finish earlier and break the expected order.
    makeTree(dir, {u"big.wav"_qs}, QByteArray(8 << 20, '\0'));
    dialogs.addAnswer(dir + u"/saved"_qs);

    QList<int> finished;
    QList<QFuture<void>> done;
    // Passing the bridge as context makes each continuation run on the bridge's thread, which is
    // this one, so finished is changed by a single thread and needs no lock.
    const auto track = [&](int index, QFuture<BridgeAnswer> future) {
        done.append(
            future.then(&bridge, [&finished, index](const BridgeAnswer&) { finished.append(index); }));
    };
    track(0, bridge.invoke(u"read_audio_file"_qs, {{"path", (dir + u"/big.wav"_qs).toStdString()}}));
    track(1, bridge.invoke(u"open_external_url"_qs, {{"url", "https://example.org/"}}));
    track(2, bridge.invoke(u"save_audio_file"_qs, {{"path", nullptr}, {"bytes", {1}}, {"saveAs", true}}));
    // A refusal takes its turn in the queue like any other call, and does not overtake the save
    // before it.
    track(3, bridge.invoke(u"no_such_command"_qs));
    track(4, bridge.invoke(u"read_app_icon"_qs));
    // The wait has to process events, because the save dialog and the continuations are both
    // delivered to this thread. Simply blocking on the futures would leave the save waiting for a
    // dialog that cannot open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 5; }, 20000));
    EXPECT_EQ(finished, (QList<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(urls.threads.size(), 1);
    EXPECT_NE(urls.threads[0], QThread::currentThread());
    ASSERT_EQ(dialogs.threads.size(), 1);
    EXPECT_EQ(dialogs.threads[0], QThread::currentThread());
    EXPECT_EQ(test::readBytes(dir + u"/saved.wav"_qs), QByteArray(1, '\x01'));
}

TEST(CommandBridge, ClosingWhileADialogWaitsCancelsIt) {
    ScriptedDialogProvider dialogs;
    test::RecordingUrlLauncher urls;
    QFuture<BridgeAnswer> pending;
    {
        // The inner scope destroys the bridge while the call is pending; the future is declared
        // outside it so that the outcome can still be examined.
        CommandBridge bridge(dialogs, urls, UpdateConfig::defaults());
        pending = bridge.invoke(u"select_audio_file"_qs);
        // Give the host thread time to reach the dialog hop; the UI thread does not process it.
        QThread::msleep(100);
    }
    // The answer must be there as soon as the destructor has returned, without processing events.
    // A waiting selection ends like a cancelled one, with null, and its dialog is not shown.
    ASSERT_TRUE(pending.isFinished());
    EXPECT_EQ(pending.result().toJsonText(), "null");
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST(CommandBridge, PathsHoldingNulAreRefusedBeforeAnythingLooksAtThem) {
    BridgeFixture host;
    const QString dir = scratchDir(u"bridge-nul"_qs);
    makeTree(dir, {u"secret.txt"_qs}, "secret");
    // Taken whole, the name ends in .wav, but a C file function stops at the NUL and would open
    // secret.txt. The NUL is added as a counted string because a plain literal would end there.
    const std::string hidden = (dir + u"/secret.txt"_qs).toStdString() + std::string(1, '\0') + ".wav";
    const std::string folder = dir.toStdString();
    struct Case {
        const char* command;
        Json arguments;
        const char* key;
    };
    // File names and directories are held to the same rule as paths, and one bad name refuses the
    // whole fileNames list. The explicit length 15 covers secret.txt, the NUL and .wav (10 + 1 +
    // 4), which would otherwise be cut at the NUL.
    const Case cases[] = {
        {"read_audio_file", {{"path", hidden}}, "path"},
        {"read_wav_metadata", {{"path", hidden}}, "path"},
        {"read_wav_sample_range_f32", {{"path", hidden}, {"startSample", 0}, {"sampleCount", 1}}, "path"},
        {"get_file_properties", {{"path", hidden}}, "path"},
        {"list_sibling_audio_files", {{"path", hidden}}, "path"},
        {"save_audio_file", {{"path", hidden}, {"bytes", Json::array()}, {"saveAs", false}}, "path"},
        {"save_csv_file", {{"path", hidden}, {"content", ""}, {"saveAs", false}}, "path"},
        {"find_wav_file_in_directory",
         {{"directory", folder}, {"fileName", std::string("secret.txt\0.wav", 15)}},
         "fileName"},
        {"find_wav_file_in_directory",
         {{"directory", folder + std::string(1, '\0')}, {"fileName", "a"}},
         "directory"},
        {"scan_wav_matches_in_directory", {{"directory", folder}, {"fileNames", {"a", hidden}}}, "fileNames"},
    };
    for (const Case& c : cases) {
        const BridgeAnswer answer = host.call(QString::fromLatin1(c.command), c.arguments);
        ASSERT_TRUE(answer.isError()) << c.command;
        EXPECT_EQ(answer.errorText(), QStringLiteral("Command %1: argument \"%2\" must be a path without NUL "
                                                     "characters.")
                                          .arg(QLatin1StringView(c.command), QLatin1StringView(c.key)))
            << c.command;
    }
    // The save commands above were given saveAs false and a path, so they would have written
    // without asking; the unchanged content shows that they did not.
    EXPECT_EQ(test::readBytes(dir + u"/secret.txt"_qs), "secret"); // no save went through
    EXPECT_TRUE(host.dialogs.requests().isEmpty());
}

/** Holds open_external_url until released, like a command stuck on a dead network share. */
class StuckUrlLauncher : public UrlLauncher {
public:
    // Reports that the command has arrived, then blocks its thread until the test calls release().
    Result launch(const QString&) override {
        m_entered.release();
        m_release.acquire();
        return {};
    }
    void waitUntilEntered() { m_entered.acquire(); }
    void release() { m_release.release(); }

private:
    // Both semaphores start empty, so an acquire waits for the other side, and a release that
    // comes first is remembered. The handshake therefore works whichever thread is quicker.
    QSemaphore m_entered;
    QSemaphore m_release;
};

TEST(CommandBridge, ClosingWaitsForAStuckCommandOnlySoLong) {
    ScriptedDialogProvider dialogs;
    // Declared before the bridge and outside its scope, because the stuck command goes on using
    // the launcher after the bridge is gone.
    StuckUrlLauncher urls;
    QFuture<BridgeAnswer> pending;
    QElapsedTimer clock;
    {
        CommandBridge bridge(dialogs, urls, UpdateConfig::defaults(), nullptr, 300);
        pending = bridge.invoke(u"open_external_url"_qs, {{"url", "https://example.org"}});
        // Only when the command is certainly inside launch() does the clock start, so the measured
        // time is that of the destructor waiting for it.
        urls.waitUntilEntered();
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 2000);
    // The command ends later; its answer has nowhere to go and is dropped without harm.
    urls.release();
    // Gives the released command time to return and lets its leftover events be handled here.
    QTest::qWait(100);
    // Carries out pending deleteLater() calls now, so that the deletions happen within this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pending.isFinished());
    // The future is finished but holds no result, so calling result() on it would be invalid. A
    // cancelled dialog differs from this: it does deliver an answer.
    EXPECT_EQ(pending.resultCount(), 0);
}

TEST(CommandBridge, ABackgroundCommandAnswersOnTheUiThread) {
    // The update check runs on a pool task of its own; without an endpoint it fails before any network
    // traffic, which keeps this path under the thread sanitizer where Qt's network thread is left out.
    ScriptedDialogProvider dialogs;
    test::RecordingUrlLauncher urls;
    CommandBridge bridge(dialogs, urls, UpdateConfig{});
    QThread* answeredOn = nullptr;
    // The continuation runs in the bridge's context, notes its thread and hands the result on, so
    // that await receives the original answer.
    const BridgeAnswer answer = test::await(
        bridge.invoke(u"check_app_update"_qs).then(&bridge, [&answeredOn](const BridgeAnswer& result) {
            answeredOn = QThread::currentThread();
            return result;
        }));
    EXPECT_EQ(answer.errorText(), u"No update endpoint is configured."_qs);
    EXPECT_EQ(answeredOn, bridge.thread());
}

TEST(HostClient, TypedAnswersResolveOnTheUiThread) {
    BridgeFixture host;
    HostClient client(host.bridge);
    const QString dir = scratchDir(u"client"_qs);
    makeTree(dir, {u"a.wav"_qs, u"B.wav"_qs});
    QThread* resolvedOn = nullptr;
    // Launch::Sync runs the continuation on whichever thread completes the future, or at once on
    // this thread if it is already complete. A context object would move it to that object's
    // thread and hide where the client resolves its answers.
    const auto siblings =
        test::await(client.listSiblingAudioFiles(dir + u"/a.wav"_qs)
                        .then(QtFuture::Launch::Sync, [&resolvedOn](Result<QList<FileEntry>> result) {
                            resolvedOn = QThread::currentThread();
                            return result;
                        }));
    EXPECT_EQ(resolvedOn, QThread::currentThread());
    ASSERT_TRUE(siblings.ok());
    EXPECT_EQ(siblings.value(),
              (QList<FileEntry>{FileEntry::file(dir + u"/a.wav"_qs), FileEntry::file(dir + u"/B.wav"_qs)}));

    EXPECT_EQ(test::await(client.openExternalUrl(u"ftp://x"_qs)).error(), u"URL externe non autorisee."_qs);
    EXPECT_TRUE(test::await(client.openExternalUrl(u"https://example.org/?q=1&r=2"_qs)).ok());
    // The list holds only the second address, unchanged with its query, so the refused ftp address
    // did not reach the launcher.
    EXPECT_EQ(host.urls.launched, QStringList{u"https://example.org/?q=1&r=2"_qs});

    host.dialogs.addAnswer(dir + u"/out"_qs);
    // The length has to be given, since the data begins with a zero byte and would otherwise count
    // as empty. Without a path the dialog is used, and its answer gains .wav.
    const auto saved = test::await(client.saveAudioFile(std::nullopt, QByteArray("\x00\xff", 2), false));
    EXPECT_EQ(saved.value(), dir + u"/out.wav"_qs);
    EXPECT_EQ(test::readBytes(dir + u"/out.wav"_qs), QByteArray("\x00\xff", 2));
    // The save used up the only scripted answer, so this dialog is cancelled; the typed client
    // reports that as a success holding nullopt.
    EXPECT_EQ(test::await(client.selectAudioFile()).value(), std::nullopt);
    // The client passes -1 on unchanged, and the bridge's argument check produces the error.
    EXPECT_EQ(test::await(client.readWavSampleRangeF32(u"x.wav"_qs, -1, 1)).error(),
              u"Command read_wav_sample_range_f32: argument \"startSample\" must be a whole number from 0 to "
              u"18446744073709551615."_qs);
    const auto icon = test::await(client.readAppIcon());
    EXPECT_TRUE(icon.value().startsWith("\x89PNG"));
}

} // namespace
} // namespace kolibra
