/*
 * Answers a range from the cache, from an identical read already running, or from a new call to
 * the source, in that order. The cache and the table of running reads serve one key at a time.
 * When a read settles, its result is cached and its table entry removed before the waiters are
 * told.
 */
#include "views/tiles/SpectrogramAudioReader.h"

namespace kolibra {

SpectrogramAudioReader::SpectrogramAudioReader(QObject* parent) : QObject(parent) {}

void SpectrogramAudioReader::setSource(AudioRangeReader readAudioRange, double sampleRate) {
    m_readAudioRange = std::move(readAudioRange);
    m_sampleRate = sampleRate;
}

QFuture<RangeResult> SpectrogramAudioReader::readCachedSpectrogramAudioRange(const QString& path,
                                                                             qint64 startSample,
                                                                             qint64 sampleCount) {
    // Reads still running for the old key keep their outcome alive through their continuation, so
    // their waiters are answered all the same.
    if (path != m_servedKey) {
        m_cache.clear();
        m_inFlight.clear();
        m_servedKey = path;
    }
    if (std::optional<RangeResult> cached = m_cache.get(path, startSample, sampleCount, m_sampleRate)) {
        return QtFuture::makeReadyFuture(std::move(*cached));
    }
    const QString readKey = QStringLiteral("%1:%2:%3").arg(path).arg(startSample).arg(sampleCount);
    if (const auto shared = m_inFlight.constFind(readKey); shared != m_inFlight.constEnd()) {
        return (*shared)->waiter();
    }
    if (!m_readAudioRange) {
        return QtFuture::makeExceptionalFuture<RangeResult>(
            std::make_exception_ptr(std::runtime_error("No progressive audio source is available.")));
    }

    auto outcome = std::make_shared<SharedOutcome<RangeResult>>();
    QFuture<RangeResult> answer = outcome->waiter();
    // Entered before the source is called, so that finish finds the entry even if the call throws.
    m_inFlight.insert(readKey, outcome);
    // Only this read's own entry leaves the table: a new key may have emptied it meanwhile.
    const auto finish = [this, readKey, outcome] {
        if (const auto it = m_inFlight.constFind(readKey); it != m_inFlight.constEnd() && *it == outcome) {
            m_inFlight.erase(it);
        }
    };
    QFuture<RangeResult> read;
    try {
        read = m_readAudioRange(startSample, sampleCount);
    } catch (...) {
        finish();
        outcome->fail(std::current_exception());
        return answer;
    }
    whenSettled(
        read, this,
        [this, path, outcome, finish](const RangeResult& range) {
            // A read that ends after the key has changed still answers its waiters but stays out
            // of the new key's cache.
            if (path == m_servedKey) {
                m_cache.put(path, range);
            }
            finish();
            outcome->succeed(range);
        },
        [outcome, finish](std::exception_ptr error) {
            finish();
            outcome->fail(error);
        });
    return answer;
}

} // namespace kolibra
