// Saves through the real host: the atomic writer, the kept content of replaced files and the
// sample-range command, on files in a scratch folder.
#include "HostDocumentFixture.h"
#include "SelectionOnlyTarget.h"
#include "audio/AudioEditor.h"
#include "audio/SequenceSaver.h"
#include "audio/WavCodec.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace kolibra {
namespace {

using test::settle;

/** The samples of the test recording: every value of the 16-bit range comes up. */
std::int16_t patternAt(qint64 index) {
    return std::int16_t(std::uint16_t((index * 7919) & 0xFFFF));
}

std::vector<std::int16_t> pattern(qint64 from, qint64 to) {
    std::vector<std::int16_t> out;
    for (qint64 i = from; i < to; ++i) {
        out.push_back(patternAt(i));
    }
    return out;
}

/**
 * The file a save writes for these 16-bit samples: read as floats (s / 32 768) and written back by the
 * 16-bit writer, whose scaling of positive samples by 32 767 makes them one step smaller.
 */
QByteArray asSaved(const std::vector<std::int16_t>& samples) {
    std::vector<float> floats;
    for (std::int16_t s : samples) {
        floats.push_back(float(s) / 32768.0f);
    }
    return encodeWavPcm16(SampleChannels{SampleArray(std::move(floats))}, 200000).value();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/** Files larger than `bytes` cannot be written while it lives, as under `prlimit --fsize`. */
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Writes past the limit then fail with EFBIG instead of ending the process.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
};

class SavingOnDisk : public test::HostDocumentFixture {
protected:
    SavingOnDisk() {
        QObject::connect(&saver, &SequenceSaver::errorShown,
                         [this](const QString& key) { errors.push_back(key); });
    }

    /** Opens `path` as a file-backed sequence of `samples` mono frames at `rate`. */
    void open(const QString& path, double rate, qint64 samples, int channels = 1) {
        document.clearDocument();
        document.setActiveFile(std::make_shared<const FileEntry>(FileEntry::file(path)));
        document.setSampleRate(rate);
        document.setTimeline(timelineFromFile(path, rate, channels, double(samples)));
    }

    /** An edit as the editor commits it: the document before it goes on the undo history. */
    void edit(const TimelinePtr& next) {
        const AudioDocumentState& s = document.state();
        AudioSnapshot snapshot;
        snapshot.timeline = s.timeline;
        snapshot.isDirty = s.isDirty;
        std::vector<AudioSnapshot> history = s.undoHistory;
        history.push_back(snapshot);
        document.setUndoHistory(history);
        document.setTimeline(next);
        document.setIsDirty(true);
    }

    void undo() {
        std::vector<AudioSnapshot> history = document.state().undoHistory;
        ASSERT_FALSE(history.empty());
        const AudioSnapshot last = history.back();
        history.pop_back();
        document.setUndoHistory(history);
        document.setTimeline(last.timeline);
        document.setIsDirty(last.isDirty);
    }

    std::optional<bool> save(bool saveAs = false) { return finished(saver.save(saveAs)); }

    SequenceSaver saver{document, files};
    std::vector<QString> errors;
};

constexpr qint64 recordingLength = 5'000'000; // more than two chunks
constexpr qint64 firstSeconds = 2'000'000;    // "the first 10 s" at 200 kHz

TEST_F(SavingOnDisk, DeleteTheStartSaveOverUndoAndSaveAgainGivesTheOriginalBack) {
    const QString path = test::scratchDir("round-trip") + "/night.wav";
    const QByteArray original = test::pcm16Wav(1, 200000, pattern(0, recordingLength));
    writeAll(path, original);
    open(path, 200000, recordingLength);

    edit(replaceTimelineRange(*document.state().timeline, {0, firstSeconds}, {}));
    ASSERT_EQ(save(), true);
    EXPECT_EQ(readAll(path), asSaved(pattern(firstSeconds, recordingLength)));
    EXPECT_FALSE(document.state().isDirty);
    // Reads after the save still see the edited sequence, not the new file at old positions.
    EXPECT_EQ(readNow(0, 1)[0][0], float(patternAt(firstSeconds)) / 32768.0f);

    undo();
    EXPECT_TRUE(document.state().isDirty); // the undo step is not what the file holds
    // The undo step reads the replaced content: its first samples are the deleted ones.
    EXPECT_EQ(readNow(0, 1)[0][0], float(patternAt(0)) / 32768.0f);
    ASSERT_EQ(save(), true);
    // The original samples, not those of the first save read again.
    EXPECT_EQ(readAll(path), asSaved(pattern(0, recordingLength)));
    EXPECT_FALSE(document.state().isDirty);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SavingOnDisk, TheEditorsDeleteAndUndoStayTrueToTheSamplesAcrossSavesOverTheFile) {
    const QString path = test::scratchDir("editor-round-trip") + "/night.wav";
    writeAll(path, test::pcm16Wav(1, 200000, pattern(0, recordingLength)));
    open(path, 200000, recordingLength);
    SelectionOnlyTarget view;
    AudioEditor editor(document, view);
    const auto editsDone = [&] {
        return document.state().timeline->length == recordingLength - firstSeconds;
    };

    view.marks.selection = EditSelection{0.0, double(firstSeconds) / 200000.0, std::nullopt};
    editor.deleteSelection();
    ASSERT_TRUE(settle(editsDone));
    ASSERT_EQ(save(), true);
    EXPECT_EQ(readAll(path), asSaved(pattern(firstSeconds, recordingLength)));

    editor.undoLastEdit();
    ASSERT_TRUE(settle([&] { return document.state().timeline->length == recordingLength; }));
    EXPECT_TRUE(document.state().isDirty);
    ASSERT_EQ(save(), true);
    EXPECT_EQ(readAll(path), asSaved(pattern(0, recordingLength)));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SavingOnDisk, CutAndPasteSavedOverTheFileAndUndoneGivesTheOriginalBack) {
    const QString path = test::scratchDir("cut-paste") + "/night.wav";
    const QByteArray original = test::pcm16Wav(1, 200000, pattern(0, recordingLength));
    writeAll(path, original);
    open(path, 200000, recordingLength);

    // Cut [1 000 000, 1 500 000), then paste it at 3 000 000 of what remains.
    const SampleChannels clip = readNow(1'000'000, 500'000);
    edit(replaceTimelineRange(*document.state().timeline, {1'000'000, 1'500'000}, {}));
    edit(replaceTimelineRange(*document.state().timeline, {3'000'000, 3'000'000},
                              {makeBufferSegment(clip, 1)}));
    ASSERT_EQ(save(), true);
    std::vector<std::int16_t> expected = pattern(0, 1'000'000);
    for (const auto& [from, to] : std::vector<std::pair<qint64, qint64>>{
             {1'500'000, 3'500'000}, {1'000'000, 1'500'000}, {3'500'000, recordingLength}}) {
        const std::vector<std::int16_t> part = pattern(from, to);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(readAll(path), asSaved(expected));

    undo();
    undo();
    ASSERT_EQ(save(), true);
    EXPECT_EQ(readAll(path), asSaved(pattern(0, recordingLength)));
}

TEST_F(SavingOnDisk, TheRecordersChunksKeepTheirOrderThroughAnEditAndASaveOverTheFile) {
    const QString path = test::scratchDir("metadata") + "/night.wav";
    const QByteArray list = test::chunk("LIST", "INFOINAMnight 4");
    const QByteArray guano = test::chunk("guan", "GUANO|Version: 1.0\r\nLength: 25\r\nTE: 1\r\n");
    const QByteArray after = test::chunk("iXML", "<BWFXML/>");
    const std::vector<std::int16_t> samples = pattern(0, recordingLength);
    QByteArray data;
    for (std::int16_t v : samples) {
        data += test::le16(std::uint16_t(v));
    }
    writeAll(path, test::riff(test::chunk("fmt ", test::fmtPayload(1, 1, 200000, 2, 16)) + list + guano +
                              test::chunk("data", data) + after));
    open(path, 200000, recordingLength);
    const auto metadata = host.readWavMetadata(path);
    const auto chunks = files.readWavChunks(path);
    ASSERT_TRUE(settle([&] { return metadata.isFinished() && chunks.isFinished(); }));
    ASSERT_TRUE(chunks.result().ok()) << chunks.result().error().toStdString();
    document.setRecording(recordingMetadataFrom(chunks.result().value(), metadata.result().value()));

    // The first 10 s go: 15 s are left.
    edit(replaceTimelineRange(*document.state().timeline, {0, firstSeconds}, {}));
    ASSERT_EQ(save(), true);
    const QByteArray saved = readAll(path);
    const qsizetype dataAt = 12 + 24 + list.size() + guano.size() + 8;
    EXPECT_EQ(saved.left(dataAt - 8).mid(12 + 24),
              list + test::chunk("guan", "GUANO|Version: 1.0\r\nLength: 15\r\nTE: 1\r\n"));
    EXPECT_EQ(saved.mid(dataAt, 4), asSaved(pattern(firstSeconds, firstSeconds + 2)).mid(44));
    EXPECT_EQ(saved.size(), dataAt + 2 * (recordingLength - firstSeconds) + after.size());
    EXPECT_EQ(saved.right(after.size()), after);

    // Undone and saved again, the file says 25 s again.
    undo();
    ASSERT_EQ(save(), true);
    EXPECT_EQ(readAll(path).mid(12 + 24, list.size() + guano.size()), list + guano);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SavingOnDisk, AWriteFailurePartWayLeavesTheOriginalIntactAndTheDocumentDirty) {
    const QString folder = test::scratchDir("file-size-limit");
    const QString path = folder + "/night.wav";
    const QByteArray original = test::pcm16Wav(1, 200000, pattern(0, recordingLength));
    writeAll(path, original);
    open(path, 200000, recordingLength);
    edit(replaceTimelineRange(*document.state().timeline, {0, 100}, {}));
    {
        const FileSizeLimit limit(3'000'000); // the new file fails in its second chunk
        EXPECT_EQ(save(), false);
    }
    EXPECT_EQ(errors, std::vector<QString>{"error.saveWav"});
    EXPECT_EQ(readAll(path), original);
    EXPECT_TRUE(document.state().isDirty);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"night.wav"}); // no temporary file left
    // Without the limit the same save goes through.
    ASSERT_EQ(save(), true);
    EXPECT_EQ(readAll(path).size(), original.size() - 200);
}

TEST_F(SavingOnDisk, TwentyFourBitAndFloatRecordingsAreSavedAsSixteenBitPcm) {
    const QString folder = test::scratchDir("formats");
    const std::vector<double> values = {0.0, 0.5, -0.5, 1.0, -1.0, 0.25};
    QByteArray pcm24;
    QByteArray float32;
    std::vector<float> decoded24;
    for (double v : values) {
        const auto s24 = std::int32_t(v < 0 ? v * 8388608.0 : v * 8388607.0);
        pcm24 += test::le32(std::uint32_t(s24)).left(3);
        decoded24.push_back(float(s24 / 8388608.0));
        const float f = float(v);
        float32 += QByteArray(reinterpret_cast<const char*>(&f), 4);
    }
    std::vector<float> decodedFloat(values.begin(), values.end());
    struct Source {
        QString name;
        QByteArray bytes;
        std::vector<float> decoded;
    };
    const std::vector<Source> sources = {
        {"pcm24.wav",
         test::riff(test::chunk("fmt ", test::fmtPayload(1, 1, 48000, 3, 24)) + test::chunk("data", pcm24)),
         decoded24},
        {"float.wav",
         test::riff(test::chunk("fmt ", test::fmtPayload(3, 1, 48000, 4, 32)) + test::chunk("data", float32)),
         decodedFloat},
    };
    for (const auto& [name, bytes, decoded] : sources) {
        const QString source = folder + "/" + name;
        writeAll(source, bytes);
        open(source, 48000, qint64(values.size()));
        const QString target = folder + "/16-" + name;
        dialogs.addAnswer(target);
        ASSERT_EQ(save(true), true) << name.toStdString();
        EXPECT_EQ(document.state().activeFile->path, target);
        EXPECT_EQ(document.state().activeFile->name, "16-" + name);
        EXPECT_EQ(readAll(source), bytes); // the source is left as it was
        const QByteArray written = readAll(target);
        std::vector<std::int16_t> expected;
        for (float v : decoded) {
            // Scaled by 32 768, truncated toward zero, full scale clamped to 32 767.
            expected.push_back(std::int16_t(std::clamp(std::trunc(double(v) * 32768.0), -32768.0, 32767.0)));
        }
        EXPECT_EQ(written, test::pcm16Wav(1, 48000, expected)) << name.toStdString();
    }
}

} // namespace
} // namespace kolibra
