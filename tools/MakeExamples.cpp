// Writes the bundled example recordings: three synthetic bat passes over background noise, 3 s at
// 384,000 Hz (bats-384k.wav), and the same samples declared at 38,400 Hz, as a time-expansion detector
// stores them (bats-te10-38k4.wav). Every build writes the same bytes (see ExampleRecording.h).

#include "ExampleRecording.h"
#include "audio/WavCodec.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

bool writeRecording(const QString& path, const std::vector<float>& samples, std::uint32_t rate) {
    const std::span<const float> channel(samples);
    const auto bytes = kolibra::encodeWavPcm16(std::span(&channel, 1), rate);
    QFile file(path);
    if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) {
        std::fprintf(stderr, "kolibra-make-examples: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: kolibra-make-examples OUTPUT_DIRECTORY\n", stderr);
        return 2;
    }
    const QString dir = QFile::decodeName(argv[1]);
    QDir().mkpath(dir);
    const std::vector<float> samples = kolibra::examples::synthesiseExample().samples;
    const bool ok = writeRecording(dir + QStringLiteral("/bats-384k.wav"), samples, 384'000) &&
                    writeRecording(dir + QStringLiteral("/bats-te10-38k4.wav"), samples, 38'400);
    return ok ? 0 : 1;
}
