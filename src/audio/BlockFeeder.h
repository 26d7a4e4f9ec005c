#pragma once

#include "audio/AudioOutput.h"

#include <QAudioFormat>
#include <QIODevice>
#include <vector>

namespace kolibra {

/**
 * The device an audio sink pulls from. The sink asks for any number of bytes; the feeder renders whole
 * blocks, converts them to the device's format and channel count, and never answers 0 bytes while
 * playing (the sink would go idle): a renderer that has nothing writes silence.
 */
class BlockFeeder : public QIODevice {
    Q_OBJECT

public:
    BlockFeeder(const QAudioFormat& format, int channels, int blockFrames, BlockRenderer render,
                QObject* parent = nullptr);

    /** Stops calling the renderer; what is still asked for is silence. */
    void disarm();

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void renderBlock();

    QAudioFormat m_format;
    int m_channels;
    int m_blockFrames;
    BlockRenderer m_render;
    std::vector<float> m_block;
    QByteArray m_pending;
    qsizetype m_pendingRead = 0;
};

} // namespace kolibra
