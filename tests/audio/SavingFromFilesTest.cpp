// A save writes the frames of file segments straight from their files (16-bit ones as bytes). Whatever
// the source, the saved file must hold exactly the bytes of the other way: every sample read through
// the sample-range command and written back by the 16-bit writer.
#include "HostDocumentFixture.h"
#include "audio/SequenceSaver.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace kolibra {
namespace {

/** Passes on only what it is given to write: the file frames come through the sequence's reading. */
class WritingOnlySink : public SaveSink {
public:
    explicit WritingOnlySink(std::unique_ptr<SaveSink> inner) : m_inner(std::move(inner)) {}

    Result<std::monostate> write(std::span<const char> bytes) override { return m_inner->write(bytes); }
    Result<ReplacedContent> commit(const QStringList& readPaths) override {
        return m_inner->commit(readPaths);
    }

private:
    std::unique_ptr<SaveSink> m_inner;
};

class ReadingHostFiles : public HostAudioFiles {
public:
    using HostAudioFiles::HostAudioFiles;

    Result<std::unique_ptr<SaveSink>> openSaveSink(const QString& target) override {
        Result<std::unique_ptr<SaveSink>> sink = HostAudioFiles::openSaveSink(target);
        if (!sink.ok()) {
            return sink;
        }
        return std::unique_ptr<SaveSink>(std::make_unique<WritingOnlySink>(std::move(sink).value()));
    }
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** `size` bytes of noise: every 16-bit value, NaN and infinite floats, values past full scale. */
QByteArray noise(qsizetype size) {
    std::mt19937 random(7);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        b = char(random() & 0xFF);
    }
    return bytes;
}

struct Source {
    const char* name;
    std::uint16_t tag;
    std::uint16_t channels;
    std::uint16_t blockAlign;
    std::uint16_t bits;
    qint64 frames;
    /** The channels the sequence has; the file's unless given. */
    int sequenceChannels = 0;
    bool rf64 = false;
};

QByteArray sourceBytes(const Source& s) {
    const QByteArray format =
        s.tag == 0xFFFE ? test::extensiblePayload(1, s.channels, 48000, s.blockAlign, s.bits, s.bits)
                        : test::fmtPayload(s.tag, s.channels, 48000, s.blockAlign, s.bits);
    const QByteArray data = noise(s.frames * s.blockAlign);
    // A chunk between the format and the samples, so that they start at no round offset.
    const QByteArray before = test::chunk("fmt ", format) + test::chunk("LIST", "INFOISFTnoise");
    if (s.rf64) {
        return test::rf64(before + test::chunk("data", data, 0xFFFFFFFF), std::uint64_t(data.size()),
                          std::uint64_t(s.frames));
    }
    return test::riff(before + test::chunk("data", data));
}

/** Where the two differ first, -1 when they are equal. */
qsizetype firstDifference(const QByteArray& a, const QByteArray& b) {
    const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return at == a.end() && a.size() == b.size() ? -1 : at - a.begin();
}

class SavingFromFiles : public test::HostDocumentFixture {
protected:
    std::optional<bool> save(SequenceSaver& by, const QString& target) {
        dialogs.addAnswer(target);
        return finished(by.save(true));
    }

    ReadingHostFiles readingFiles{host, dialogs};
    SequenceSaver saver{document, files};
    SequenceSaver readingSaver{document, readingFiles};
};

TEST_F(SavingFromFiles, EditedSequencesAreSavedWithTheBytesOfTheReadingAndConvertingWay) {
    const std::vector<Source> sources = {
        // More than one piece of the file copy, so the copy resumes mid-file.
        {"16-bit mono", 1, 1, 2, 16, 2'300'000},
        {"16-bit stereo", 1, 2, 4, 16, 200'000},
        {"16-bit extensible", 0xFFFE, 2, 4, 16, 200'000},
        {"16-bit padded frames", 1, 1, 4, 16, 200'000},
        {"16-bit RF64", 1, 1, 2, 16, 200'000, 0, true},
        {"16-bit mono as stereo", 1, 1, 2, 16, 200'000, 2},
        {"16-bit stereo as mono", 1, 2, 4, 16, 200'000, 1},
        {"8-bit", 1, 1, 1, 8, 200'000},
        {"24-bit stereo", 1, 2, 6, 24, 300'000},
        {"32-bit", 1, 1, 4, 32, 200'000},
        {"float", 3, 2, 8, 32, 200'000},
        {"double", 3, 1, 8, 64, 200'000},
    };
    const QString folder = test::scratchDir("formats");
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        const QString path = folder + "/source.wav";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sourceBytes(s));
        file.close();

        const qint64 length = s.frames;
        const int channels = s.sequenceChannels > 0 ? s.sequenceChannels : s.channels;
        document.clearDocument();
        document.setActiveFile(std::make_shared<const FileEntry>(FileEntry::file(path)));
        document.setSampleRate(48000);
        document.setTimeline(timelineFromFile(path, 48000, channels, double(length)));
        // A cut of an odd number of frames near the start, a clip pasted, a stretch silenced, a cut inside.
        const SampleChannels clip = readNow(1000, 5000);
        TimelinePtr t = document.state().timeline;
        t = replaceTimelineRange(*t, {0, 7}, {});
        t = replaceTimelineRange(*t, {length / 2, length / 2}, {makeBufferSegment(clip, channels)});
        t = replaceTimelineRange(*t, {length / 3, length / 3 + 2000},
                                 {makeBufferSegment({SampleArray::zeros(2000)}, channels)});
        t = replaceTimelineRange(*t, {length / 4, length / 4 + 12'345}, {});
        document.setTimeline(t);

        const QString direct = folder + "/direct.wav";
        const QString read = folder + "/read.wav";
        QFile::remove(direct);
        QFile::remove(read);
        const std::optional<bool> savedDirect = save(saver, direct);
        const std::optional<bool> savedRead = save(readingSaver, read);
        ASSERT_EQ(savedDirect, true);
        ASSERT_EQ(savedRead, true);
        const QByteArray bytes = readAll(direct);
        EXPECT_EQ(bytes.size(), 44 + (length - 7 - 12'345 + 5000) * 2 * channels);
        EXPECT_EQ(firstDifference(bytes, readAll(read)), -1);
    }
}

} // namespace
} // namespace kolibra
