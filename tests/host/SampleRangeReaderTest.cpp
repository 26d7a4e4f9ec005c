/*
 * Reads ranges from WAV files built byte by byte and takes each answer apart: a 32-byte header,
 * then float samples grouped by channel. The fixture writes a ramp in which a sample's value tells
 * its position, so a wrong offset shows up as a wrong value. The first tests cover clamping,
 * refusals and decoding. The last three cover the memory behind the answers: a buffer that a
 * caller holds stays untouched, while a released one is used again, also when another thread
 * released it.
 */
#include "host/SampleRangeReader.h"

#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QFile>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// A failure is recorded but does not stop the test, so the path comes back either way. WriteOnly
// truncates an existing file, which lets a test reuse one name for several contents, and the file
// is closed when out goes out of scope.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    return path;
}

struct Header {
    std::uint32_t dataOffset, channels, sampleRate;
    std::uint64_t start, count;
};

// Copies field by field because the answer starts with a 4-byte tag that Header does not have.
// memcpy also avoids any demand on the alignment of the bytes. The answer must hold at least 32
// bytes.
Header headerOf(const QByteArray& r) {
    Header h{};
    EXPECT_EQ(r.left(4), QByteArray("KVR1"));
    std::memcpy(&h.dataOffset, r.constData() + 4, 4);
    std::memcpy(&h.channels, r.constData() + 8, 4);
    std::memcpy(&h.sampleRate, r.constData() + 12, 4);
    std::memcpy(&h.start, r.constData() + 16, 8);
    std::memcpy(&h.count, r.constData() + 24, 8);
    return h;
}

// Takes the count from the size alone: 232 bytes give (232 - 32) / 4 = 50 samples. The answer must
// contain its whole header, or the subtraction goes below zero.
std::vector<float> samplesOf(const QByteArray& r) {
    std::vector<float> out(static_cast<std::size_t>(r.size() - 32) / 4);
    // data() of an empty vector may be null, which memcpy does not accept even for zero bytes.
    if (!out.empty()) {
        std::memcpy(out.data(), r.constData() + 32, out.size() * 4);
    }
    return out;
}

class SampleRangeReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = scratchDir(QStringLiteral("sample-range"));
        std::vector<std::int16_t> ramp(100);
        for (int i = 0; i < 100; ++i) {
            // Runs from -15000 at index 0 to 14700 at index 99 in steps of 300, which fits 16 bits
            // and gives each index a value of its own.
            ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 300 - 15000);
        }
        m_ramp = writeFile(m_dir, QStringLiteral("ramp.wav"), pcm16Wav(1, 384000, ramp));
    }

    QString m_dir;
    QString m_ramp;
    // GoogleTest builds a new fixture for each test, so the buffer tests start with a fresh reader
    // and make their reads through that same one.
    SampleRangeReader m_reader;
};

TEST_F(SampleRangeReaderTest, ClampsTheRangeToTheFile) {
    struct Case {
        std::uint64_t start, count, wantStart, wantCount;
    };
    // The start is limited to the 100 samples first, then the count to what remains: 90 and 1000
    // give 90 and 10, while 5000 and 5 give 100 and 0, which is a success without samples. The
    // largest 64-bit start guards against computing start + count, which would wrap round to
    // 1999999.
    for (const Case c :
         {Case{0, 0, 0, 0}, Case{0, 100, 0, 100}, Case{90, 1000, 90, 10}, Case{100, 5, 100, 0},
          Case{5000, 5, 100, 0}, Case{~std::uint64_t{0}, 2'000'000, 100, 0}, Case{3, 2'000'000, 3, 97}}) {
        const auto r = m_reader.read(m_ramp, c.start, c.count);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        const Header h = headerOf(*r);
        EXPECT_EQ(h.dataOffset, 32U);
        EXPECT_EQ(h.channels, 1U);
        EXPECT_EQ(h.sampleRate, 384000U);
        EXPECT_EQ(h.start, c.wantStart) << c.start;
        EXPECT_EQ(h.count, c.wantCount) << c.start;
        ASSERT_EQ(r->size(), static_cast<qsizetype>(32 + 4 * c.wantCount));
        const auto samples = samplesOf(*r);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // 15000.0 makes the subtraction a floating-point one; with an integer the unsigned
            // index would wrap below sample 50. The comparison can be exact because dividing these
            // small integers by a power of two loses nothing.
            EXPECT_EQ(samples[i], static_cast<float>((c.wantStart + i) * 300 - 15000.0) / 32768.0F);
        }
    }
}

TEST_F(SampleRangeReaderTest, RefusesBadRequests) {
    // The content is a valid wave file, so only the name can cause the refusal.
    const QString txt = writeFile(m_dir, QStringLiteral("ramp.txt"), pcm16Wav(1, 8000, {1}));
    const QString upper = writeFile(m_dir, QStringLiteral("RAMP.WAV"), pcm16Wav(1, 8000, {1}));
    const QString bad = writeFile(m_dir, QStringLiteral("bad.wav"), QByteArray("not a wave file"));
    struct Case {
        QString path;
        std::uint64_t count;
        const char* error;
    };
    // This test writes neither ramp.wav.bak nor .wav, yet the extension error is expected: the
    // name is judged before the file is opened. A name that is only ".wav" counts as having no
    // extension. 2000001 is the first count above the limit.
    const std::vector<Case> cases = {
        {txt, 1, "The file must use the .wav extension."},
        {m_dir + QStringLiteral("/ramp.wav.bak"), 1, "The file must use the .wav extension."},
        {m_dir + QStringLiteral("/.wav"), 1, "The file must use the .wav extension."},
        {m_ramp, 2'000'001, "Partial reads are limited to 2000000 samples per channel."},
        {bad, 1, "The file is not a valid RIFF WAV container."},
        // The header is read before the count is checked.
        {bad, 2'000'001, "The file is not a valid RIFF WAV container."},
    };
    for (const Case& c : cases) {
        const auto r = m_reader.read(c.path, 0, c.count);
        ASSERT_FALSE(r.ok()) << c.path.toStdString();
        EXPECT_EQ(r.error(), QString::fromUtf8(c.error)) << c.path.toStdString();
    }
    const auto missing = m_reader.read(m_dir + QStringLiteral("/absent.wav"), 0, 1);
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().isEmpty());
    EXPECT_TRUE(m_reader.read(upper, 0, 1).ok()) << "the extension ignores letter case";
}

TEST_F(SampleRangeReaderTest, DecodesEveryEncodingToPlanarFloats) {
    struct Case {
        const char* name;
        QByteArray fmt;
        QByteArray data;
        std::vector<float> planar;
    };
    // Stores the bit pattern of the number, so that the file holds exactly this value.
    const auto f32 = [](float v) { return le32(std::bit_cast<std::uint32_t>(v)); };
    const auto f64 = [](double v) { return le64(std::bit_cast<std::uint64_t>(v)); };
    // Integers are divided by half their range: 8-bit data is unsigned around 128, so ff gives
    // 127/128, and 32-bit 0x7FFFFFFF rounds to 1.0 as a float. 1 + 2^-24 lies halfway between two
    // floats and goes to the even one, 1.0. The stereo frames (1,2) and (3,4) come back as 1, 3,
    // 2, 4. A 6-byte frame with two 2-byte channels leaves 2 bytes to skip.
    const std::vector<Case> cases = {
        {"8-bit",
         fmtPayload(1, 1, 8000, 1, 8),
         QByteArray::fromHex("0080ff01"),
         {-1.0F, 0.0F, 127.0F / 128, -127.0F / 128}},
        {"16-bit",
         fmtPayload(1, 1, 8000, 2, 16),
         le16(0x8000) + le16(0x7FFF) + le16(1),
         {-1.0F, 32767.0F / 32768, 1.0F / 32768}},
        {"24-bit",
         fmtPayload(1, 1, 8000, 3, 24),
         QByteArray::fromHex("000080ffff7f010000ffffff"),
         {-1.0F, 8388607.0F / 8388608, 1.0F / 8388608, -1.0F / 8388608}},
        {"32-bit",
         fmtPayload(1, 1, 8000, 4, 32),
         le32(0x7FFFFFFF) + le32(0x80000000) + le32(0x40000001),
         {1.0F, -1.0F, 0.5F}},
        {"32-bit float passes out-of-range values",
         fmtPayload(3, 1, 8000, 4, 32),
         f32(1.5F) + f32(-3.25F),
         {1.5F, -3.25F}},
        {"64-bit float rounded to nearest even",
         fmtPayload(3, 1, 8000, 8, 64),
         f64(0.1) + f64(1.0 + 0x1p-24) + f64(1e300),
         {0.1F, 1.0F, std::numeric_limits<float>::infinity()}},
        {"stereo comes back planar",
         fmtPayload(1, 2, 8000, 4, 16),
         le16(1) + le16(2) + le16(3) + le16(4),
         {1.0F / 32768, 3.0F / 32768, 2.0F / 32768, 4.0F / 32768}},
        {"padding after the last channel is skipped",
         fmtPayload(1, 2, 8000, 6, 16),
         le16(1) + le16(2) + le16(0x7777) + le16(3) + le16(4) + le16(0x7777),
         {1.0F / 32768, 3.0F / 32768, 2.0F / 32768, 4.0F / 32768}},
        {"extensible 24 valid bits in 32-bit containers",
         extensiblePayload(1, 1, 8000, 4, 32, 24),
         le32(0x7FFFFF00) + le32(0xFFFFFF00),
         {static_cast<float>(0x7FFFFF00) / 2147483648.0F, -256.0F / 2147483648.0F}},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, so the reader must not answer from what it read
        // there before.
        const QString path =
            writeFile(m_dir, QStringLiteral("enc.wav"), riff(chunk("fmt ", c.fmt) + chunk("data", c.data)));
        const auto r = m_reader.read(path, 0, 100);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().toStdString();
        EXPECT_EQ(samplesOf(*r), c.planar) << c.name;
    }
}

TEST_F(SampleRangeReaderTest, RefusesUnknownDepthsOnlyWhenASampleIsDecoded) {
    struct Case {
        QByteArray fmt;
        const char* error;
    };
    for (const Case& c :
         {Case{fmtPayload(1, 1, 8000, 2, 12), "Unsupported 12-bit PCM depth."},
          Case{fmtPayload(3, 1, 8000, 2, 16), "Unsupported 16-bit depth for this WAV format."}}) {
        // Eight bytes at 2 bytes per frame are 4 samples. A read from 1 has samples to decode and
        // fails on the depth; a read from 4 starts at the end, decodes nothing and returns the
        // bare header.
        const QString path = writeFile(m_dir, QStringLiteral("depth.wav"),
                                       riff(chunk("fmt ", c.fmt) + chunk("data", QByteArray(8, 0))));
        const auto refused = m_reader.read(path, 1, 2);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), QString::fromUtf8(c.error));
        const auto empty = m_reader.read(path, 4, 2);
        ASSERT_TRUE(empty.ok()) << empty.error().toStdString();
        EXPECT_EQ(empty->size(), 32);
        EXPECT_EQ(headerOf(*empty).start, 4U);
    }
}

TEST_F(SampleRangeReaderTest, NeverRewritesAnAnswerTheCallerStillHolds) {
    const auto first = m_reader.read(m_ramp, 0, 50);
    ASSERT_TRUE(first.ok());
    // Copying a QByteArray only adds a reference, so held shares its bytes with first. A rewrite
    // would change both alike, hence the separate snapshot.
    const QByteArray held = *first;
    const QByteArray snapshot(held.constData(), held.size()); // a deep copy
    for (int i = 1; i < 10; ++i) {
        const auto other = m_reader.read(m_ramp, static_cast<std::uint64_t>(i), 50);
        ASSERT_TRUE(other.ok());
        EXPECT_NE(other->constData(), held.constData());
        EXPECT_EQ(headerOf(*other).start, static_cast<std::uint64_t>(i));
    }
    EXPECT_EQ(held, snapshot);
}

TEST_F(SampleRangeReaderTest, ReusesReleasedAnswers) {
    const char* firstData = nullptr;
    {
        const auto first = m_reader.read(m_ramp, 0, 50);
        ASSERT_TRUE(first.ok());
        // Only the address outlives the block; it is compared later and never read through.
        firstData = first->constData();
    }
    // 40 samples need 192 bytes, which fit in the released buffer of 232, so the same address is
    // expected with a smaller size.
    const auto second = m_reader.read(m_ramp, 10, 40);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->constData(), firstData);
    EXPECT_EQ(second->size(), 32 + 4 * 40);
    EXPECT_EQ(samplesOf(*second).front(), static_cast<float>(10 * 300 - 15000) / 32768.0F);
}

TEST_F(SampleRangeReaderTest, AnswersReleasedOnAnotherThreadAreReusedOnlyOnceTheyAreDone) {
    // The UI thread reads an answer's samples and drops it while the host thread goes on reading:
    // a buffer may be written again only after the other thread's reads, never during them.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> handedOver;
    bool finished = false;
    std::atomic<int> wrong = 0;
    std::thread consumer([&] {
        for (;;) {
            std::unique_lock lock(mutex);
            // The condition is tested under the lock before sleeping and after each wake-up, so
            // neither an early notification nor a spurious wake-up does harm.
            changed.wait(lock, [&] { return finished || !handedOver.empty(); });
            // Leaving only on an empty queue means that answers still waiting when finished is set
            // are checked too.
            if (handedOver.empty()) {
                return;
            }
            QByteArray answer = std::move(handedOver.front());
            handedOver.pop_front();
            // The samples are checked without the lock, so the main thread can go on reading
            // meanwhile; this overlap is what the test is about.
            lock.unlock();
            const Header header = headerOf(answer);
            const std::vector<float> samples = samplesOf(answer);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                if (samples[i] != static_cast<float>(int(header.start + i) * 300 - 15000) / 32768.0F) {
                    ++wrong;
                    break;
                }
            }
        }
    });
    for (std::uint64_t start = 0; start < 400; ++start) {
        // start % 50 is at most 49, so the range ends by sample 99 and always has 50 samples.
        // Neighbouring answers start at different samples, so a buffer rewritten too early shows
        // wrong values.
        auto answer = m_reader.read(m_ramp, start % 50, 50);
        ASSERT_TRUE(answer.ok());
        const std::lock_guard lock(mutex);
        handedOver.push_back(std::move(answer).value());
        changed.notify_one();
    }
    {
        const std::lock_guard lock(mutex);
        // Set under the lock, so the change cannot fall between the consumer's test of the
        // condition and its sleep.
        finished = true;
        changed.notify_one();
    }
    // The consumer uses locals of this test by reference, so it must end before they are destroyed
    // and before the count is final.
    consumer.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
