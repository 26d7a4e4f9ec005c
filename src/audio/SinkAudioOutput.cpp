/*
 * Connects a render callback to the default output device. Opening settles on a format, then
 * builds a stream whose sink pulls its bytes from a block feeder holding the renderer. The
 * stream's clock is the sink's count of processed microseconds, so it follows the output and not
 * the blocks rendered.
 */
#include "audio/SinkAudioOutput.h"

#include "audio/BlockFeeder.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>

namespace kolibra {

Q_LOGGING_CATEGORY(lcOutput, "kolibra.audio.output")

namespace {

class SinkStream : public AudioStream {
public:
    SinkStream(const QAudioDevice& device, const QAudioFormat& format, int channels, int blockFrames,
               BlockRenderer render)
        : m_rate(format.sampleRate()) {
        m_sink = new QAudioSink(device, format);
        m_feeder = new BlockFeeder(format, channels, blockFrames, std::move(render), m_sink);
        m_feeder->open(QIODevice::ReadOnly);
        m_sink->start(m_feeder);
        if (m_sink->error() != QAudio::NoError) {
            qCWarning(lcOutput) << "The audio output did not start; error" << m_sink->error();
        }
    }
    // The feeder is disarmed before the sink stops. The sink is deleted from the event loop, so it
    // outlives any call of its own that is still running.
    ~SinkStream() override {
        if (m_sink) {
            m_feeder->disarm();
            m_sink->stop();
            m_sink->deleteLater();
        }
    }

    double sampleRate() const override { return m_rate; }
    double time() const override { return m_sink ? double(m_sink->processedUSecs()) / 1e6 : 0.0; }

private:
    double m_rate;
    // Turns null by itself when the sink is destroyed elsewhere. The feeder pointer does not, so
    // the destructor checks this one first.
    QPointer<QAudioSink> m_sink;
    BlockFeeder* m_feeder = nullptr;
};

} // namespace

std::unique_ptr<AudioStream> SinkAudioOutput::open(int channels, int blockFrames, BlockRenderer render) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qCWarning(lcOutput) << "No audio output device: nothing is played.";
        return nullptr;
    }
    QAudioFormat format = device.preferredFormat();
    QAudioFormat floatFormat = format;
    floatFormat.setSampleFormat(QAudioFormat::Float);
    // Float is taken only if the device supports it at its preferred rate and channel count; else
    // the preferred format stays.
    if (device.isFormatSupported(floatFormat)) {
        format = floatFormat;
    }
    if (!format.isValid() || format.sampleRate() <= 0) {
        qCWarning(lcOutput) << "The audio output" << device.description() << "offers no usable format.";
        return nullptr;
    }
    return std::make_unique<SinkStream>(device, format, channels, blockFrames, std::move(render));
}

} // namespace kolibra
