#pragma once

#include <QtGlobal>
#include <deque>
#include <vector>

namespace kolibra {

/** Frames of the detection pass whose noise floor is not known yet. */
struct FloorBlock {
    qint64 firstFrame = 0;
    int frames = 0;
    /** Frame-major: frame i's power in every bin at [i·bins, (i+1)·bins). */
    std::vector<float> powers;
    /** The block's own noise level per bin. */
    std::vector<float> level;
};

/**
 * The per-frequency noise floor of a stream of frames, as a running percentile over time. Frames are
 * gathered in blocks of about a quarter of a second; a block's level in each bin is a low percentile of
 * its frames there, which calls (a small share of the time) leave untouched even when a bat calls
 * continuously on one frequency, and the floor of a block is the median of the levels of the five
 * blocks around it. A block is handed out once the two after it are complete, so the floor at the start
 * of a recording looks ahead as far as elsewhere; memory holds at most four blocks of frames.
 *
 * The percentile is read from a histogram of each bin's levels in steps of 1/8 octave of power
 * (0.38 dB), counted as frames arrive: sorting every bin's values at the end of each block would cost
 * more than the transforms.
 */
class NoiseFloorTracker {
public:
    NoiseFloorTracker(int binCount, int blockFrames);

    /** Adds the next frame: the power of each of binCount bins. */
    void add(const float* powers);
    /**
     * Moves the next block whose floor is known into `block`, with that floor (mean noise power per bin).
     * Once `finishing`, the last blocks are handed out with the neighbours they have. False when none is
     * ready.
     */
    bool takeReady(FloorBlock& block, std::vector<float>& floor, bool finishing);
    /** The first frame not handed out yet. */
    qint64 pendingFrom() const { return m_handedFrames; }
    /** The mean over all frames handed out of their floor in dB, per bin; empty before any. */
    std::vector<float> typicalFloorDb() const;

private:
    void closeBlock();

    int m_bins;
    int m_blockFrames;
    FloorBlock m_filling;
    std::deque<FloorBlock> m_complete;
    /** Levels of the (at most two) blocks handed out last, oldest first. */
    std::deque<std::vector<float>> m_past;
    qint64 m_handedFrames = 0;
    std::vector<double> m_floorDbSum;
    /** Per bin, the block's count of frames in each step of level, and the lowest and highest step used. */
    std::vector<quint16> m_histogram;
    std::vector<int> m_lowest;
    std::vector<int> m_highest;
    /** The last frame's step in each bin. */
    std::vector<int> m_steps;
};

} // namespace kolibra
