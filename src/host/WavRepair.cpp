/*
 * Rebuilds a WAV file whose declared sizes disagree with its bytes. Planning reads the chunks and
 * yields a list of pieces, each either new bytes or a range of the source, with a sentence for
 * each thing found wrong. Writing then copies that list in order and commits once all writes have
 * succeeded. The top-level command either stops after the plan (dry run) or picks a target path
 * first. The ranges are offsets into the source, so it must not change between planning and
 * copying.
 */
#include "host/WavRepair.h"

#include "host/AtomicFileWriter.h"
#include "host/FileExtension.h"
#include "host/KeptFileContent.h"
#include "host/PathRules.h"
#include "host/RegularFile.h"
#include "host/WavContainer.h"
#include "host/WavFileSource.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace kolibra {
namespace {

// Bounds the memory used while copying, since the samples may run to gigabytes.
constexpr std::uint64_t copyBlockBytes = 1024 * 1024;
// The largest size that a 32-bit RIFF field can hold.
constexpr std::uint64_t riffLimit = std::numeric_limits<std::uint32_t>::max();

// Shifts make the byte order independent of the machine: 0x01020304 gives 04 03 02 01.
QByteArray le32(std::uint32_t v) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = char((v >> (8 * i)) & 0xFF);
    }
    return out;
}

// The low half goes first, as little-endian order needs.
QByteArray le64(std::uint64_t v) {
    return le32(std::uint32_t(v)) + le32(std::uint32_t(v >> 32));
}

// The format fields that the checks and the frame arithmetic need. The byte rate is absent because
// the chunk itself is copied unchanged.
struct Format {
    std::uint16_t audioFormat = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

/** The same refusals as the header reader's, for a format the copy would still carry. */
std::optional<QString> formatRefusal(const Format& f) {
    if (f.audioFormat != 1 && f.audioFormat != 3) {
        return QStringLiteral("Unsupported WAV format %1. Use PCM or IEEE Float WAV.").arg(f.audioFormat);
    }
    // planWavRepair divides by blockAlign, so a zero has to be stopped here.
    if (f.channels == 0 || f.sampleRate == 0 || f.blockAlign == 0 || f.bitsPerSample == 0) {
        return QStringLiteral("The WAV metadata is incomplete.");
    }
    if ((f.bitsPerSample + 7U) / 8U * f.channels > f.blockAlign) {
        return QStringLiteral("The WAV sample alignment is invalid.");
    }
    return std::nullopt;
}

// The space counts as printable because identifiers such as "fmt " are padded with it.
bool isPrintableId(const std::uint8_t* id) {
    return std::all_of(id, id + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

// `position` is that of the header, so the contents begin 8 bytes later; `size` leaves out both
// the header and the pad byte.
struct Chunk {
    QByteArray id;
    std::uint64_t position = 0;
    std::uint64_t size = 0;
};

/** The chunk header at `position` with its declared 32-bit size; nothing when fewer than 8 bytes are left
 *  before `end`. */
Result<std::optional<Chunk>> chunkAt(WavByteSource& source, std::uint64_t position, std::uint64_t end) {
    // After a missing last pad byte, `position` can be one past `end`; adding 8 handles that,
    // where `end - position` would wrap. The declared size is not compared with `end` here:
    // callers do it.
    if (position + 8 > end) {
        return std::optional<Chunk>();
    }
    std::array<std::uint8_t, 8> bytes{};
    if (auto error = source.readAt(position, bytes)) {
        return Failure{*error};
    }
    return std::optional<Chunk>(Chunk{QByteArray(reinterpret_cast<const char*>(bytes.data()), 4), position,
                                      readLe32(bytes.data() + 4)});
}

/** Whether [from, end) holds whole chunks with printable identifiers and nothing else: an empty "data"
 *  chunk followed by real chunks rather than by samples. */
Result<bool> walksAsChunks(WavByteSource& source, std::uint64_t from, std::uint64_t end) {
    std::uint64_t position = from;
    // Twelve bytes holding "LIST", a size of 4 and 4 bytes of contents end exactly at `end` and
    // give true. Silent samples begin with zero bytes, which are no identifier, and give false at
    // once.
    while (position + 8 <= end) {
        std::array<std::uint8_t, 8> bytes{};
        if (auto error = source.readAt(position, bytes)) {
            return Failure{*error};
        }
        const std::uint64_t size = readLe32(bytes.data() + 4);
        // The loop condition leaves at least 8 bytes, so this subtraction cannot wrap.
        if (!isPrintableId(bytes.data()) || size > end - position - 8) {
            return false;
        }
        position += 8 + size + (size & 1U);
    }
    // A last pad byte may be missing; any other bytes left over are samples.
    return position >= end;
}

/** The pieces that copy a whole chunk with its header, and the pad byte an odd size needs (written
 *  anew: the original may end without it). */
void appendChunk(WavRepairPlan& plan, const Chunk& chunk) {
    plan.pieces.emplace_back(WavRepairPlan::SourceRange{chunk.position, 8 + chunk.size});
    if (chunk.size & 1U) {
        plan.pieces.emplace_back(QByteArray(1, '\0'));
    }
}

QString number(std::uint64_t value) {
    return QString::number(value);
}

} // namespace

// Works in four steps: find the format and data chunks, settle how many sample bytes are real,
// collect the chunks after them, then add up the sizes and emit the pieces. Nothing is written, so
// a dry run can use it too.
Result<WavRepairPlan> planWavRepair(WavByteSource& source) {
    const auto container = readWavContainer(source);
    if (!container) {
        return Failure{container.error()};
    }
    const std::uint64_t length = source.length();
    std::array<std::uint8_t, 4> riffField{};
    if (auto error = source.readAt(container->start + 4, riffField)) {
        return Failure{*error};
    }
    const std::uint32_t declaredRiff = readLe32(riffField.data());

    // Up to the samples, the chunks are walked to the end of the file: unfinished files often declare a
    // RIFF size of 0.
    std::optional<Format> format;
    // Kept apart from the other chunks so that the copy can put the format first, wherever it
    // stood.
    std::optional<Chunk> formatChunk;
    std::vector<Chunk> before;
    std::optional<Chunk> data;
    // Starts past the 12 bytes of container name, size and "WAVE". Ends at the first data chunk or
    // when no whole header is left.
    for (std::uint64_t position = container->start + 12; !data;) {
        auto next = chunkAt(source, position, length);
        if (!next) {
            return Failure{next.error()};
        }
        if (!next.value()) {
            break;
        }
        const Chunk chunk = *next.value();
        // Taken before the size check below: a data size past the end of the file is what the plan
        // repairs, while any other chunk must fit.
        if (chunk.id == "data") {
            data = chunk;
            break;
        }
        if (chunk.size > length - position - 8) {
            return Failure{
                QStringLiteral("The file ends inside its \"%1\" chunk, before the samples: there is "
                               "nothing to repair.")
                    .arg(QString::fromLatin1(chunk.id))};
        }
        if (chunk.id == "fmt " && chunk.size >= 16) {
            std::array<std::uint8_t, 40> bytes{};
            const std::size_t readLength = std::min<std::uint64_t>(chunk.size, bytes.size());
            if (auto error = source.readAt(position + 8, std::span(bytes).first(readLength))) {
                return Failure{*error};
            }
            const std::uint16_t tag = readLe16(bytes.data());
            format = Format{tag == 0xFFFE && chunk.size >= 40 ? readLe16(bytes.data() + 24) : tag,
                            readLe16(bytes.data() + 2), readLe32(bytes.data() + 4),
                            readLe16(bytes.data() + 12), readLe16(bytes.data() + 14)};
            // A later format chunk replaces an earlier one, so the last before the samples wins.
            formatChunk = chunk;
        } else if (chunk.id != "ds64") {
            before.push_back(chunk);
        }
        position += 8 + chunk.size + (chunk.size & 1U);
    }
    if (!data) {
        return Failure{
            QStringLiteral("The file ends before its data chunk: there are no samples to repair.")};
    }
    if (!format) {
        return Failure{
            QStringLiteral("The file has no format chunk before its samples: it cannot be repaired.")};
    }
    if (auto refusal = formatRefusal(*format)) {
        return Failure{*refusal};
    }

    WavRepairPlan plan;
    const std::uint64_t contents = data->position + 8;
    // Cannot wrap: the data header was read whole, so `contents` is at most `length`.
    const std::uint64_t available = length - contents;
    std::uint64_t declared = data->size;
    // The marker in the 32-bit field sends the reader to "ds64"; without a size there, the marker
    // counts as no size at all.
    const bool sizeInDs64 = declared == kSizeInDs64 && container->ds64DataSize;
    if (sizeInDs64) {
        declared = *container->ds64DataSize;
    }
    // With 1000 bytes declared and 600 present, the recording is unfinished and the 600 are used.
    bool unfinished = (declared == kSizeInDs64 && !sizeInDs64) || declared > available;
    // A size of 0 is ambiguous: the recorder may never have filled it in, or the chunk is truly
    // empty and others follow. What the bytes look like decides.
    if (declared == 0 && available > 0) {
        const auto chunks = walksAsChunks(source, contents, length);
        if (!chunks) {
            return Failure{chunks.error()};
        }
        unfinished = !chunks.value();
    }
    const std::uint64_t present = unfinished ? available : declared;
    // With 1003 bytes present and a blockAlign of 4, 1000 bytes are kept as 250 frames and 3 are
    // dropped.
    const std::uint64_t dataBytes = present - present % format->blockAlign;
    plan.sampleCount = dataBytes / format->blockAlign;
    if (unfinished) {
        const QString said = declared == kSizeInDs64 ? QStringLiteral("no size (0xFFFFFFFF)")
                                                     : QStringLiteral("%1 bytes").arg(number(declared));
        plan.fixes.append(
            QStringLiteral("The data chunk declared %1 but %2 bytes follow it: the copy declares "
                           "the %3 bytes of the %4 whole frames present.")
                .arg(said, number(available), number(dataBytes), number(plan.sampleCount)));
    }
    // Also applies to a complete file whose declared size is not a multiple of blockAlign.
    if (present > dataBytes) {
        plan.fixes.append(QStringLiteral("Dropped %1 trailing byte(s) of an incomplete last frame.")
                              .arg(number(present - dataBytes)));
    }

    // After complete samples, the chunks that follow them stay, up to the declared end when it makes sense.
    std::vector<Chunk> after;
    // In an unfinished file everything up to the end counts as samples, so nothing can follow
    // them.
    if (!unfinished) {
        const std::uint64_t riffEnd = container->start + 8 + std::uint64_t(declaredRiff);
        const std::uint64_t dataEnd = contents + declared + (declared & 1U);
        // The declared RIFF end is used if it reaches the end of the samples and lies inside the
        // file. A RIFF size of 36 with samples ending at 1044 gives 44, so the file length is used
        // instead.
        const std::uint64_t end = riffEnd >= dataEnd && riffEnd <= length ? riffEnd : length;
        for (std::uint64_t position = dataEnd;;) {
            auto next = chunkAt(source, position, end);
            if (!next) {
                return Failure{next.error()};
            }
            if (!next.value()) {
                break;
            }
            const Chunk chunk = *next.value();
            if (chunk.size > end - position - 8) {
                plan.fixes.append(QStringLiteral("A \"%1\" chunk cut short after the samples was dropped.")
                                      .arg(QString::fromLatin1(chunk.id)));
                // Its size leads past the end, so no next header can be found from it.
                break;
            }
            // A second format or data chunk would take the place of the first for any reader.
            if (chunk.id == "fmt " || chunk.id == "data") {
                plan.fixes.append(QStringLiteral("A second \"%1\" chunk after the samples was dropped.")
                                      .arg(QString::fromLatin1(chunk.id)));
            } else if (chunk.id != "ds64") {
                after.push_back(chunk);
            }
            // Dropped chunks are stepped over too, so those behind them are still found.
            position += 8 + chunk.size + (chunk.size & 1U);
        }
    }

    // The sizes first: the header says them, and whether they fit RIFF decides the container.
    std::uint64_t bodySize = 4; // "WAVE"
    const auto chunkBytes = [](const Chunk& chunk) { return 8 + chunk.size + (chunk.size & 1U); };
    bodySize += chunkBytes(*formatChunk);
    for (const Chunk& chunk : before) {
        bodySize += chunkBytes(chunk);
    }
    // Counts the bytes kept, not those declared. A 16-byte format chunk and 1000 sample bytes give
    // 4 + 24 + 1008 = 1036.
    bodySize += 8 + dataBytes + (dataBytes & 1U);
    for (const Chunk& chunk : after) {
        bodySize += chunkBytes(chunk);
    }
    WavContainer kind = container->kind;
    // A RIFF original changes kind when its sizes no longer fit 32 bits; an RF64 or BW64 one keeps
    // its kind, however small.
    if (kind == WavContainer::Riff && (bodySize > riffLimit || dataBytes > riffLimit)) {
        kind = WavContainer::Rf64;
        plan.fixes.append(QStringLiteral("The samples pass 4 GiB: the copy is an RF64 file."));
    }
    const bool wide = kind != WavContainer::Riff;
    if (wide) {
        // The "ds64" chunk has an 8-byte header and 28 bytes of contents: three 64-bit sizes and a
        // 32-bit table length. It is added after the choice of container because a plain RIFF copy
        // has none.
        bodySize += 8 + 28;
    } else if (declaredRiff != bodySize) {
        plan.fixes.append(QStringLiteral("The RIFF size declared %1 bytes; the copy declares %2.")
                              .arg(number(declaredRiff), number(bodySize)));
    }

    // The narrowing loses nothing: a copy stays RIFF only while `bodySize` fits 32 bits. The wide
    // forms store the marker here and the real size in "ds64".
    QByteArray header = containerName(kind).toLatin1() + le32(wide ? kSizeInDs64 : std::uint32_t(bodySize)) +
                        QByteArray("WAVE");
    if (wide) {
        // The order is fixed: RIFF size, data size, sample count, then a table length of 0. The
        // chunk must come directly after "WAVE".
        header += QByteArray("ds64") + le32(28) + le64(bodySize) + le64(dataBytes) + le64(plan.sampleCount) +
                  le32(0);
    }
    // From here on the pieces must add up to what `bodySize` counted, so a piece added or left out
    // needs the same change above.
    plan.pieces.emplace_back(std::move(header));
    appendChunk(plan, *formatChunk);
    for (const Chunk& chunk : before) {
        appendChunk(plan, chunk);
    }
    plan.pieces.emplace_back(QByteArray("data") + le32(wide ? kSizeInDs64 : std::uint32_t(dataBytes)));
    // May have length 0 when not one whole frame is present; the copy loop then writes nothing for
    // it.
    plan.pieces.emplace_back(WavRepairPlan::SourceRange{contents, dataBytes});
    if (dataBytes & 1U) {
        plan.pieces.emplace_back(QByteArray(1, '\0'));
    }
    for (const Chunk& chunk : after) {
        appendChunk(plan, chunk);
    }
    // The name and the size field are not part of the RIFF size: a body of 1036 makes a file of
    // 1044 bytes.
    plan.outputSize = 8 + bodySize;
    return plan;
}

Json toJson(const RepairedCopy& copy) {
    Json fixes = Json::array();
    for (const QString& fix : copy.fixes) {
        fixes.push_back(toJson(fix));
    }
    Json json = Json::object();
    json["path"] = toJson(copy.path);
    json["fixes"] = std::move(fixes);
    json["sampleCount"] = copy.sampleCount;
    return json;
}

// Reverses toJson: each text goes back through fromJsonText, and a missing key throws from at().
RepairedCopy repairedCopyFromJson(const Json& json) {
    RepairedCopy copy;
    copy.path = fromJsonText(json.at("path"));
    for (const Json& fix : json.at("fixes")) {
        copy.fixes.append(fromJsonText(fix));
    }
    copy.sampleCount = json.at("sampleCount").get<std::uint64_t>();
    return copy;
}

// The refusals and the plan come before the writer exists, so a file that cannot or need not be
// repaired never reaches the output.
Result<RepairedCopy> writeRepairedCopy(const QString& input, const QString& output) {
    if (isSameFile(input, output)) {
        return Failure{QStringLiteral("The repaired copy cannot replace the original.")};
    }
    QFile file;
    if (auto error = openRegularFile(file, input, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return Failure{*error};
    }
    WavFileSource source(file);
    const Result<WavRepairPlan> plan = planWavRepair(source);
    if (!plan) {
        return Failure{plan.error()};
    }
    if (plan->fixes.isEmpty()) {
        return Failure{QStringLiteral("The WAV file is complete: it needs no repair.")};
    }
    AtomicFileWriter writer(output);
    // `written` carries the first failure through to the end: a failed open or write stops both
    // loops, skips the commit and is returned below.
    Result<std::monostate> written = writer.open();
    std::vector<std::uint8_t> block;
    for (const WavRepairPlan::Piece& piece : plan->pieces) {
        if (!written.ok()) {
            break;
        }
        if (const auto* bytes = std::get_if<QByteArray>(&piece)) {
            written = writer.write(std::span(bytes->constData(), std::size_t(bytes->size())));
            continue;
        }
        const auto& range = std::get<WavRepairPlan::SourceRange>(piece);
        for (std::uint64_t done = 0; done < range.length && written.ok();) {
            // A range of 2.5 MiB is read as blocks of 1, 1 and 0.5 MiB. The resize sets how much
            // readAt must deliver, since it fills the whole block or fails.
            block.resize(std::size_t(std::min(copyBlockBytes, range.length - done)));
            if (auto error = source.readAt(range.offset + done, block)) {
                // Leaves without a commit, so a partial copy does not take the output's name.
                return Failure{*error};
            }
            written = writer.write(std::span(reinterpret_cast<const char*>(block.data()), block.size()));
            done += block.size();
        }
    }
    if (written.ok()) {
        written = writer.commit();
    }
    if (!written.ok()) {
        return Failure{written.error()};
    }
    return RepairedCopy{output, plan->fixes, plan->sampleCount};
}

namespace {

QString repairedName(const QString& path, int n) {
    const QString stem = path::stem(path);
    return n == 1 ? QStringLiteral("%1-repaired.wav").arg(stem)
                  : QStringLiteral("%1-repaired-%2.wav").arg(stem).arg(n);
}

/** "rec-repaired.wav" beside `path`, or "rec-repaired-2.wav"… when that name is taken. */
QString besideName(const QString& folder, const QString& path) {
    // Counts up from the plain name, so an earlier repaired copy is kept rather than replaced.
    for (int n = 1;; ++n) {
        const QString candidate = path::join(folder, repairedName(path, n));
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
}

} // namespace

// The extension is checked before any file is opened. The dialog appears only for a real repair
// whose folder cannot take the copy.
Result<RepairedCopy> repairWavFile(DialogProvider& dialogs, const QString& path, bool dryRun) {
    if (!hasExtension(path, u"wav")) {
        return Failure{QStringLiteral("The file must use the .wav extension.")};
    }
    if (dryRun) {
        QFile file;
        if (auto error = openRegularFile(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            return Failure{*error};
        }
        WavFileSource source(file);
        const Result<WavRepairPlan> plan = planWavRepair(source);
        if (!plan) {
            return Failure{plan.error()};
        }
        // A complete file succeeds here with an empty list of fixes, whereas writeRepairedCopy
        // refuses it.
        return RepairedCopy{QString(), plan->fixes, plan->sampleCount};
    }
    const QString folder = path::parent(path).value_or(QString());
    // A bare file name has no parent folder, so the current directory is tested in its place.
    const QFileInfo folderInfo(folder.isEmpty() ? QStringLiteral(".") : folder);
    QString target;
    if (folderInfo.isDir() && folderInfo.isWritable()) {
        target = besideName(folder, path);
    } else {
        const std::optional<QString> chosen =
            dialogs.saveFile({QStringLiteral("Wave audio"), {QStringLiteral("wav")}}, repairedName(path, 1));
        if (!chosen) {
            return Failure{QString(kDialogCancelled)};
        }
        // "take" becomes "take.wav", while "take.flac" keeps its extension and is refused below.
        target = path::extension(*chosen) ? *chosen : *chosen + QStringLiteral(".wav");
        if (!hasExtension(target, u"wav")) {
            return Failure{QStringLiteral("The file must use the .wav extension.")};
        }
    }
    // The user may have chosen the original itself in the dialog; writeRepairedCopy refuses that.
    return writeRepairedCopy(path, target);
}

} // namespace kolibra
