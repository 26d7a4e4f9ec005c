/*
 * Runs the command-line program as a child process over generated survey folders and judges it by
 * exit status, console text and the files it leaves. Most tests build the same tree with
 * `makeSurvey` and compare results with the order given by `surveyPaths`. One broken recording in
 * that tree makes runs over the whole folder end with status 1 although the other recordings are
 * done. Further tests split the work into slices, kill and resume a run, and pass wrong arguments.
 */
#include "audio/WavCodec.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/SyntheticCalls.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

/** `count` sweeps from 80 to 35 kHz, 4 ms long, 100 ms apart, in 0.3 s at 384 kHz. */
std::vector<float> sweeps(int count) {
    SyntheticRecording recording;
    recording.duration = 0.3;
    for (int i = 0; i < count; ++i) {
        SyntheticCall call;
        call.shape = CallShape::HyperbolicFm;
        // Starts fall at 0.05, 0.15 and 0.25 s, so at most three sweeps fit into the 0.3 s; a
        // fourth would start at 0.35 s.
        call.start = 0.05 + 0.1 * i;
        call.duration = 0.004;
        call.startFrequency = 80'000;
        call.endFrequency = 35'000;
        call.snrDb = 25;
        recording.calls.push_back(call);
    }
    return synthesize(recording);
}

// Creates missing folders and replaces an existing file, which the tests that alter a recording or
// a journal rely on. It returns void because a fatal assertion needs that; a failure leaves only
// this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
}

// A count of 0 gives a recording of the same length without sweeps, which is still readable.
void writeRecording(const QString& path, int calls) {
    const auto bytes = encodeWavPcm16({SampleArray(sweeps(calls))}, 384'000);
    ASSERT_TRUE(bytes.ok());
    writeFile(path, *bytes);
}

/**
 * A survey folder: recordings in nested folders, one in capitals, one without calls, one that cannot
 * be read, and files that are no recordings (a text file, a hidden companion). Answers its root.
 */
QString makeSurvey(const QString& dir) {
    const QString root = dir + QStringLiteral("/survey");
    writeRecording(root + QStringLiteral("/site1/n1.wav"), 2);
    writeRecording(root + QStringLiteral("/site1/N2.WAV"), 1);
    writeRecording(root + QStringLiteral("/site2/deep/n3.wav"), 0);
    writeRecording(root + QStringLiteral("/a-b.wav"), 2);
    // Holds a sweep, so wrongly taking it up would change the totals of recordings and calls, not
    // just the list of paths.
    writeRecording(root + QStringLiteral("/site2/.n4.wav"), 1);
    // The name makes it a recording to process and the content makes it fail, so it counts among
    // the five recordings but adds no row to a table.
    writeFile(root + QStringLiteral("/site2/broken.wav"), "RIFF....not a wave file");
    writeFile(root + QStringLiteral("/site2/notes.txt"), "notes");
    return root;
}

/** The recordings of makeSurvey in path order ("-" before "/", capitals before small letters). */
QStringList surveyPaths(const QString& root) {
    return {root + QStringLiteral("/a-b.wav"), root + QStringLiteral("/site1/N2.WAV"),
            root + QStringLiteral("/site1/n1.wav"), root + QStringLiteral("/site2/broken.wav"),
            root + QStringLiteral("/site2/deep/n3.wav")};
}

/** The lines of a CSV text whose cells hold no line ends, split into cells, the header first. */
QList<QStringList> lines(const QByteArray& csv) {
    QList<QStringList> rows;
    // The text ends with a line end, so skipping empty parts avoids a false last row. It would
    // also hide blank lines, so this is no check of the line ends themselves.
    for (const QString& line : QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // A plain split that knows no quoting; it holds as long as no cell contains a semicolon.
        rows.append(line.split(u';'));
    }
    return rows;
}

QStringList firstCells(const QList<QStringList>& rows) {
    QStringList cells;
    // Starts at 1 to leave out the header. Recordings with several calls appear once for each row.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        cells.append(rows[i].value(0));
    }
    return cells;
}

// Runs the same folder with one job and with three, each into its own output, and compares the
// tables byte for byte. With three jobs recordings may finish in another order, which must not
// show in the table.
TEST(BatchCommands, CallsOfAFolderMakeOneTableInPathOrderWhateverTheJobs) {
    const QString dir = scratchDir(QStringLiteral("folder"));
    const QString root = makeSurvey(dir);
    const QStringList paths = surveyPaths(root);
    QByteArray tables[2];
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        const QString output = dir + QStringLiteral("/calls-%1.csv").arg(jobs);
        const ProcessOutcome r = runCli({QStringLiteral("calls"), root, QStringLiteral("-o"), output,
                                         QStringLiteral("--jobs"), QString::number(jobs)});
        // The unreadable recording fails, is reported, and the others are done.
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        // The four readable recordings hold 2 + 1 + 2 + 0 = 5 calls; the broken one is left out of
        // both numbers.
        EXPECT_EQ(r.out, QFile::encodeName(output) + ": 4 recordings, 5 calls\n");
        EXPECT_TRUE(r.err.contains(QFile::encodeName("kolibra-cli calls: " + paths[3] + ": ")))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("kolibra-cli calls: 5/5 recordings, 1 failed")) << r.err.toStdString();
        // The name is that of the output with `.errors` put before its extension, so each run here
        // has its own.
        const QString errors = dir + QStringLiteral("/calls-%1.errors.csv").arg(jobs);
        EXPECT_TRUE(r.err.endsWith(
            QFile::encodeName("kolibra-cli calls: 1 of 5 recordings failed; see " + errors + "\n")))
            << r.err.toStdString();
        const QList<QStringList> errorRows = lines(readAll(errors));
        ASSERT_EQ(errorRows.size(), 2);
        EXPECT_EQ(errorRows[0], (QStringList{QStringLiteral("Path"), QStringLiteral("Error")}));
        EXPECT_EQ(errorRows[1].value(0), paths[3]);
        EXPECT_FALSE(errorRows[1].value(1).isEmpty());
        // The journal is gone at the end even though a recording failed.
        EXPECT_FALSE(QFile::exists(output + QStringLiteral(".partial")));
        tables[jobs == 1 ? 0 : 1] = readAll(output);
    }
    EXPECT_EQ(tables[0], tables[1]);

    const QList<QStringList> rows = lines(tables[0]);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].mid(0, 4), (QStringList{QStringLiteral("Path"), QStringLiteral("Size (bytes)"),
                                              QStringLiteral("Modified"), QStringLiteral("Call")}));
    // Two, one, two calls; the silent recording keeps one row without a call.
    EXPECT_EQ(firstCells(rows), (QStringList{paths[0], paths[0], paths[1], paths[2], paths[2], paths[4]}));
    // The row ends after path, size and time, with no empty cells for the missing measurements.
    EXPECT_EQ(rows[6].size(), 3);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QFileInfo info(rows[i][0]);
        EXPECT_EQ(rows[i][1].toLongLong(), info.size());
        // The cell carries milliseconds, the resolution of QDateTime, so the times can be compared
        // for equality.
        EXPECT_EQ(QDateTime::fromString(rows[i][2], Qt::ISODateWithMs), info.lastModified());
    }
    // The measurements are those of the command run on the file alone.
    const ProcessOutcome alone = runCli({QStringLiteral("calls"), paths[2]});
    ASSERT_EQ(alone.status, 0);
    const QList<QStringList> aloneRows = lines(alone.out);
    ASSERT_EQ(aloneRows.size(), 3);
    // A folder table starts with path, size and time where the single-file table has one column
    // for the file, hence 3 against 1. Rows 4 and 5 belong to n1.wav, after the header, two rows
    // for a-b.wav and one for N2.WAV.
    EXPECT_EQ(rows[4].mid(3), aloneRows[1].mid(1));
    EXPECT_EQ(rows[5].mid(3), aloneRows[2].mid(1));
    EXPECT_EQ(rows[0].mid(3), aloneRows[0].mid(1));
}

// Produces the whole table in one go, then twice more from pieces, and asks for identical bytes. A
// merged table must therefore have one header and path order, however the work was divided.
TEST(BatchCommands, ShardsAndRunsPerFileMergeIntoTheSingleRun) {
    const QString dir = scratchDir(QStringLiteral("shards"));
    const QString root = makeSurvey(dir);
    for (const QStringList& command : {QStringList{QStringLiteral("calls")},
                                       QStringList{QStringLiteral("info"), QStringLiteral("--csv")}}) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        const QString whole = dir + QStringLiteral("/whole.csv");
        // The status is not checked, because the broken recording makes this run fail while its
        // table is still written.
        runCli(command + QStringList{root, QStringLiteral("-o"), whole});
        QStringList parts;
        // Slices are counted from 0, so 0/3, 1/3 and 2/3 together cover the folder; 3/3 is refused
        // in a later test.
        for (int k = 0; k < 3; ++k) {
            parts.append(dir + QStringLiteral("/shard%1.csv").arg(k));
            const ProcessOutcome r =
                runCli(command + QStringList{root, QStringLiteral("--shard"), QStringLiteral("%1/3").arg(k),
                                             QStringLiteral("-o"), parts.back()});
            // The unreadable recording, fourth in path order, is in the first slice, which fails; its
            // errors file names the slice.
            EXPECT_EQ(r.status, k == 0 ? 1 : 0) << k << r.err.toStdString();
        }
        EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/shard0.errors-0-of-3.csv")));
        const QString merged = dir + QStringLiteral("/merged.csv");
        const ProcessOutcome m =
            runCli(QStringList{QStringLiteral("merge")} + parts + QStringList{QStringLiteral("-o"), merged});
        ASSERT_EQ(m.status, 0) << m.err.toStdString();
        EXPECT_EQ(readAll(merged), readAll(whole));

        // One run per recording, as GNU parallel starts them, merged the same.
        QStringList perFile;
        for (const QString& path : surveyPaths(root)) {
            perFile.append(dir + QStringLiteral("/one%1.csv").arg(perFile.size()));
            // A file named alone normally gives the single-file form; `--batch` asks for the
            // survey form, which a merge can turn into the whole table. The run for broken.wav
            // fails, yet what it leaves is passed on too and must not stop the merge.
            runCli(command + QStringList{QStringLiteral("--batch"), QStringLiteral("--jobs"),
                                         QStringLiteral("1"), path, QStringLiteral("-o"), perFile.back()});
        }
        const ProcessOutcome p = runCli(QStringList{QStringLiteral("merge")} + perFile +
                                        QStringList{QStringLiteral("-o"), merged});
        ASSERT_EQ(p.status, 0) << p.err.toStdString();
        EXPECT_EQ(readAll(merged), readAll(whole));
    }
}

// Kills a run partway, marks and damages its journal, and resumes. The mark shows which rows were
// reused, and comparison with an undisturbed run shows that the rest is complete and in order.
TEST(BatchCommands, AKilledRunResumesWithoutRedoingWhatItFinished) {
    const QString dir = scratchDir(QStringLiteral("resume"));
    const QString root = dir + QStringLiteral("/survey");
    for (int i = 0; i < 16; ++i) {
        // Two-digit numbers make path order equal to number order. The recordings hold 0, 1, 2, 0,
        // 1, 2 and so on calls, so those without calls are resumed as well.
        writeRecording(root + QStringLiteral("/r%1.wav").arg(i, 2, 10, QLatin1Char('0')), i % 3);
    }
    const QString reference = dir + QStringLiteral("/reference.csv");
    ASSERT_EQ(runCli({QStringLiteral("calls"), root, QStringLiteral("-o"), reference}).status, 0);

    // Killed once its journal holds a finished recording: nothing is in the output's place yet.
    const QString output = dir + QStringLiteral("/calls.csv");
    const QString journal = output + QStringLiteral(".partial");
    QProcess run;
    // Started directly because `runCli` answers with a finished run's outcome, while this one has
    // to be stopped midway.
    run.start(QStringLiteral(KOLIBRA_CLI), {QStringLiteral("calls"), root, QStringLiteral("-o"), output,
                                            QStringLiteral("--jobs"), QStringLiteral("1")});
    ASSERT_TRUE(run.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // A missing file has size 0 too, so this waits both for the journal to appear and for its
    // first content. It gives up when the process ends or after 60 s, and the assertions below
    // then report it. A new QFileInfo on each pass avoids a remembered size.
    while (QFileInfo(journal).size() == 0 && run.state() == QProcess::Running && waited.elapsed() < 60'000) {
        QThread::msleep(5);
    }
    run.kill();
    run.waitForFinished();
    ASSERT_FALSE(QFile::exists(output)) << "the run ended before it could be killed";
    QByteArray finished = readAll(journal);
    ASSERT_FALSE(finished.isEmpty());
    // An empty line closes the rows of a finished recording. The journal has to end on one here,
    // so that the half row added below starts on a line of its own.
    ASSERT_TRUE(finished.endsWith("\r\n\r\n"));
    // A mark in the first finished recording's rows shows it is kept rather than done again; a
    // recording cut short by the kill is dropped and done again.
    const qsizetype firstEnd = finished.indexOf("\r\n");
    finished.insert(firstEnd, ";kept");
    // The added row has no line end and no closing empty line, as if the run had died while
    // writing it. Its values are made up, so keeping it would spoil the comparison with the
    // reference.
    writeFile(journal, finished + QFile::encodeName(root) + "/r15.wav;99;2024");

    const ProcessOutcome resumed =
        runCli({QStringLiteral("calls"), root, QStringLiteral("-o"), output, QStringLiteral("--resume")});
    ASSERT_EQ(resumed.status, 0) << resumed.err.toStdString();
    EXPECT_FALSE(QFile::exists(journal));
    QByteArray expected = readAll(reference);
    // `finished` already carries the mark, but only after `firstEnd`, so its left part is still
    // the original row. That row is looked up in the reference, and the mark goes to the end of
    // the same line.
    expected.insert(expected.indexOf("\r\n", expected.indexOf(finished.left(firstEnd))), ";kept");
    EXPECT_EQ(readAll(output), expected);

    // Resumed again with everything done, nothing is redone; a changed recording is.
    writeRecording(root + QStringLiteral("/r03.wav"), 2);
    const ProcessOutcome again =
        runCli({QStringLiteral("calls"), root, QStringLiteral("-o"), output, QStringLiteral("--resume")});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // Kept recordings count as progress from the beginning, so the count stands at 15 of 16 with
    // one still to do.
    EXPECT_TRUE(again.err.contains("kolibra-cli calls: 15/16 recordings\n")) << again.err.toStdString();
    // The calls in brackets are those of the one recording done now, not of the whole table.
    EXPECT_EQ(again.out, QFile::encodeName(output) + ": 16 recordings, 1 done now (2 calls), 15 kept\n");
    const QList<QStringList> rows = lines(readAll(output));
    EXPECT_EQ(firstCells(rows).count(root + QStringLiteral("/r03.wav")), 2);
    // The journal was gone before this run, so the mark can only have come from the finished
    // table: resuming reads that as well.
    EXPECT_TRUE(readAll(output).contains(";kept"));
}

TEST(BatchCommands, InfoListsEveryRecordingWithItsRecordersFields) {
    const QString dir = scratchDir(QStringLiteral("info"));
    const QString root = makeSurvey(dir);
    // One recorder wrote GUANO before the samples.
    const QString tagged = root + QStringLiteral("/a-b.wav");
    QByteArray bytes = readAll(tagged);
    // The chunk goes right before the samples, so a reader meets the metadata first.
    bytes.insert(bytes.indexOf("data"),
                 chunk("guan", "GUANO|Version: 1.0\nMake: Acme Labs\nTE: 10\n"
                               "Timestamp: 2026-07-14T22:31:05\nSpecies Auto ID: Pippip\n"));
    // Bytes 4 to 7 hold the RIFF size in little-endian order, which is the file length less the 8
    // bytes of the first two fields. It has to be set after the insertion, or it would be too
    // small by the length of the new chunk.
    bytes.replace(4, 4, le32(std::uint32_t(bytes.size() - 8)));
    writeFile(tagged, bytes);

    const ProcessOutcome r = runCli({QStringLiteral("info"), root, QStringLiteral("--csv")});
    EXPECT_EQ(r.status, 1);
    const QList<QStringList> rows = lines(r.out);
    // The header and the four readable recordings; the broken one only shows in the status.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Path"), QStringLiteral("Size (bytes)"),
                                    QStringLiteral("Modified"), QStringLiteral("Sample rate (Hz)"),
                                    QStringLiteral("Channels"), QStringLiteral("Bits"),
                                    QStringLiteral("Duration (s)"), QStringLiteral("GUANO Timestamp"),
                                    QStringLiteral("GUANO Loc Position"), QStringLiteral("GUANO Make"),
                                    QStringLiteral("GUANO Model"), QStringLiteral("GUANO Serial"),
                                    QStringLiteral("GUANO TE"), QStringLiteral("GUANO Species Auto ID"),
                                    QStringLiteral("GUANO Species Manual ID")}));
    const QString path = root + QStringLiteral("/site1/n1.wav");
    // Seven cells on the file itself, then eight empty ones for the GUANO columns, since this
    // recording has no such chunk. With them the row is as long as the header.
    EXPECT_EQ(rows[3], (QStringList{path, QString::number(QFileInfo(path).size()), rows[3][2],
                                    QStringLiteral("384000"), QStringLiteral("1"), QStringLiteral("16"),
                                    QStringLiteral("0.300000")} +
                        QStringList(8)));
    // From column 7 on come the GUANO fields. Those the recorder did not write stay as empty cells
    // in their place, so later values do not slip into a wrong column.
    EXPECT_EQ(rows[1].mid(7),
              (QStringList{QStringLiteral("2026-07-14T22:31:05"), QString(), QStringLiteral("Acme Labs"),
                           QString(), QString(), QStringLiteral("10"), QStringLiteral("Pippip"), QString()}));
}

// Draws every recording of the survey once, then swaps two pictures for tiny ones and resumes. The
// picture sizes afterwards tell which of the two was drawn again.
TEST(BatchCommands, SpectrogramsMirrorTheTreeAndResume) {
    const QString dir = scratchDir(QStringLiteral("pictures"));
    const QString root = makeSurvey(dir);
    const QString out = dir + QStringLiteral("/pictures");
    const QStringList command{QStringLiteral("spectrogram"), root,
                              QStringLiteral("-o"),          out,
                              QStringLiteral("--width"),     QStringLiteral("64"),
                              QStringLiteral("--height"),    QStringLiteral("32")};
    const ProcessOutcome r = runCli(command);
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    // The recording without calls gets a picture too, so both numbers are 4.
    EXPECT_EQ(r.out, QFile::encodeName(out) + ": 4 recordings, 4 pictures\n");
    const auto picture = [&](const QString& path) {
        // The recording's whole folder path is repeated below the output folder: /x/site1/n1.wav
        // becomes /x/site1/n1.png under it. Only the last extension is dropped.
        return out + QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() +
               QStringLiteral(".png");
    };
    for (const QString& path : surveyPaths(root)) {
        const QImage image(picture(path));
        if (path.endsWith(QLatin1String("broken.wav"))) {
            // An image that cannot be loaded is null, which is also the result when there is no
            // file.
            EXPECT_TRUE(image.isNull());
        } else {
            EXPECT_EQ(image.size(), QSize(64, 32)) << path.toStdString();
        }
    }
    // Resumed: a picture that says it shows the recording as it is stays; one that does not is drawn again.
    const QString kept = picture(surveyPaths(root)[0]);
    const QString redrawn = picture(surveyPaths(root)[1]);
    // At 2 by 2 pixels it cannot be mistaken for a picture the command drew at 64 by 32.
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::black);
    // These text fields tie a picture to its recording. Copied from the real picture, they make
    // the tiny one pass as current.
    for (const QString& field : {QStringLiteral("Recording"), QStringLiteral("RecordingSize"),
                                 QStringLiteral("RecordingModified")}) {
        small.setText(field, QImageReader(kept).text(field));
    }
    ASSERT_TRUE(small.save(kept));
    // The second file is given fields that describe the other recording, and a size of 1 besides,
    // so it cannot match its own.
    small.setText(QStringLiteral("RecordingSize"), QStringLiteral("1"));
    ASSERT_TRUE(small.save(redrawn));
    const ProcessOutcome resumed = runCli(command + QStringList{QStringLiteral("--resume")});
    // The broken recording has no picture to keep, so it is tried again and fails again.
    EXPECT_EQ(resumed.status, 1);
    EXPECT_EQ(resumed.out, QFile::encodeName(out) + ": 4 recordings, 1 done now (1 pictures), 3 kept\n");
    EXPECT_EQ(QImage(kept).size(), QSize(2, 2));
    EXPECT_EQ(QImage(redrawn).size(), QSize(64, 32));
}

TEST(BatchCommands, WrongBatchArgumentsAreRefusedAndNothingIsWritten) {
    const QString dir = scratchDir(QStringLiteral("refusals"));
    const QString root = makeSurvey(dir);
    const QString output = dir + QStringLiteral("/out.csv");
    // Status 2 stands for a command line that is wrong in itself, 1 for arguments that turn out
    // not to fit the files on disk.
    const struct {
        QStringList arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"calls", root, "--shard", "3/3", "-o", output}, 2, "invalid value '3/3' for --shard"},
        {{"calls", root, "--jobs", "0", "-o", output}, 2, "invalid value '0' for --jobs"},
        {{"calls", root, "--json"}, 2, "not --json"},
        {{"calls", root, "--resume"}, 2, "--resume needs the output file"},
        {{"calls", root, dir + "/missing", "-o", output}, 1, "missing: no such file or folder"},
        {{"info", root, "-o", output}, 2, "go with --csv"},
        {{"spectrogram", root, "-o", output}, 1, "is not a folder"},
        {{"merge", "-o", output}, 2, "at least one table"},
        {{"merge", root + "/site2/notes.txt", "-o", output}, 1, "notes.txt: not a survey table"},
    };
    for (const auto& c : cases) {
        const std::string call = c.arguments.join(u' ').toStdString();
        // Pictures need a folder, so a plain file is put in its place to provoke the refusal. That
        // is also why the check for a missing output below leaves this case out.
        if (c.arguments[0] == u"spectrogram") {
            writeFile(output, "not a folder");
        }
        const ProcessOutcome r = runCli(c.arguments);
        EXPECT_EQ(r.status, c.status) << call;
        EXPECT_TRUE(r.err.contains(c.message)) << call << "\n" << r.err.toStdString();
        if (c.arguments[0] != u"spectrogram") {
            EXPECT_FALSE(QFile::exists(output)) << call;
        }
        // Clears the way for the next case, as the merge cases after the spectrogram one expect no
        // file at this path.
        QFile::remove(output);
    }
    // Help that was asked for is a success and goes to standard output, unlike the refusals above.
    const ProcessOutcome help = runCli({QStringLiteral("merge"), QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("usage: kolibra-cli merge "));
}

} // namespace
