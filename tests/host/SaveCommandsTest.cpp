/*
 * Runs the save commands against a scripted dialog provider: answers are queued beforehand,
 * requests are recorded, and the tests compare these with the returned path or error and the files
 * on disk. A save either writes straight to a given path or asks a dialog first, and in both cases
 * the target's extension is checked before anything is written. Further tests follow the folder
 * that FolderMemoryDialogs remembers between dialogs, and make writes fail to see that the
 * previous file survives.
 */
#include "host/SaveCommands.h"

#include "HostFixtures.h"
#include "host/FolderMemoryDialogs.h"

#include <QDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace kolibra {
namespace {

using test::readBytes;
using test::scratchDir;
using Kind = ScriptedDialogProvider::Kind;

// Twelve bytes that are not a complete wave file: the saves are expected to write what they are
// given without parsing it.
const QByteArray kBytes("RIFF....WAVE");

TEST(SaveAudioFile, GivenPathIsWrittenWithoutDialog) {
    const QString target = scratchDir(u"save-direct"_qs) + u"/a.wav"_qs;
    ScriptedDialogProvider dialogs;
    const auto saved = saveAudioFile(dialogs, target, kBytes, false);
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    EXPECT_EQ(saved.value(), target);
    EXPECT_EQ(readBytes(target), kBytes);
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST(SaveAudioFile, DialogProposesTheNameAndTheTargetIsChecked) {
    const QString dir = scratchDir(u"save-dialog"_qs);
    struct Case {
        // No value and blank text both count as no path, so the dialog opens with the default
        // name.
        std::optional<QString> path;
        bool saveAs;
        // No value stands for a cancelled dialog.
        std::optional<QString> answer;
        QString proposed;
        QString result; // the path written, or the error text
        bool written;
    };
    const QString wavRefusal = u"The file must use the .wav extension."_qs;
    // A missing extension is added, so b becomes b.wav, and an existing one keeps its letter case,
    // as c.WAV does. "e." has an empty extension rather than none, so it is refused like .mp3.
    // With saveAs the dialog opens although a path is given, and proposes that path.
    const Case cases[] = {
        {std::nullopt, false, dir + u"/b"_qs, u"Kolibra_file.wav"_qs, dir + u"/b.wav"_qs, true},
        {dir + u"/a.wav"_qs, true, dir + u"/c.WAV"_qs, dir + u"/a.wav"_qs, dir + u"/c.WAV"_qs, true},
        {u"   "_qs, true, dir + u"/d"_qs, u"Kolibra_file.wav"_qs, dir + u"/d.wav"_qs, true},
        {std::nullopt, false, dir + u"/b.mp3"_qs, u"Kolibra_file.wav"_qs, wavRefusal, false},
        {std::nullopt, false, dir + u"/e."_qs, u"Kolibra_file.wav"_qs, wavRefusal, false},
        {std::nullopt, true, std::nullopt, u"Kolibra_file.wav"_qs, u"dialog-cancelled"_qs, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or(u"(cancel)"_qs).toStdString());
        ScriptedDialogProvider dialogs;
        dialogs.addAnswer(c.answer);
        const auto saved = saveAudioFile(dialogs, c.path, kBytes, c.saveAs);
        // Stops the case here if no request was made, since the next lines index the first one.
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests()[0].kind, Kind::SaveFile);
        EXPECT_EQ(dialogs.requests()[0].filter, (FileFilter{u"Wave audio"_qs, {u"wav"_qs}}));
        EXPECT_EQ(dialogs.requests()[0].proposedName, c.proposed);
        EXPECT_EQ(saved.ok() ? saved.value() : saved.error(), c.result);
        EXPECT_EQ(saved.ok(), c.written);
    }
    // Refused targets were never created.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), (QStringList{u"b.wav"_qs, u"c.WAV"_qs, u"d.wav"_qs}));
}

TEST(SaveAudioFile, ExtensionRuleAlsoGuardsAGivenPath) {
    const QString dir = scratchDir(u"save-given"_qs);
    ScriptedDialogProvider dialogs;
    EXPECT_EQ(saveAudioFile(dialogs, dir + u"/x.txt"_qs, kBytes, false).error(),
              u"The file must use the .wav extension."_qs);
    EXPECT_EQ(saveAudioFile(dialogs, dir + u"/x"_qs, kBytes, false).value(), dir + u"/x.wav"_qs);
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST(SaveCsvFile, AcceptsTxtWritesUtf8AndOffersCsv) {
    const QString dir = scratchDir(u"save-csv"_qs);
    // The leading U+FEFF is part of the content and must reach the disk as its three UTF-8 bytes,
    // EF BB BF.
    const QString content = u"\uFEFFnom;espèce\r\nrec1;Pipistrellus\r\n"_qs;
    // The three answers are used up in order, one for each save below. "table" receives .csv, and
    // .txt is accepted in any letter case although the filter offers only csv.
    ScriptedDialogProvider dialogs;
    dialogs.addAnswer(dir + u"/notes.TXT"_qs);
    dialogs.addAnswer(dir + u"/table"_qs);
    dialogs.addAnswer(dir + u"/table.tsv"_qs);
    EXPECT_EQ(saveCsvFile(dialogs, std::nullopt, content, false).value(), dir + u"/notes.TXT"_qs);
    EXPECT_EQ(readBytes(dir + u"/notes.TXT"_qs), content.toUtf8());
    EXPECT_EQ(saveCsvFile(dialogs, dir + u"/old.csv"_qs, content, true).value(), dir + u"/table.csv"_qs);
    EXPECT_EQ(saveCsvFile(dialogs, std::nullopt, content, true).error(),
              u"The file must use the .csv or .txt extension."_qs);
    ASSERT_EQ(dialogs.requests().size(), 3);
    EXPECT_EQ(dialogs.requests()[0].filter, (FileFilter{u"Table CSV"_qs, {u"csv"_qs}}));
    EXPECT_EQ(dialogs.requests()[0].proposedName, u"Kolibra_table.csv"_qs);
    EXPECT_EQ(dialogs.requests()[1].proposedName, dir + u"/old.csv"_qs) << "the dialog opens in its folder";
}

TEST(SaveCanvasFile, FormatsFiltersAndExtensions) {
    const QString dir = scratchDir(u"save-canvas"_qs);
    ScriptedDialogProvider dialogs;
    // Formats are matched exactly, so "PNG" is refused here, while a file name ending in .PNG is
    // accepted for "png" further down.
    for (const QString& format : {u"jpeg"_qs, u"PNG"_qs, u"gif"_qs, QString()}) {
        EXPECT_EQ(saveCanvasFile(dialogs, format, kBytes).error(), u"Unsupported export format."_qs);
    }
    EXPECT_TRUE(dialogs.requests().isEmpty()); // refused before any dialog

    dialogs.addAnswer(dir + u"/graph"_qs);
    EXPECT_EQ(saveCanvasFile(dialogs, u"svg"_qs, kBytes).value(), dir + u"/graph.svg"_qs);
    EXPECT_EQ(dialogs.requests()[0].proposedName, u"Kolibra_canva.svg"_qs);
    EXPECT_EQ(dialogs.requests()[0].filter, (FileFilter{u"Image du graphique"_qs, {u"svg"_qs}}));

    // The extension must be the format's own: .jpeg does not pass for "jpg".
    dialogs.addAnswer(dir + u"/graph.jpeg"_qs);
    EXPECT_EQ(saveCanvasFile(dialogs, u"jpg"_qs, kBytes).error(),
              u"The file must use the .jpg extension."_qs);
    dialogs.addAnswer(dir + u"/graph.PNG"_qs);
    EXPECT_EQ(saveCanvasFile(dialogs, u"png"_qs, kBytes).value(), dir + u"/graph.PNG"_qs);
    // No answer is queued any more, which the scripted provider treats as a cancelled dialog.
    EXPECT_EQ(saveCanvasFile(dialogs, u"png"_qs, kBytes).error(), u"dialog-cancelled"_qs);

    // The picture of a recording is proposed beside it.
    EXPECT_EQ(saveCanvasFile(dialogs, u"png"_qs, kBytes, u"/night/rec01.wav"_qs).error(),
              u"dialog-cancelled"_qs);
    EXPECT_EQ(dialogs.requests().back().proposedName, u"/night/Kolibra_canva.png"_qs);
}

TEST(FolderMemoryDialogs, SaveDialogsStartInTheLastFolderChosenNeverTheWorkingFolder) {
    ScriptedDialogProvider system;
    FolderMemoryDialogs dialogs(system, u"/home/user"_qs);
    const FileFilter wav{u"Wave audio"_qs, {u"wav"_qs}};
    // Looks at the wrapped provider, so it sees the name after FolderMemoryDialogs has added the
    // folder.
    const auto proposed = [&] { return system.requests().back().proposedName; };
    struct Step {
        const char* what;
        std::function<void()> run;
        QString proposedAfter; // what a save dialog given a bare name proposes next
    };
    // The steps share one dialogs object and must run in this order, since each starts from the
    // folder the one before left. An opened or saved file counts with its parent folder,
    // /data/night1/rec.wav giving /data/night1, while a chosen folder counts as itself.
    const Step steps[] = {
        {"nothing chosen yet: home", [] {}, u"/home/user/Kolibra_table.csv"_qs},
        {"a file opened",
         [&] {
             system.addAnswer(u"/data/night1/rec.wav"_qs);
             dialogs.openFile(wav);
         },
         u"/data/night1/Kolibra_table.csv"_qs},
        {"a cancelled dialog changes nothing", [&] { dialogs.openFile(wav); },
         u"/data/night1/Kolibra_table.csv"_qs},
        {"a folder chosen",
         [&] {
             system.addAnswer(u"/data/night2"_qs);
             dialogs.chooseDirectory();
         },
         u"/data/night2/Kolibra_table.csv"_qs},
        {"a file saved elsewhere",
         [&] {
             system.addAnswer(u"/out/a.wav"_qs);
             dialogs.saveFile(wav, u"a.wav"_qs);
         },
         u"/out/Kolibra_table.csv"_qs},
    };
    for (const Step& step : steps) {
        step.run();
        // This probe has no queued answer, so it is cancelled and leaves the remembered folder as
        // it was for the next step.
        dialogs.saveFile(wav, u"Kolibra_table.csv"_qs);
        EXPECT_EQ(proposed(), step.proposedAfter) << step.what;
    }
    // A name that comes with its folder (the open file's) keeps it.
    dialogs.saveFile(wav, u"/rec/bat.wav"_qs);
    EXPECT_EQ(proposed(), u"/rec/bat.wav"_qs);
}

/** Lowers the largest file this process may write, so that a write fails half-way. */
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops, because its default action ends the process; once
    // ignored, the write returns an error instead. The limit holds for the whole process, so an
    // object of this class should live only around the write under test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A process without privileges could not raise the hard
        // limit again afterwards.
        const rlimit limit{bytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the handler, so the signal stays ignored for as long as the low
    // limit applies.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int);
};

TEST(WriteFileAtomically, FailedWriteLeavesThePreviousFileIntact) {
    const QString dir = scratchDir(u"save-fail"_qs);
    const QString target = dir + u"/rec.wav"_qs;
    const QByteArray previous(10000, 'p');
    ASSERT_TRUE(writeFileAtomically(target, previous).ok());

    // 1 MiB is well above the 64 KiB limit set below, while the 10000 bytes already in place are
    // under it.
    const QByteArray larger(1 << 20, 'n');
    // Declared outside the block so that the result outlives the limit; it starts as a failure and
    // is then overwritten.
    Result<QString> saved = Failure{};
    {
        // The block ends the limit before the checks, so they and the test's own output run under
        // normal conditions.
        const FileSizeLimit limit(64 * 1024);
        ScriptedDialogProvider dialogs;
        saved = saveAudioFile(dialogs, target, larger, false);
    }
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), u"File too large"_qs); // the system's text
    EXPECT_EQ(readBytes(target), previous);
    // Hidden files are listed too, so a temporary file left under a dotted name would be noticed.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{u"rec.wav"_qs}); // no leftovers

    // The same save without the limit replaces the whole file.
    ScriptedDialogProvider dialogs;
    ASSERT_TRUE(saveAudioFile(dialogs, target, larger, false).ok());
    EXPECT_EQ(readBytes(target), larger);
}

TEST(WriteFileAtomically, MissingFolderGivesTheSystemText) {
    // The folder "no" is not created here, and the write is expected to fail rather than create
    // it. Only the presence of a message is checked, not its wording.
    const auto written = writeFileAtomically(scratchDir(u"save-nofolder"_qs) + u"/no/x.wav"_qs, kBytes);
    ASSERT_FALSE(written.ok());
    EXPECT_FALSE(written.error().isEmpty());
}

} // namespace
} // namespace kolibra
