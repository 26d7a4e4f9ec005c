#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace kolibra {

/** What tells a recording of a batch apart from a changed one: its path, size and modification time. */
struct RecordingKey {
    QString path;     ///< as walked from the inputs: a folder's path joined with the file's, cleaned
    qint64 size = 0;  ///< bytes
    QString modified; ///< UTC, ISO 8601 to the millisecond: "2024-05-01T22:13:05.123Z"

    bool operator==(const RecordingKey&) const = default;
};

/** The modification time of a key from milliseconds since 1970 (UTC). */
QString modifiedText(qint64 msecsSinceEpoch);

/**
 * The order of every batch output: paths compared as UTF-8 bytes, as `LC_ALL=C sort` orders them, so
 * that the same files give the same order on every machine and whatever the number of jobs.
 */
bool pathBefore(const QString& a, const QString& b);

/** Sorts by path and keeps one key per path (the same file named twice, or inside a folder also given). */
void sortByPath(std::vector<RecordingKey>& recordings);

/** One of N slices of the sorted list: the K-th takes every N-th recording from the K-th on. */
struct Shard {
    int index = 0; ///< K, from 0
    int count = 1; ///< N

    bool operator==(const Shard&) const = default;
};

/** "K/N" with 0 <= K < N, as a Slurm job array's task id over its size. */
std::optional<Shard> parseShard(QStringView text);

/**
 * The recordings of one shard. Taken every N-th rather than as a block, so that the slices of a survey
 * whose folders differ (short triggered files here, night-long ones there) take about the same time.
 */
std::vector<RecordingKey> shardOf(const std::vector<RecordingKey>& sorted, const Shard& shard);

/**
 * Where the picture of a recording goes: its path under `folder`, with ".png" for its extension. The
 * whole path is kept (a leading "/", "." and ".." dropped), so that the tree is mirrored and the name
 * is the same whether the recording came from a folder or was named on its own.
 */
QString mirroredPicturePath(const QString& folder, const QString& recordingPath);

/**
 * The errors file of a batch writing `output`: "calls.csv" gives "calls.errors.csv", a folder "pictures"
 * gives "pictures.errors.csv"; a shard's has its slice in the name, since shards may share an output.
 */
QString errorsFilePath(const QString& output, const std::optional<Shard>& shard);

} // namespace kolibra
