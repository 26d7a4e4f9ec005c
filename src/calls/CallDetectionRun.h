#pragma once

#include "audio/TimelineReading.h"
#include "calls/CallDetection.h"

#include <QObject>
#include <memory>

namespace kolibra {

/** One detection over the open sequence: how it reads its samples and what it searches. */
struct CallDetectionJob {
    /** The progressive source `readAudioRange`, the reading path of the spectrogram tiles. */
    AudioRangeReader read;
    CallDetectionInput input;
    CallDetectionParameters parameters;
};

/**
 * Finds the calls of a sequence in the background. It reads the sequence chunk by chunk on the thread
 * it lives on (the UI thread), through the same source as the tiles, and hands each chunk to a worker
 * thread that detects and measures, so nothing heavy runs where it was started and memory stays bounded.
 * Ends once, through the event loop: `finished` with the result, or `failed` with the reason when a
 * read fails or the parameters are wrong. A cancelled run (cancel(), or its destruction: drop it when
 * the file changes) ends silently, and its worker stops before its next frame.
 */
class CallDetectionRun : public QObject {
    Q_OBJECT

public:
    explicit CallDetectionRun(CallDetectionJob job, QObject* parent = nullptr);
    ~CallDetectionRun() override;

    void start();
    void cancel();
    bool isRunning() const;

signals:
    /** The share of the range searched so far, 0 to 1. */
    void progressed(double fraction);
    void finished(const kolibra::CallDetectionResult& result);
    void failed(const QString& reason);

private:
    struct State;

    void pump();
    void received(RangeResult piece, qint64 expected);
    void fail(const QString& reason);

    CallDetectionJob m_job;
    std::shared_ptr<State> m_state;
};

} // namespace kolibra
