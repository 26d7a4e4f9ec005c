#include "TileDrawing.h"

#include "ChannelReading.h"
#include "host/SampleRangeReader.h"
#include "views/spectral/SpectrogramComputation.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

namespace kolibra::cli {
namespace {

constexpr int kMostTileThreads = 8;

struct FinishedTile {
    TileSpan span;
    std::optional<SpectrogramFrames> frames;
    QString error;
};

// Computes the tiles on the source's threads, in grid order, and hands each one over as soon as it is done.
class TileComputer {
public:
    TileComputer(const TileSource& source, const std::vector<TileSpan>& tiles)
        : m_source(source), m_tiles(tiles) {
        // Every thread keeps a tile in flight: past eight the reads and the drawing set the pace anyway,
        // and the memory a picture takes stays the same on a machine of any size.
        const int threads =
            m_source.threads > 0 ? m_source.threads : std::min(QThread::idealThreadCount(), kMostTileThreads);
        const auto count = std::clamp<std::size_t>(std::size_t(threads), 1, m_tiles.size());
        for (std::size_t i = 0; i < count; ++i) {
            m_threads.emplace_back([this] { work(); });
        }
    }

    ~TileComputer() {
        m_next = m_tiles.size();
        for (auto& thread : m_threads) {
            thread.join();
        }
    }

    TileComputer(const TileComputer&) = delete;
    TileComputer& operator=(const TileComputer&) = delete;

    /** Gives a drawn tile's frame memory back, for a later tile to fill without fresh pages. */
    void recycle(std::vector<float> frames) {
        const std::lock_guard lock(m_mutex);
        m_spareFrames.push_back(std::move(frames));
    }

    FinishedTile take() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_finished.empty(); });
        FinishedTile tile = std::move(m_finished.front());
        m_finished.pop_front();
        return tile;
    }

private:
    std::vector<float> spareFrames() {
        const std::lock_guard lock(m_mutex);
        if (m_spareFrames.empty()) {
            return {};
        }
        std::vector<float> frames = std::move(m_spareFrames.back());
        m_spareFrames.pop_back();
        return frames;
    }

    void work() {
        SampleRangeReader reader; // one per thread
        SpectrogramRequest request;
        request.fftSize = m_source.fftSize;
        request.overlap = m_source.overlap;
        request.windowKind = m_source.windowKind;
        const qint64 n = m_source.fftSize;
        for (std::size_t index = m_next++; index < m_tiles.size(); index = m_next++) {
            const TileSpan span = m_tiles[index];
            FinishedTile result{span, std::nullopt, {}};
            // The tile's range widened by one FFT length on each side where the file has samples: the
            // segment the window's progressive source reads and cuts for the same tile.
            const qint64 from = std::max<qint64>(0, span.startSample - n);
            const qint64 to = std::min(m_source.totalSamples, span.endSample + n);
            request.segmentStartSample = from;
            request.startSample = span.startSample;
            request.endSample = span.endSample;
            auto samples = readChannel(reader, m_source.file, m_source.channel, std::uint64_t(from),
                                       std::uint64_t(to - from));
            if (!samples.ok()) {
                result.error = samples.error();
            } else {
                request.samples = samples.value();
                result.frames = computeSpectrogramFrames(request, spareFrames());
                // Let go of the answer now, so the reader's pool hands the same buffer to the next tile.
                request.samples = SampleArray();
            }
            const std::lock_guard lock(m_mutex);
            m_finished.push_back(std::move(result));
            m_ready.notify_one();
        }
    }

    const TileSource& m_source;
    const std::vector<TileSpan>& m_tiles;
    std::atomic<std::size_t> m_next = 0;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<FinishedTile> m_finished;
    std::vector<std::vector<float>> m_spareFrames;
    std::vector<std::thread> m_threads;
};

} // namespace

Result<std::size_t> drawSpectrogramTiles(QImage& image, SpectrogramRenderInput input,
                                         const TileSource& source, const std::vector<TileSpan>& tiles,
                                         const std::function<void(std::size_t done)>& drawn) {
    // Without tiles every column is silence; each tile then draws over its own columns only.
    input.tiles = {};
    if (!renderSpectrogram(image, input) || tiles.empty()) {
        return std::size_t(0);
    }
    std::size_t frameCount = 0;
    TileComputer computer(source, tiles);
    for (std::size_t done = 1; done <= tiles.size(); ++done) {
        FinishedTile tile = computer.take();
        if (!tile.frames) {
            return Failure{tile.error};
        }
        frameCount += std::size_t(tile.frames->frameCount());
        const SpectrogramTileView view{tile.span.startSample, tile.span.endSample, &*tile.frames};
        input.tiles = std::span(&view, 1);
        renderSpectrogram(image, input, UncoveredColumns::Keep);
        computer.recycle(std::move(tile.frames->frames));
        if (drawn) {
            drawn(done);
        }
    }
    return frameCount;
}

} // namespace kolibra::cli
