/*
 * Rewrites a WAV file with one metadata chunk exchanged, without holding the samples in memory.
 * The container walk yields the chunks of the original, and the new file is planned as an ordered
 * list of pieces, each a byte range of the original or bytes made here. The container size is
 * summed from that list before the bytes after the container join it, then patched into the RIFF
 * header or the "ds64" piece. Copying comes last, so every earlier failure returns before a writer
 * exists.
 */
#include "host/WavChunkWriting.h"

#include "host/AtomicFileWriter.h"
#include "host/RegularFile.h"
#include "host/WavChunks.h"
#include "host/WavContainer.h"
#include "host/WavFileSource.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <vector>

namespace kolibra {
namespace {

/** A part of the new file: bytes of the original, or bytes made here. */
struct Piece {
    // Offset and length count only while `made` is empty; once it holds bytes, the range is
    // ignored.
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    QByteArray made;
};

QByteArray le32(std::uint32_t value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The size field holds the unpadded length, while the chunk takes up an even number of bytes: 5
// bytes of contents give a size of 5 and 8 + 5 + 1 = 14 bytes in all.
QByteArray chunkBytes(const QByteArray& id, const QByteArray& contents) {
    QByteArray bytes = id + le32(std::uint32_t(contents.size())) + contents;
    if (contents.size() % 2 != 0) {
        bytes.append('\0');
    }
    return bytes;
}

std::uint64_t pieceLength(const Piece& piece) {
    return piece.made.isEmpty() ? piece.length : std::uint64_t(piece.made.size());
}

Result<std::monostate> copyPieces(QFile& input, const std::vector<Piece>& pieces, const QString& path) {
    AtomicFileWriter writer(path);
    if (auto opened = writer.open(); !opened.ok()) {
        return opened;
    }
    constexpr std::uint64_t blockBytes = 1 << 20;
    QByteArray block;
    for (const Piece& piece : pieces) {
        if (!piece.made.isEmpty()) {
            if (auto written = writer.write(piece.made); !written.ok()) {
                return written;
            }
            continue;
        }
        // Ranges need not touch, because a dropped or replaced chunk leaves a gap, so each one
        // seeks to its own start.
        if (!input.seek(qint64(piece.offset))) {
            return Failure{input.errorString()};
        }
        for (std::uint64_t done = 0; done < piece.length;) {
            // A range of 2.5 MiB is copied as 1 MiB, 1 MiB and 0.5 MiB, so the samples never need
            // a buffer of their own size.
            const std::uint64_t size = std::min(blockBytes, piece.length - done);
            block.resize(qsizetype(size));
            if (input.read(block.data(), qint64(size)) != qint64(size)) {
                return Failure{QStringLiteral("The WAV file could not be read to its end.")};
            }
            if (auto written = writer.write(block); !written.ok()) {
                return written;
            }
            done += size;
        }
    }
    return writer.commit();
}

} // namespace

Result<std::monostate> replaceWavChunk(const QString& path, const QByteArray& id,
                                       const QByteArray& contents) {
    if (id.size() != 4 || isStructuralChunk(id)) {
        return Failure{QStringLiteral("Only a metadata chunk can be replaced.")};
    }
    QFile input;
    if (auto error = openRegularFile(input, path, QIODevice::ReadOnly)) {
        return Failure{*error};
    }
    WavFileSource source(input);
    const Result<WavContainerHeader> container = readWavContainer(source);
    if (!container.ok()) {
        return Failure{container.error()};
    }
    const WavContainerHeader& c = container.value();
    std::vector<WavChunkHeader> chunks;
    if (auto error = walkWavChunks(source, c, [&](const WavChunkHeader& chunk) {
            chunks.push_back(chunk);
            return true;
        })) {
        return Failure{*error};
    }
    // Everything before the container (a prefixed tag) and after it is kept as it was.
    std::vector<Piece> pieces{{0, c.start + 12, {}}};
    const QByteArray replacement = chunkBytes(id, contents);
    bool placed = false;
    // Zero means that no "ds64" was met: the contents of a chunk begin at offset 20 at the
    // earliest.
    std::uint64_t ds64Position = 0;
    std::uint64_t walked = c.start + 12;
    for (const WavChunkHeader& chunk : chunks) {
        // next() counts the pad byte of an odd chunk, which may lie past the container end for the
        // last one, so the range is cut there.
        const std::uint64_t end = std::min(chunk.next(), c.end);
        walked = end;
        if (chunk.id == id) {
            if (!std::exchange(placed, true)) {
                pieces.push_back({0, 0, replacement});
            }
            continue;
        }
        if (chunk.is("ds64")) {
            ds64Position = chunk.contents;
        }
        pieces.push_back({chunk.position, end - chunk.position, {}});
    }
    if (!placed) {
        pieces.push_back({0, 0, replacement});
    }
    // Starts at 4 for "WAVE" and skips piece 0, which holds the prefix and the 12-byte header. A
    // 24-byte "fmt " piece, a 108-byte "data" piece and a 14-byte new chunk give 4 + 24 + 108 + 14
    // = 150.
    std::uint64_t riffSize = 4;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        riffSize += pieceLength(pieces[i]);
    }
    // Added after the sum, so the tail stays out of the container size. It starts where the last
    // chunk ended and so also carries over leftover bytes too few for a chunk header.
    if (source.length() > walked) {
        pieces.push_back({walked, source.length() - walked, {}});
    }
    if (c.kind == WavContainer::Riff) {
        // 0xFFFFFFFF is ruled out as well, because that value marks a size held in "ds64".
        if (riffSize > 0xFFFFFFFEU) {
            return Failure{QStringLiteral("The WAV file would grow past the 4 GiB a RIFF file can hold.")};
        }
        QByteArray header(12, '\0');
        if (auto error = source.readAt(c.start, {reinterpret_cast<std::uint8_t*>(header.data()), 12})) {
            return Failure{*error};
        }
        qToLittleEndian(std::uint32_t(riffSize), header.data() + 4);
        // Splits the first piece so that the header can be made anew: behind a 10-byte tag, the
        // range of 22 bytes becomes one of 10 followed by 12 made bytes.
        pieces.front() = {0, c.start, {}};
        pieces.insert(pieces.begin() + 1, Piece{0, 0, header});
        if (c.start == 0) {
            pieces.erase(pieces.begin());
        }
    } else if (ds64Position != 0) {
        // RF64 and BW64 keep the RIFF size in the first eight bytes of "ds64".
        for (Piece& piece : pieces) {
            // Picks the piece of the "ds64" chunk itself, whose contents begin 8 bytes into it.
            // The patched copy keeps its length, so riffSize stays right.
            if (piece.made.isEmpty() && piece.offset + 8 <= ds64Position &&
                ds64Position < piece.offset + piece.length) {
                QByteArray bytes(qsizetype(piece.length), '\0');
                if (auto error = source.readAt(piece.offset, {reinterpret_cast<std::uint8_t*>(bytes.data()),
                                                              std::size_t(bytes.size())})) {
                    return Failure{*error};
                }
                qToLittleEndian(riffSize, bytes.data() + (ds64Position - piece.offset));
                piece.made = bytes;
            }
        }
    }
    return copyPieces(input, pieces, path);
}

} // namespace kolibra
