#pragma once

// What the benchmarks share: long recordings written to disk without holding them in memory, the
// process's peak memory, and medians of repeated timings.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

namespace kolibra::bench {

/** Fills `block` with the samples that start at frame `first`. */
using SampleFill = std::function<void(qint64 first, std::span<qint16> block)>;

/** A mono 16-bit PCM WAV file of `frames` samples at `rate`, written a million samples at a time. */
inline void writeMonoPcm16(const QString& path, quint32 rate, qint64 frames, const SampleFill& fill) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    QByteArray header(44, '\0');
    char* h = header.data();
    const auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, h + at); };
    const auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, h + at); };
    std::memcpy(h, "RIFF", 4);
    put32(4, quint32(36 + frames * 2));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(40, quint32(frames * 2));
    file.write(header);
    std::vector<qint16> block(1 << 20);
    for (qint64 done = 0; done < frames;) {
        const auto n = std::size_t(std::min<qint64>(qint64(block.size()), frames - done));
        fill(done, std::span(block.data(), n));
        file.write(reinterpret_cast<const char*>(block.data()), qint64(n) * 2);
        done += qint64(n);
    }
}

/** The most memory the process has held so far, in KiB (VmHWM); -1 when it cannot be read. */
inline qint64 peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

/** The middle value (the upper one of an even count); `values` must not be empty. */
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/** The median wall time of `runs` calls of `work`, in seconds. */
inline double medianSeconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return median(std::move(times));
}

} // namespace kolibra::bench
