// Plays through a real sound server: a private PulseAudio daemon with a null sink, whose monitor is
// recorded and measured.
#include "PlaybackFixtures.h"
#include "audio/PlaybackController.h"
#include "audio/SinkAudioOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::SignalSource;

/** A private sound server for this test alone, stopped when it goes. */
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        const QString home = m_dir.filePath(QStringLiteral("home"));
        const QString runtime = m_dir.filePath(QStringLiteral("xdg"));
        QDir().mkpath(home);
        QDir().mkpath(runtime);
        // The XDG convention requires a runtime directory to be accessible to its owner alone.
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_socket = runtime + QStringLiteral("/pulse/native");
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), home);
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Daemon and clients share this environment, so they meet at the same socket. Clients need
        // the unix: prefix, while the daemon's module takes the bare path.
        m_environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_socket);
        QProcess daemon;
        daemon.setProcessEnvironment(m_environment);
        // With daemonizing on, the launched process exits once the server is up or has failed, so
        // its exit code reports the startup. The -n option skips the default script, leaving just
        // the two modules named here, and the idle time of -1 keeps the server alive while no
        // client is connected.
        daemon.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("--daemonize=yes"), QStringLiteral("-n"),
                      QStringLiteral("--exit-idle-time=-1"),
                      QStringLiteral("--log-target=file:") + m_dir.filePath(QStringLiteral("pa.log")),
                      QStringLiteral("--load=module-native-protocol-unix socket=") + m_socket,
                      QStringLiteral("--load=module-null-sink sink_name=out rate=48000 norewinds=1 "
                                     "sink_properties=device.description=NullOut")});
        if (!daemon.waitForFinished(20000) || daemon.exitCode() != 0) {
            // The wording is significant: the test skips on a failure that starts with
            // "pulseaudio" and fails on any other, such as the pactl one below.
            m_failure = QStringLiteral("pulseaudio did not start: ") + daemon.errorString() + u' ' +
                        QString::fromLocal8Bit(daemon.readAllStandardError());
            return;
        }
        // Set before pactl is tried, so the destructor still shuts the daemon down when that step
        // fails.
        m_running = true;
        if (run(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), QStringLiteral("out")}) != 0) {
            m_failure = QStringLiteral("pactl could not reach the new pulseaudio");
        }
    }
    ~PrivateSoundServer() {
        // This runs before the members are destroyed, so the socket's directory still exists when
        // pactl connects.
        if (m_running) {
            run(QStringLiteral("pactl"), {QStringLiteral("exit")});
        }
    }

    /** Empty when the server runs. */
    const QString& failure() const { return m_failure; }
    const QProcessEnvironment& environment() const { return m_environment; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Answers the exit code, or -1 when the program could not be started or did not finish within
    // 20 s.
    int run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(program, arguments);
        return process.waitForFinished(20000) ? process.exitCode() : -1;
    }

private:
    // Declared first and so destroyed last; it takes the socket, the log and the recordings with
    // it.
    QTemporaryDir m_dir;
    QString m_socket;
    QProcessEnvironment m_environment;
    QString m_failure;
    bool m_running = false;
};

/** Records the null sink's monitor as mono 32-bit float at 48 kHz while it lives. */
class MonitorRecording {
public:
    MonitorRecording(const PrivateSoundServer& server, const QString& path) : m_path(path) {
        m_process.setProcessEnvironment(server.environment());
        m_process.start(QStringLiteral("parecord"),
                        {QStringLiteral("--device=out.monitor"), QStringLiteral("--file-format=wav"),
                         QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                         QStringLiteral("--channels=1"), path});
        // Waits for the process to launch, not for sound to flow; the test adds its own delay
        // before it starts playing.
        m_process.waitForStarted(5000);
    }
    /** Stops the recording and answers its samples. */
    std::vector<float> finish() {
        ::kill(pid_t(m_process.processId()), SIGINT);
        // Lets the recorder exit first, so that its last writes are in the file when it is read.
        m_process.waitForFinished(10000);
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll();
        // Searches for the chunk name instead of assuming a fixed header length. The samples begin
        // 8 bytes later, after the 4-byte name and the 4-byte size.
        const qsizetype data = bytes.indexOf("data");
        if (data < 0) {
            return {};
        }
        // The length comes from the file size, not from the chunk's size field: with the name at
        // byte 36 of a 444-byte file, 400 bytes remain, which are 100 floats.
        std::vector<float> samples(std::size_t((bytes.size() - data - 8) / 4));
        std::memcpy(samples.data(), bytes.constData() + data + 8, samples.size() * 4);
        return samples;
    }

private:
    QString m_path;
    QProcess m_process;
};

/** The recorded sound from its first audible sample on. */
std::vector<float> audiblePart(const std::vector<float>& recording) {
    // Drops the silence recorded before playback began. If no sample exceeds the threshold the
    // result is empty, which the test's length check reports as a silent recording.
    const auto first =
        std::find_if(recording.begin(), recording.end(), [](float s) { return std::abs(s) > 0.01F; });
    return {first, recording.end()};
}

TEST(PlaybackDevice, TheNullSinkHearsTheExpectedTones) {
    PrivateSoundServer server;
    if (!server.failure().isEmpty() && server.failure().startsWith(u"pulseaudio")) {
        GTEST_SKIP() << "No sound server to play through: " << server.failure().toStdString();
    }
    ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
    // Points this process at the private server too; it has to happen before the output below is
    // created and connects.
    qputenv("PULSE_SERVER", server.environment().value(QStringLiteral("PULSE_SERVER")).toLocal8Bit());

    struct Case {
        const char* name;
        double fileTone;
        bool heterodyne;
    };
    // A 38,400 Hz recording made by a time-expansion detector (factor 10): its 10 kHz tone played with
    // time expansion at rate 1 sounds at 1 kHz; its 3.1 kHz tone (31 kHz real) with a 30 kHz beat too.
    for (const Case& c : {Case{"time expansion", 10000, false}, Case{"heterodyne", 3100, true}}) {
        SignalSource signal({test::sine(c.fileTone, 38400, 4.0, 0.5)}, 38400);
        SinkAudioOutput output;
        PlaybackController controller(output);
        PlaybackInputs inputs;
        inputs.activePath = QStringLiteral("/tmp/example.wav");
        inputs.sourceKey = QStringLiteral("timeline-1");
        inputs.readAudioRange = signal.reader();
        inputs.channels = signal.sampleChannels();
        inputs.duration = signal.duration();
        inputs.sampleRate = 38400;
        inputs.applyTimeExpansionToPlayback = true;
        inputs.timeExpansionFactor = 10;
        inputs.soundFormatSampleRate = 38400;
        controller.installAudioPlayback(inputs.channels, 38400);
        controller.update(inputs);
        if (c.heterodyne) {
            controller.toggleHeterodyne();
            // Given in real hertz, so the factor of 10 is not applied to it as it is when tuning
            // at a file frequency.
            controller.setHeterodyneFrequency(30000);
        }

        MonitorRecording recording(server, server.path(QString::fromLatin1(c.name) + QStringLiteral(".wav")));
        // Gives the recorder time to attach to the monitor, so the start of the sound is not
        // missed.
        test::waitUntil([] { return false; }, 300);
        controller.togglePlayback();
        ASSERT_TRUE(test::waitUntil([&] { return controller.isPlaying(); })) << c.name;
        // Always answers false so that the full 1.5 s pass, with the playhead followed on each
        // turn of the event loop.
        test::waitUntil(
            [&] {
                controller.followPlayhead();
                return false;
            },
            1500);
        EXPECT_GT(controller.currentTime(), 0.0) << c.name;
        controller.stopPlayback();
        // Lets sound that is still buffered reach the monitor before the recording is stopped.
        test::waitUntil([] { return false; }, 300);
        const std::vector<float> heard = audiblePart(recording.finish());
        // Half a second at 48 kHz, which also guarantees the slice below stays in range, as it
        // ends at sample 21184.
        ASSERT_GT(heard.size(), 24000U) << c.name << ": the recording is silent";
        // Skips the first 0.1 s, where playback is still settling, and keeps about 0.34 s; the
        // frequency scan uses the last 8192 samples of it.
        const std::vector<float> middle(heard.begin() + 4800, heard.begin() + 4800 + 16384);
        EXPECT_GT(test::peak(middle), 0.1) << c.name;
        EXPECT_NEAR(test::dominantFrequency(middle, 48000, 100, 10000), 1000, 25) << c.name;
    }
}

} // namespace
} // namespace kolibra
