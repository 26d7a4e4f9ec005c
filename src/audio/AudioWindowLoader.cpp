/*
 * Checks on each run whether the samples in memory still cover the middle of the view, and gets
 * another window if not. That window comes from the cache at once, or from the reader when the
 * timer runs out before another run. run() records the window it wants, request() the one being
 * read, and an answer is used only while both are the same window, so a newer run can outdate a
 * read without cancelling it.
 */
#include "audio/AudioWindowLoader.h"

#include "audio/AudioFileAccess.h"
#include "audio/FutureSupport.h"
#include "audio/TimelineReading.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

Q_LOGGING_CATEGORY(lcWindow, "kolibra.audio.window")

constexpr double minimumSpanSeconds = 2.0;
constexpr double maximumSpanSeconds = 8.0;

bool positiveFinite(double value) {
    return std::isfinite(value) && value > 0;
}

} // namespace

AudioWindowLoader::AudioWindowLoader(LoadTarget& target, QObject* parent, int waitMs)
    : QObject(parent), m_target(target) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(waitMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_wanted) {
            request(*m_wanted, m_timerReader, m_timerRate);
        }
    });
}

// At 48000 Hz, a 1 s view at 10 s in a sequence of 4800000 samples covers 480000 to 528000; the
// span is 2 s, so the window is 96000 samples from 456000, if one read may hold that many.
std::optional<AudioWindowRequest> AudioWindowLoader::wantedWindow(const AudioWindowInputs& in) {
    const double rate = in.sampleRate;
    if (!positiveFinite(rate) || in.total <= 0 || !positiveFinite(in.viewDuration) ||
        !std::isfinite(in.viewStart)) {
        return std::nullopt;
    }
    const qint64 total = in.total;
    const qint64 first = std::clamp<qint64>(qint64(std::floor(in.viewStart * rate)), 0, total);
    const qint64 last =
        std::max(first, std::min<qint64>(total, qint64(std::ceil((in.viewStart + in.viewDuration) * rate))));
    const double centre = double(first + last) / 2.0;
    const double span = std::min(maximumSpanSeconds, std::max(minimumSpanSeconds, 2.0 * in.viewDuration));
    // The window is one read of every channel: a file of many channels gets a shorter window.
    const qint64 frames = framesPerRead(int(std::max<std::size_t>(1, in.channels.size())));
    qint64 count = std::min({total, frames, std::max<qint64>(1, qint64(std::ceil(span * rate)))});
    // Near the end the window slides back rather than shrinks: with 480000 samples in all and
    // 96000 wanted, it starts at 384000 at the latest.
    const qint64 start = std::clamp<qint64>(qint64(std::floor(centre - double(count) / 2.0)), 0,
                                            std::max<qint64>(0, total - count));
    count = std::min(total - start, count);
    if (count <= 0) {
        return std::nullopt;
    }
    return AudioWindowRequest{in.key, start, count};
}

void AudioWindowLoader::run(const AudioWindowInputs& in) {
    // Another key means another sequence: the cached windows no longer apply, and clearing the
    // pending one makes a read still under way fail its test on arrival.
    if (!m_started || in.key != m_key) {
        m_started = true;
        m_key = in.key;
        m_cache.clear();
        m_pending.reset();
        m_timer.stop();
    }
    // Every run supersedes the previous one: its timer is cancelled and what it asked for is forgotten.
    m_timer.stop();
    m_wanted.reset();

    const qint64 loaded = in.channels.empty() ? 0 : in.channels.front().size();
    const bool partial = in.total > 0 && loaded > 0 && loaded < in.total;
    if (partial && !in.key.isEmpty() && positiveFinite(in.sampleRate)) {
        RangeResult current;
        current.channels = in.channels;
        current.startSample = in.windowStart;
        current.sampleCount = loaded;
        current.duration = double(loaded) / in.sampleRate;
        m_cache.put(in.key, current);
    }
    if (in.key.isEmpty() || !in.readAudioRange || !partial) {
        return;
    }
    // Only the middle of the view is tested, so its edges may lie outside the loaded samples
    // without causing a read.
    const double centre = std::floor((in.viewStart + in.viewDuration / 2.0) * in.sampleRate);
    if (centre >= double(in.windowStart) && centre < double(in.windowStart + loaded)) {
        return;
    }
    const std::optional<AudioWindowRequest> window = wantedWindow(in);
    if (!window) {
        return;
    }
    if (std::optional<RangeResult> cached =
            m_cache.get(in.key, window->start, window->count, in.sampleRate)) {
        m_target.setAudioWindow(cached->channels, cached->startSample);
        return;
    }
    // Set before the test below, so that a read already under way counts as wanted again and its
    // answer is accepted.
    m_wanted = window;
    if (m_pending == window) {
        // The same read is under way: let it finish rather than ask again.
        return;
    }
    m_timerReader = in.readAudioRange;
    m_timerRate = in.sampleRate;
    m_timer.start();
}

void AudioWindowLoader::request(const AudioWindowRequest& window, AudioRangeReader reader,
                                double sampleRate) {
    // Replaces the mark of an earlier read, whose answer is then ignored and whose settle() leaves
    // this one in place.
    m_pending = window;
    const auto stillWanted = [this, window] { return m_pending == window && m_wanted == window; };
    const auto settle = [this, window] {
        if (m_pending == window) {
            m_pending.reset();
        }
    };
    QFuture<RangeResult> answer;
    try {
        answer = reader(window.start, window.count);
    } catch (...) {
        answer = QtFuture::makeExceptionalFuture<RangeResult>(std::current_exception());
    }
    whenSettled(
        answer, this,
        [this, window, sampleRate, stillWanted, settle](const RangeResult& range) {
            if (stillWanted()) {
                RangeResult stored = range;
                stored.duration = sampleRate > 0 ? double(range.sampleCount) / sampleRate : 0.0;
                m_cache.put(window.key, stored);
                // The mark goes before the target is told, so a run started from within
                // setAudioWindow() finds no finished read still pending.
                settle();
                m_target.setAudioWindow(range.channels, range.startSample);
                return;
            }
            settle();
        },
        [this, stillWanted, settle](std::exception_ptr error) {
            // A failed read that is no longer wanted is not reported; either way a later run may
            // ask again.
            if (stillWanted()) {
                qCWarning(lcWindow) << "Unable to load the WAV range."
                                    << failureText(error, QStringLiteral("read failed"));
                m_target.showError(QStringLiteral("error.loadWavRange"));
            }
            settle();
        });
}

} // namespace kolibra
