/*
 * Builds WAV recordings in memory, cuts them or gives them false sizes, and checks the repair at
 * each level: a plan made from a byte source, a copy written to a given path, the command that
 * picks the path itself, and that command called over the bridge. recording() and dataOffset()
 * describe the same layout and must change together. Expected files are rebuilt with the same
 * helpers and compared byte for byte, and repaired copies are read back through the ordinary
 * readers.
 */
#include "host/WavRepair.h"

#include "HostFixtures.h"
#include "host/WavChunks.h"
#include "host/WavHeaderReader.h"
#include "support/WavBytes.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kolibra {
namespace {

using namespace test;

// At 4 bytes a frame this makes 4000 bytes of samples. The cut table reaches into frame 999, so a
// smaller count would put cuts past the end.
constexpr int kFrames = 1000;
const QByteArray kList = chunk("LIST", "INFOINAMnight 3");
const QByteArray kGuanoText("GUANO|Version: 1.0\nMake: Test\nLength: 3600\n");
const QByteArray kGuano = chunk("guan", kGuanoText);

// The first channel counts up by 7, the second down by 1 with unsigned wrapping: frame 1 is 07 00
// FF FF. No two frames of a recording are equal, so a shifted copy is noticed, and a frame depends
// only on its index, so samples(250) is the exact start of samples(1000).
QByteArray samples(int frames) {
    QByteArray out;
    for (int i = 0; i < frames; ++i) {
        out += le16(std::uint16_t(i * 7)) + le16(std::uint16_t(-i));
    }
    return out;
}

/** A stereo 16-bit recording as its recorder left it: metadata, then a "data" chunk of `declared` bytes
 *  followed by the samples actually written, under a RIFF size of `riffSize`. */
QByteArray recording(std::uint32_t declared, std::uint32_t riffSize, int frames = kFrames) {
    // The data header is joined by hand because its size must be free to disagree with the samples
    // after it.
    const QByteArray body = chunk("fmt ", fmtPayload(1, 2, 384000, 4, 16)) + kList + kGuano + "data" +
                            le32(declared) + samples(frames);
    return riff(body, riffSize);
}

/** Where the samples of recording() start. */
qsizetype dataOffset() {
    // RIFF header 12, fmt chunk 8 + 16, the two metadata chunks, then the 8-byte data header.
    // Another chunk or format payload in recording() has to be counted here too.
    return 12 + 24 + kList.size() + kGuano.size() + 8;
}

QString write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

/** Makes a folder read-only even for root (the immutable flag), and gives it back at the end. */
class ReadOnlyFolder {
public:
    // Root passes ordinary permission checks, so mode 0555 would not stop it from creating files.
    // Whatever belongs in the folder must be written before this object exists.
    explicit ReadOnlyFolder(const QString& path) : m_path(QFile::encodeName(path)) {
        if (geteuid() != 0) {
            m_done = ::chmod(m_path.constData(), 0555) == 0;
            return;
        }
        m_done = setImmutable(true);
    }
    // Also runs when an assertion or a skip leaves the test early, so no locked scratch folder
    // stays behind. As root, the flag is cleared only if setting it succeeded.
    ~ReadOnlyFolder() {
        if (geteuid() != 0) {
            ::chmod(m_path.constData(), 0755);
        } else if (m_done) {
            setImmutable(false);
        }
    }
    // Asks Qt as well, since a successful call alone does not prove that the folder now refuses
    // writes.
    bool applied() const { return m_done && !QFileInfo(QFile::decodeName(m_path)).isWritable(); }

private:
    // FS_IOC_SETFLAGS replaces the whole flag set, so the current flags are read first and only
    // the immutable bit changes. Where the file system has no such flags the ioctl fails and the
    // answer is false.
    bool setImmutable(bool on) {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QByteArray m_path;
    bool m_done = false;
};

TEST(WavRepair, UnfinishedRecordingsCutAnywhereAreRepairedOrRefusedClearly) {
    const QString dir = scratchDir(QStringLiteral("repair-cuts"));
    const qsizetype data = dataOffset();
    const qsizetype listAt = 12 + 24;
    const qsizetype guanoAt = listAt + kList.size();
    struct Header {
        const char* name;
        std::uint32_t declared;
        std::uint32_t riffSize;
    };
    // What recorders leave when they stop before closing the file.
    const Header headers[] = {
        {"sizes never written", 0, 0},
        {"size placeholders", 0xFFFFFFFF, 0xFFFFFFFF},
        {"sizes of the whole planned recording", 600U * 384000U * 4U, 600U * 384000U * 4U + 200U},
    };
    struct Cut {
        const char* name;
        qsizetype length;
        const char* error; // empty when the copy is written
    };
    // The first seven cuts stop before the samples and are refused; the last five keep a whole
    // data header and are repaired, even with no sample after it. Length 20 is the RIFF header
    // plus the 8-byte header of the fmt chunk, so none of its payload is left. A cut inside a
    // chunk header (listAt + 3, data - 3) leaves no full name and size, so the error cannot name a
    // broken chunk as it does for a cut payload.
    const Cut cuts[] = {
        {"empty file", 0, "The file is not a valid RIFF WAV container."},
        {"inside the RIFF header", 6, "The file is not a valid RIFF WAV container."},
        {"inside the format chunk", 20,
         "The file ends inside its \"fmt \" chunk, before the samples: there is "
         "nothing to repair."},
        {"inside a chunk header", listAt + 3,
         "The file ends before its data chunk: there are no samples to repair."},
        {"inside the GUANO chunk", guanoAt + 12,
         "The file ends inside its \"guan\" chunk, before the samples: there is nothing to repair."},
        {"after the metadata", data - 8,
         "The file ends before its data chunk: there are no samples to repair."},
        {"inside the data header", data - 3,
         "The file ends before its data chunk: there are no samples to repair."},
        {"right after the data header", data, ""},
        {"after one frame", data + 4, ""},
        {"mid-frame", data + 4 * 250 + 3, ""},
        {"mid-sample", data + 4 * 999 + 1, ""},
        {"after the last whole frame", data + 4 * kFrames, ""},
    };
    // Counts on through both loops, refused cases included, so the exists() check below cannot
    // meet an output of an earlier case.
    int index = 0;
    for (const Header& header : headers) {
        const QByteArray whole = recording(header.declared, header.riffSize);
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(std::string(header.name) + ", cut " + cut.name);
            const QByteArray bytes = whole.left(cut.length);
            const QString in = write(dir + QStringLiteral("/in%1.wav").arg(index), bytes);
            const QString out = dir + QStringLiteral("/out%1.wav").arg(index++);
            const Result<RepairedCopy> copy = writeRepairedCopy(in, out);
            EXPECT_EQ(readBytes(in), bytes); // the original is only read
            if (*cut.error) {
                ASSERT_FALSE(copy.ok());
                EXPECT_EQ(copy.error(), QString::fromUtf8(cut.error));
                EXPECT_FALSE(QFile::exists(out));
                continue;
            }
            ASSERT_TRUE(copy.ok()) << copy.error().toStdString();
            // Whole frames only: the mid-frame cut leaves 4 * 250 + 3 = 1003 bytes, and 1003 / 4
            // gives 250.
            const std::uint64_t frames = std::uint64_t(cut.length - data) / 4;
            EXPECT_EQ(copy->path, out);
            EXPECT_EQ(copy->sampleCount, frames);
            // Holds even with no samples under sizes of 0: the data size is then right by chance,
            // but the RIFF size is not.
            EXPECT_FALSE(copy->fixes.isEmpty());
            // Checked both ways: the note must appear for 1003 % 4 = 3 leftover bytes and be
            // absent when the cut falls between frames.
            EXPECT_EQ(copy->fixes.join(u'|').contains(u"incomplete last frame"), (cut.length - data) % 4 != 0)
                << copy->fixes.join(u'|').toStdString();

            const auto metadata = readWavMetadata(out);
            ASSERT_TRUE(metadata.ok()) << metadata.error().toStdString();
            EXPECT_EQ(metadata->sampleCount, frames);
            EXPECT_EQ(metadata->dataOffset, std::uint64_t(data));
            const QByteArray repaired = readBytes(out);
            EXPECT_EQ(repaired.size(), data + qsizetype(frames) * 4);
            EXPECT_EQ(repaired.mid(data), samples(int(frames)));
            // The metadata before the samples is kept as it was.
            EXPECT_EQ(repaired.mid(12, data - 8 - 12), whole.mid(12, data - 8 - 12));
            const auto chunks = readWavChunks(out);
            ASSERT_TRUE(chunks.ok());
            ASSERT_EQ(chunks->chunks.size(), 2u);
            EXPECT_EQ(chunks->chunks[1].contents, kGuanoText);
        }
    }
}

TEST(WavRepair, ACompleteFileNeedsNothingAndOddLayoutsStayReadable) {
    const QString dir = scratchDir(QStringLiteral("repair-layouts"));
    // The data size is true and only the RIFF size is 0. Correcting the four bytes at offset 4
    // gives fixedRiff, which is both the complete input and the exact bytes expected of each copy
    // in the table.
    const QByteArray complete = recording(4 * kFrames, 0);
    QByteArray fixedRiff = complete;
    fixedRiff.replace(4, 4, le32(std::uint32_t(complete.size() - 8)));
    // A data size of 0 with a readable chunk right behind it means a recording without samples,
    // not a size that was never filled in; the LIST bytes must not be taken for audio.
    const QByteArray emptyData = riff(chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16)) + chunk("data", {}) +
                                      chunk("LIST", "INFOICMTafter"));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
        QStringList fixes;
    };
    // Fixes are compared as a list, so their order counts. The cut bext chunk declares 600 bytes
    // but has 3; it is left out of the copy, so both repaired cases end with the same RIFF size.
    const Case cases[] = {
        {"a complete file", fixedRiff, "The WAV file is complete: it needs no repair.", {}},
        {"an empty data chunk followed by chunks",
         emptyData,
         "The WAV file is complete: it needs no repair.",
         {}},
        {"only the RIFF size is wrong",
         complete,
         "",
         {QStringLiteral("The RIFF size declared 0 bytes; the copy declares %1.").arg(complete.size() - 8)}},
        {"a chunk cut short after the samples",
         complete + "bext" + le32(600) + "xyz",
         "",
         {u"A \"bext\" chunk cut short after the samples was dropped."_qs,
          QStringLiteral("The RIFF size declared 0 bytes; the copy declares %1.").arg(complete.size() - 8)}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = write(dir + QStringLiteral("/in%1.wav").arg(index), c.bytes);
        const QString out = dir + QStringLiteral("/out%1.wav").arg(index++);
        const auto copy = writeRepairedCopy(in, out);
        if (*c.error) {
            ASSERT_FALSE(copy.ok());
            EXPECT_EQ(copy.error(), QString::fromUtf8(c.error));
            EXPECT_FALSE(QFile::exists(out));
            continue;
        }
        ASSERT_TRUE(copy.ok()) << copy.error().toStdString();
        EXPECT_EQ(copy->fixes, c.fixes);
        EXPECT_EQ(readBytes(out), fixedRiff);
    }

    // 24-bit mono frames are 3 bytes: an odd data size gets its pad byte.
    const QByteArray odd = riff(chunk("fmt ", fmtPayload(1, 1, 48000, 3, 24)) + "data" + le32(0xFFFFFFFF) +
                                    QByteArray(3 * 333 + 2, '\x11'),
                                0);
    const QString in = write(dir + QStringLiteral("/odd.wav"), odd);
    const auto copy = writeRepairedCopy(in, dir + QStringLiteral("/odd-out.wav"));
    ASSERT_TRUE(copy.ok()) << copy.error().toStdString();
    // The payload of 3 * 333 + 2 = 1001 bytes holds 333 frames; the 2 bytes left over are dropped.
    EXPECT_EQ(copy->sampleCount, 333u);
    const QByteArray written = readBytes(dir + QStringLiteral("/odd-out.wav"));
    EXPECT_EQ(written.size(), 44 + 999 + 1);
    // The RIFF size includes the pad byte: 1044 - 8 = 1036.
    EXPECT_EQ(written.mid(4, 4), le32(36 + 999 + 1));
    EXPECT_TRUE(readWavMetadata(dir + QStringLiteral("/odd-out.wav")).ok());

    // The copy never replaces its original.
    const auto same = writeRepairedCopy(in, in);
    ASSERT_FALSE(same.ok());
    EXPECT_EQ(readBytes(in), odd);
}

/** A file of `length` bytes: `head`, then zeros, as a recording of hours cut by a power loss would read. */
class LongSource : public WavByteSource {
public:
    LongSource(QByteArray head, std::uint64_t length) : m_head(std::move(head)), m_length(length) {}
    std::uint64_t length() const override { return m_length; }
    // Clears the whole span, then copies in the part that overlaps the head: with a head of 100
    // bytes, a read of 20 at offset 90 gives 10 head bytes and 10 zeros. nullopt means no error.
    std::optional<QString> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        std::memset(out.data(), 0, out.size());
        if (offset < std::uint64_t(m_head.size())) {
            const auto n = std::min<std::uint64_t>(out.size(), std::uint64_t(m_head.size()) - offset);
            std::memcpy(out.data(), m_head.constData() + offset, n);
        }
        return std::nullopt;
    }

private:
    QByteArray m_head;
    std::uint64_t m_length;
};

TEST(WavRepair, SamplesPastFourGibibytesAreRepairedIntoAnRf64Copy) {
    const QByteArray head =
        riff(chunk("fmt ", fmtPayload(1, 1, 384000, 2, 16)) + kGuano + "data" + le32(0), 0);
    // 5,368,709,120 bytes, more than a 32-bit size can state. The source is one byte longer, half
    // a 2-byte frame, which must not be counted. Only the plan is made, so nothing this large is
    // written to disk.
    const std::uint64_t samples = 5ULL << 30;
    LongSource source(head, std::uint64_t(head.size()) + samples + 1);
    const auto plan = planWavRepair(source);
    ASSERT_TRUE(plan.ok()) << plan.error().toStdString();
    EXPECT_EQ(plan->sampleCount, samples / 2);
    EXPECT_TRUE(plan->fixes.contains(u"The samples pass 4 GiB: the copy is an RF64 file."_qs));
    const auto* header = std::get_if<QByteArray>(&plan->pieces.front());
    ASSERT_NE(header, nullptr);
    // Everything after the first 8 bytes of the file: form type 4, ds64 chunk 8 + 28, fmt chunk
    // 24, the guan chunk, the data header 8 and the samples.
    const std::uint64_t body = 4 + 36 + 24 + std::uint64_t(kGuano.size()) + 8 + samples;
    // In RF64 the 32-bit sizes hold 0xFFFFFFFF and the real 64-bit values stand in ds64, at the
    // very start of the file.
    EXPECT_EQ(*header, rf64({}, samples, samples / 2, "RF64", 0xFFFFFFFF, body));
    EXPECT_EQ(plan->outputSize, 8 + body);
    // Counted from the end: the data header is expected right before the last piece, whatever
    // number of metadata pieces comes first.
    const auto* dataHeader = std::get_if<QByteArray>(&plan->pieces[plan->pieces.size() - 2]);
    ASSERT_NE(dataHeader, nullptr);
    EXPECT_EQ(*dataHeader, "data" + le32(0xFFFFFFFF));
}

TEST(WavRepair, TheCommandWritesBesideTheOriginalOrAsksWhere) {
    const QString dir = scratchDir(QStringLiteral("repair-beside"));
    const QString path = write(dir + QStringLiteral("/rec 7.wav"), recording(0xFFFFFFFF, 0, 10));
    ScriptedDialogProvider dialogs;

    const auto plan = repairWavFile(dialogs, path, true);
    ASSERT_TRUE(plan.ok()) << plan.error().toStdString();
    EXPECT_TRUE(plan->path.isEmpty());
    EXPECT_EQ(plan->sampleCount, 10u);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"rec 7.wav"}); // a dry run writes nothing

    // Two equal calls: the first name is taken by the time of the second, which must move on to -2
    // instead of overwriting.
    for (const char* expected : {"/rec 7-repaired.wav", "/rec 7-repaired-2.wav"}) {
        const auto copy = repairWavFile(dialogs, path, false);
        ASSERT_TRUE(copy.ok()) << copy.error().toStdString();
        EXPECT_EQ(copy->path, dir + QLatin1String(expected));
        EXPECT_TRUE(readWavMetadata(copy->path).ok());
    }
    EXPECT_TRUE(dialogs.requests().isEmpty());

    // No notes.txt was created, so the answer also shows that the extension is judged before a
    // missing file is reported.
    const auto other = repairWavFile(dialogs, dir + QStringLiteral("/notes.txt"), true);
    EXPECT_EQ(other.error(), u"The file must use the .wav extension."_qs);

    // A folder that cannot be written: the save dialog proposes the name, and a cancel writes nothing.
    const QString locked = scratchDir(QStringLiteral("repair-locked"));
    const QString elsewhere = scratchDir(QStringLiteral("repair-elsewhere"));
    // Must come before the lock, which would keep this file from being created too.
    const QString lockedPath = write(locked + QStringLiteral("/rec.wav"), recording(0, 0, 10));
    ReadOnlyFolder readOnly(locked);
    if (!readOnly.applied()) {
        GTEST_SKIP() << "this file system cannot make a folder read-only";
    }
    // The answers serve the two calls below in order: first a cancel, then a name without an
    // extension, to which the command has to add .wav.
    dialogs.addAnswer(std::nullopt);
    dialogs.addAnswer(elsewhere + QStringLiteral("/saved"));
    const auto cancelled = repairWavFile(dialogs, lockedPath, false);
    EXPECT_EQ(cancelled.error(), QString(kDialogCancelled));
    const auto chosen = repairWavFile(dialogs, lockedPath, false);
    ASSERT_TRUE(chosen.ok()) << chosen.error().toStdString();
    EXPECT_EQ(chosen->path, elsewhere + QStringLiteral("/saved.wav"));
    ASSERT_EQ(dialogs.requests().size(), 2);
    EXPECT_EQ(dialogs.requests()[0].proposedName, u"rec-repaired.wav"_qs);
    EXPECT_EQ(dialogs.requests()[0].filter, (FileFilter{u"Wave audio"_qs, {u"wav"_qs}}));
    EXPECT_EQ(QDir(locked).entryList(QDir::Files), QStringList{"rec.wav"});
}

TEST(WavRepair, BothCommandsAnswerOverTheBridge) {
    const QString dir = scratchDir(QStringLiteral("repair-bridge"));
    const QString path = write(dir + QStringLiteral("/a.wav"), recording(0xFFFFFFFF, 0xFFFFFFFF, 10));
    test::BridgeFixture host;
    const BridgeAnswer plan =
        host.call(u"repair_wav_file"_qs, {{"path", path.toStdString()}, {"dryRun", true}});
    ASSERT_FALSE(plan.isError()) << plan.errorText().toStdString();
    const RepairedCopy copy = repairedCopyFromJson(plan.jsonValue());
    EXPECT_EQ(copy.sampleCount, 10u);
    EXPECT_FALSE(copy.fixes.isEmpty());

    const BridgeAnswer refused = host.call(u"read_wav_chunks"_qs, {{"path", path.toStdString()}});
    ASSERT_TRUE(refused.isError());
    // The dry run left the file alone: its data chunk still declares 0xFFFFFFFF bytes, far past
    // the end. The same call must succeed on the repaired copy below.
    EXPECT_EQ(refused.errorText(), u"The WAV file contains a truncated chunk."_qs);

    const BridgeAnswer written =
        host.call(u"repair_wav_file"_qs, {{"path", path.toStdString()}, {"dryRun", false}});
    ASSERT_FALSE(written.isError()) << written.errorText().toStdString();
    const QString repaired = repairedCopyFromJson(written.jsonValue()).path;
    const BridgeAnswer chunks = host.call(u"read_wav_chunks"_qs, {{"path", repaired.toStdString()}});
    ASSERT_FALSE(chunks.isError()) << chunks.errorText().toStdString();
    const WavChunkList list = wavChunkListFromJson(chunks.jsonValue());
    ASSERT_EQ(list.chunks.size(), 2u);
    EXPECT_EQ(list.chunks[0].id, "LIST");
    EXPECT_EQ(list.chunks[1].contents, kGuanoText);
}

} // namespace
} // namespace kolibra
