/*
 * Puts a batch's recordings in a reproducible order, splits them among runs and derives output
 * names from paths. Ordering and the dropping of duplicates both go by the UTF-8 bytes of the
 * path. Slices are taken by position, so separate runs share the work without overlap only if each
 * starts from the same sorted list. The names are computed from strings alone, without looking at
 * the disk.
 */
#include "batch/RecordingList.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace kolibra {

QString modifiedText(qint64 msecsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

bool pathBefore(const QString& a, const QString& b) {
    // UTF-16 order differs from code point order only around surrogates; compare the UTF-8 bytes.
    return a.toUtf8() < b.toUtf8();
}

void sortByPath(std::vector<RecordingKey>& recordings) {
    std::vector<std::pair<QByteArray, RecordingKey>> keyed;
    keyed.reserve(recordings.size());
    for (RecordingKey& recording : recordings) {
        // The move happens inside the pair, after toUtf8() has read the path, so the recording is
        // still whole when its bytes are taken.
        keyed.emplace_back(recording.path.toUtf8(), std::move(recording));
    }
    // Stable, so that of several keys with one path the first given is the one unique() keeps.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto last = std::unique(keyed.begin(), keyed.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; });
    recordings.clear();
    for (auto it = keyed.begin(); it != last; ++it) {
        recordings.push_back(std::move(it->second));
    }
}

std::optional<Shard> parseShard(QStringView text) {
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0) {
        return std::nullopt;
    }
    bool indexOk = false;
    bool countOk = false;
    const int index = text.left(slash).toInt(&indexOk);
    const int count = text.mid(slash + 1).toInt(&countOk);
    // toInt takes a sign; a slice number never has one.
    if (!indexOk || !countOk || text.startsWith(u'+') || text.mid(slash + 1).startsWith(u'+') || index < 0 ||
        count < 1 || index >= count) {
        return std::nullopt;
    }
    return Shard{index, count};
}

std::vector<RecordingKey> shardOf(const std::vector<RecordingKey>& sorted, const Shard& shard) {
    std::vector<RecordingKey> slice;
    // Shard 1 of 3 over 7 recordings takes positions 1 and 4; an index past the end gives an empty
    // slice.
    for (std::size_t i = std::size_t(shard.index); i < sorted.size(); i += std::size_t(shard.count)) {
        slice.push_back(sorted[i]);
    }
    return slice;
}

QString mirroredPicturePath(const QString& folder, const QString& recordingPath) {
    QStringList kept;
    for (const QString& part : recordingPath.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            // A ".." with nothing left to remove is dropped, so the result stays under the folder:
            // "../a/../b.wav" ends up as "b.png" in it.
            if (!kept.isEmpty()) {
                kept.removeLast();
            }
        } else if (part != u".") {
            kept.append(part);
        }
    }
    QString relative = kept.join(u'/');
    const qsizetype dot = relative.lastIndexOf(u'.');
    // A dot that begins the file name is no extension: "a/.wav" becomes "a/.wav.png", and "a.b/c"
    // keeps its folder's dot.
    if (dot > relative.lastIndexOf(u'/') + 1) {
        relative.truncate(dot);
    }
    QString base = folder;
    while (base.size() > 1 && base.endsWith(u'/')) {
        base.chop(1);
    }
    return base + (base.endsWith(u'/') ? QString() : QStringLiteral("/")) + relative + QStringLiteral(".png");
}

QString errorsFilePath(const QString& output, const std::optional<Shard>& shard) {
    QString stem = output;
    while (stem.size() > 1 && stem.endsWith(u'/')) {
        stem.chop(1);
    }
    const qsizetype dot = stem.lastIndexOf(u'.');
    // Other suffixes stay, so a folder "site.3" gives "site.3.errors.csv".
    if (stem.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ||
        stem.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        stem.truncate(dot);
    }
    const QString slice = shard ? QStringLiteral("-%1-of-%2").arg(shard->index).arg(shard->count) : QString();
    return stem + QStringLiteral(".errors") + slice + QStringLiteral(".csv");
}

} // namespace kolibra
