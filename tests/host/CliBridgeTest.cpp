/*
 * Drives the host commands through the bridge command of kolibra-cli, with a command name and a
 * JSON text as arguments. Answers are read from standard output, as a line of JSON or as raw bytes
 * for sample ranges, and refusals from standard error. Command-line options stand in for the
 * user's dialog choice, so no window is needed. Expected JSON is compared as text in most places,
 * which makes key order and list order part of what is checked.
 */
#include "HostFixtures.h"
#include "support/ChildProcess.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::makeTree;
using test::scratchDir;

using CliRun = test::ProcessOutcome;

CliRun cli(const QStringList& arguments) {
    return test::runCli(QStringList{u"bridge"_qs} + arguments);
}

std::string json(const QString& text) {
    return Json(text.toStdString()).dump();
}

// Assembled by hand so that the order of the keys is checked as well. The name is what follows the
// last slash; for a path without one, lastIndexOf gives -1 and mid(0) takes the whole text.
std::string entry(const QString& path) {
    return "{\"name\":" + json(path.mid(path.lastIndexOf(u'/') + 1)) + ",\"path\":" + json(path) +
           ",\"kind\":\"file\",\"children\":[]}";
}

TEST(CliBridge, RefusalsGoToStandardErrorWithStatus1) {
    const CliRun unknown = cli({u"open_the_pod_bay_doors"_qs});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_EQ(unknown.err, "Unknown command \"open_the_pod_bay_doors\".\n");

    const CliRun negative =
        cli({u"read_wav_sample_range_f32"_qs, uR"({"path":"x.wav","startSample":-1,"sampleCount":10})"_qs});
    EXPECT_EQ(negative.status, 1);
    EXPECT_EQ(negative.err,
              "Command read_wav_sample_range_f32: argument \"startSample\" must be a whole number "
              "from 0 to 18446744073709551615.\n");

    // Another scheme, a scheme in capitals and a double quote inside the address are all refused
    // with the same text. Going through dump() escapes the quote, so the child receives valid JSON
    // and the refusal concerns the address itself.
    for (const QString& url :
         {u"mailto:a@example.org"_qs, u"HTTPS://example.org"_qs, u"https://example.org/\"x"_qs}) {
        const CliRun refused =
            cli({u"open_external_url"_qs, QString::fromStdString(Json{{"url", url.toStdString()}}.dump())});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "URL externe non autorisee.\n");
    }
    // Arguments that are not JSON end with 2, unlike a command's own refusal, which ends with 1.
    EXPECT_EQ(cli({u"read_audio_file"_qs, u"{not json"_qs}).status, 2);
}

TEST(CliBridge, FilesAndDirectories) {
    const QString dir = scratchDir(u"cli-files"_qs);
    // Written in a call of its own because makeTree gives one content to all the files it is
    // passed. The 44 zero bytes come back below as a list of 44 zeros.
    makeTree(dir, {u"h.wav"_qs}, QByteArray(44, '\0'));
    makeTree(dir, {u"B.wav"_qs, u"a.wav"_qs, u"c.WAV"_qs, u"d.wave"_qs, u"Zeta/z.wav"_qs, u"sub/x.txt"_qs,
                   u"Rec01.wav"_qs, u"deep/REC2.wav"_qs, u"sub2/REC.wav"_qs});

    const CliRun bytes =
        cli({u"read_audio_file"_qs,
             QString::fromStdString(Json{{"path", (dir + u"/h.wav"_qs).toStdString()}}.dump())});
    EXPECT_EQ(bytes.status, 0);
    EXPECT_EQ(bytes.out,
              "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]\n");

    // No file is called rec.wav; the path only tells which directory to list. The result ignores
    // case in names and extensions, and leaves out d.wave and the contents of subdirectories.
    const CliRun siblings =
        cli({u"list_sibling_audio_files"_qs,
             QString::fromStdString(Json{{"path", (dir + u"/rec.wav"_qs).toStdString()}}.dump())});
    EXPECT_EQ(siblings.out.toStdString(), "[" + entry(dir + u"/a.wav"_qs) + "," + entry(dir + u"/B.wav"_qs) +
                                              "," + entry(dir + u"/c.WAV"_qs) + "," +
                                              entry(dir + u"/h.wav"_qs) + "," +
                                              entry(dir + u"/Rec01.wav"_qs) + "]\n");

    // Directories come before files, each group sorted without regard to case. The directory sub
    // is absent because it holds only a text file.
    const CliRun tree = cli({u"--dialog"_qs, dir, u"select_audio_directory"_qs});
    const Json root = Json::parse(tree.out.toStdString());
    QStringList order;
    for (const Json& child : root["children"]) {
        order.append(QString::fromStdString(child["name"].get<std::string>()));
    }
    EXPECT_EQ(order, (QStringList{u"deep"_qs, u"sub2"_qs, u"Zeta"_qs, u"a.wav"_qs, u"B.wav"_qs, u"c.WAV"_qs,
                                  u"h.wav"_qs, u"Rec01.wav"_qs}));

    // The extension may be missing, in capitals or a different one: all three names lead to
    // Rec01.wav.
    for (const QString& name : {u"rec01"_qs, u"REC01.WAV"_qs, u"rec01.txt"_qs}) {
        const CliRun found =
            cli({u"find_wav_file_in_directory"_qs,
                 QString::fromStdString(
                     Json{{"directory", dir.toStdString()}, {"fileName", name.toStdString()}}.dump())});
        EXPECT_EQ(found.out.toStdString(), entry(dir + u"/Rec01.wav"_qs) + "\n") << name.toStdString();
    }
    const CliRun sub = cli(
        {u"find_wav_file_in_directory"_qs,
         QString::fromStdString(Json{{"directory", dir.toStdString()}, {"fileName", "sub2/rec"}}.dump())});
    EXPECT_EQ(sub.out.toStdString(), entry(dir + u"/sub2/REC.wav"_qs) + "\n");

    // Each value comes back as it was asked, so " rec01.wav" keeps its space although the match
    // ignores it. A name without a match gives no entry, and two values may share one file. The
    // answer does not follow the order of the request: rec2 is asked first and listed last.
    const CliRun scan =
        cli({u"scan_wav_matches_in_directory"_qs,
             QString::fromStdString(Json{{"directory", dir.toStdString()},
                                         {"fileNames", {"rec2", " rec01.wav", "none", "REC01"}}}
                                        .dump())});
    EXPECT_EQ(scan.out.toStdString(),
              "[{\"value\":\" rec01.wav\",\"node\":" + entry(dir + u"/Rec01.wav"_qs) +
                  "},{\"value\":\"REC01\",\"node\":" + entry(dir + u"/Rec01.wav"_qs) +
                  "},{\"value\":\"rec2\",\"node\":" + entry(dir + u"/deep/REC2.wav"_qs) + "}]\n");
}

TEST(CliBridge, SaveExtensionRulesWithAScriptedDialog) {
    const QString dir = scratchDir(u"cli-save"_qs);
    const QString args = uR"({"path":null,"bytes":[82,73,70,70],"saveAs":false})"_qs;
    // The null path leads to the dialog even though saveAs is false. The chosen name has no
    // extension, so .wav is added; a different extension such as .mp3 is refused instead of
    // replaced.
    const CliRun added = cli({u"--dialog"_qs, dir + u"/b"_qs, u"save_audio_file"_qs, args});
    EXPECT_EQ(added.out.toStdString(), json(dir + u"/b.wav"_qs) + "\n");
    EXPECT_EQ(test::readBytes(dir + u"/b.wav"_qs), QByteArray("RIFF"));

    const CliRun refused = cli({u"--dialog"_qs, dir + u"/b.mp3"_qs, u"save_audio_file"_qs, args});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "The file must use the .wav extension.\n");
    EXPECT_FALSE(QFile::exists(dir + u"/b.mp3"_qs));

    // With no scripted answer the dialog counts as cancelled. A save reports that as an error,
    // while a selection answers null.
    const CliRun cancelled = cli({u"save_audio_file"_qs, args});
    EXPECT_EQ(cancelled.err, "dialog-cancelled\n");
    EXPECT_EQ(cli({u"--cancel-dialog"_qs, u"select_audio_file"_qs}).out, "null\n");
}

TEST(CliBridge, SampleRangeIsWrittenAsRawBytes) {
    const QString dir = scratchDir(u"cli-range"_qs);
    // Starting at sample 1 of 3, the request for 2,000,000 is cut to the 2 that remain, hence 32
    // header bytes plus two 4-byte floats. Dividing by 32768 turns 16384 into 0.5 and -32768 into
    // -1.
    makeTree(dir, {u"m.wav"_qs}, test::pcm16Wav(1, 48000, {0, 16384, -32768}));
    const CliRun range =
        cli({u"read_wav_sample_range_f32"_qs,
             QString::fromStdString(Json{
                 {"path", (dir + u"/m.wav"_qs).toStdString()}, {"startSample", 1}, {"sampleCount", 2000000}}
                                        .dump())});
    ASSERT_EQ(range.status, 0) << range.err.toStdString();
    ASSERT_EQ(range.out.size(), 32 + 2 * 4);
    EXPECT_EQ(range.out.left(4), QByteArray("KVR1"));
    float samples[2];
    // The size was asserted above, so the copy stays inside the output; memcpy also avoids reading
    // a char buffer through a float pointer.
    std::memcpy(samples, range.out.constData() + 32, sizeof samples);
    EXPECT_FLOAT_EQ(samples[0], 0.5f);
    EXPECT_FLOAT_EQ(samples[1], -1.0f);
}

} // namespace
} // namespace kolibra
