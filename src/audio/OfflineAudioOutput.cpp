/*
 * Implements an audio output driven by its reader: take pulls frames from the open stream, which
 * calls the renderer for a whole block whenever the last one is used up. The output holds a bare
 * pointer to the stream, while the caller of open owns it, so the stream's destructor clears that
 * pointer.
 */
#include "audio/OfflineAudioOutput.h"

#include <algorithm>

namespace kolibra {

class OfflineAudioOutput::Stream : public AudioStream {
public:
    Stream(OfflineAudioOutput& owner, int channels, int blockFrames, BlockRenderer render)
        : m_owner(owner), m_channels(channels), m_blockFrames(blockFrames), m_render(std::move(render)),
          m_block(std::size_t(channels) * std::size_t(blockFrames)) {}
    ~Stream() override {
        // Clears the pointer only while it is still this stream's; if another was opened before
        // this one closed, the newer stays reachable.
        if (m_owner.m_stream == this) {
            m_owner.m_stream = nullptr;
        }
    }

    double sampleRate() const override { return m_owner.m_sampleRate; }
    double time() const override { return double(m_handedOut) / m_owner.m_sampleRate; }

    int channels() const { return m_channels; }
    int blockFrames() const { return m_blockFrames; }

    /** Copies the next `count` frames into `out` from `offset`; renders a new block when needed. */
    qsizetype hand(std::vector<std::vector<float>>& out, qsizetype offset, qsizetype count) {
        if (m_blockUsed == m_blockFrames) {
            // Frames the renderer leaves unwritten are then silence, not leftovers of the block
            // before.
            std::fill(m_block.begin(), m_block.end(), 0.0F);
            m_render(AudioBlock{m_block.data(), m_blockFrames, m_channels});
            m_blockUsed = 0;
        }
        // Stops at the block's end, so take calls again for the rest. With 4096-frame blocks, a
        // first take(5000) gets 4096, then 904 of a second block, whose other 3192 wait for the
        // next take.
        const qsizetype n = std::min<qsizetype>(count, m_blockFrames - m_blockUsed);
        for (int c = 0; c < m_channels; ++c) {
            const float* from = m_block.data() + qsizetype(c) * m_blockFrames + m_blockUsed;
            std::copy(from, from + n, out[std::size_t(c)].begin() + offset);
        }
        m_blockUsed += int(n);
        m_handedOut += n;
        return n;
    }

private:
    OfflineAudioOutput& m_owner;
    int m_channels;
    int m_blockFrames;
    BlockRenderer m_render;
    std::vector<float> m_block;
    // Starts as used up, so the first call of hand renders a block.
    int m_blockUsed = m_blockFrames;
    qint64 m_handedOut = 0;
};

OfflineAudioOutput::~OfflineAudioOutput() = default;

std::unique_ptr<AudioStream> OfflineAudioOutput::open(int channels, int blockFrames, BlockRenderer render) {
    if (!m_available) {
        return nullptr;
    }
    auto stream = std::make_unique<Stream>(*this, channels, blockFrames, std::move(render));
    m_stream = stream.get();
    ++m_openCount;
    return stream;
}

int OfflineAudioOutput::channels() const {
    return m_stream ? m_stream->channels() : 0;
}

int OfflineAudioOutput::blockFrames() const {
    return m_stream ? m_stream->blockFrames() : 0;
}

std::vector<std::vector<float>> OfflineAudioOutput::take(qsizetype frames) {
    const int channelCount = m_stream ? m_stream->channels() : 1;
    std::vector<std::vector<float>> out(static_cast<std::size_t>(channelCount),
                                        std::vector<float>(static_cast<std::size_t>(frames)));
    qsizetype done = 0;
    // A renderer may close the stream (it never should); what remains is then silence.
    while (done < frames && m_stream && m_stream->channels() == channelCount) {
        done += m_stream->hand(out, done, frames - done);
    }
    return out;
}

std::vector<float> OfflineAudioOutput::takeMono(qsizetype frames) {
    return take(frames).front();
}

} // namespace kolibra
