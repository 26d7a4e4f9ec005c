/*
 * Lets a device pull bytes from a renderer that works in fixed blocks of planar floats. A read
 * renders a block whenever the last one is used up, converts it to interleaved samples in the
 * device's format, and keeps what it does not need for the next read.
 */
#include "audio/BlockFeeder.h"

#include <algorithm>
#include <cstring>

namespace kolibra {

BlockFeeder::BlockFeeder(const QAudioFormat& format, int channels, int blockFrames, BlockRenderer render,
                         QObject* parent)
    : QIODevice(parent), m_format(format), m_channels(channels), m_blockFrames(blockFrames),
      m_render(std::move(render)), m_block(std::size_t(channels) * std::size_t(blockFrames)) {}

// Reads go on after this, but their blocks stay at zero and play as silence.
void BlockFeeder::disarm() {
    m_render = nullptr;
}

// Blocks are made on demand, so one is reported even when nothing is buffered.
qint64 BlockFeeder::bytesAvailable() const {
    return qint64(m_format.bytesForFrames(m_blockFrames)) + QIODevice::bytesAvailable();
}

qint64 BlockFeeder::readData(char* data, qint64 maxSize) {
    const qint64 frameBytes = m_format.bytesPerFrame();
    // Only whole frames are handed out: of 1026 bytes at 4 bytes per frame, 1024 are filled.
    const qint64 wanted = frameBytes > 0 ? maxSize / frameBytes * frameBytes : 0;
    qint64 done = 0;
    while (done < wanted) {
        // With blocks of 2048 bytes, a first read of 3000 takes one whole block and 952 bytes of
        // the next, leaving 1096.
        if (m_pendingRead == m_pending.size()) {
            renderBlock();
        }
        const qint64 n = std::min<qint64>(wanted - done, m_pending.size() - m_pendingRead);
        std::memcpy(data + done, m_pending.constData() + m_pendingRead, std::size_t(n));
        m_pendingRead += n;
        done += n;
    }
    return done;
}

void BlockFeeder::renderBlock() {
    std::fill(m_block.begin(), m_block.end(), 0.0F);
    if (m_render) {
        m_render(AudioBlock{m_block.data(), m_blockFrames, m_channels});
    }
    const int deviceChannels = m_format.channelCount();
    const int sampleBytes = m_format.bytesPerSample();
    m_pending.resize(qsizetype(m_blockFrames) * deviceChannels * sampleBytes);
    m_pendingRead = 0;
    char* out = m_pending.data();
    for (int frame = 0; frame < m_blockFrames; ++frame) {
        for (int k = 0; k < deviceChannels; ++k) {
            // A mono source sounds on every device channel; extra source channels are dropped.
            const int source = m_channels == 1 ? 0 : k;
            const float value =
                source < m_channels
                    ? std::clamp(m_block[std::size_t(source) * m_blockFrames + frame], -1.0F, 1.0F)
                    : 0.0F;
            switch (m_format.sampleFormat()) {
            case QAudioFormat::Int16: {
                const auto v = qint16(value * 32767.0F);
                std::memcpy(out, &v, sizeof v);
                break;
            }
            case QAudioFormat::Int32: {
                // Computed in double because a float would round the factor up to 2147483648, and
                // a full-scale sample would overflow.
                const auto v = qint32(double(value) * 2147483647.0);
                std::memcpy(out, &v, sizeof v);
                break;
            }
            case QAudioFormat::UInt8: {
                // Unsigned samples rest at 128, so -1 to 1 becomes 1 to 255.
                const auto v = quint8(128 + int(value * 127.0F));
                std::memcpy(out, &v, sizeof v);
                break;
            }
            default:
                std::memcpy(out, &value, sizeof value);
                break;
            }
            out += sampleBytes;
        }
    }
}

} // namespace kolibra
