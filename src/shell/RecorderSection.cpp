/*
 * Builds the recorder section row by row from the recording's metadata. GUANO fields come first,
 * each passing through labelOf() for its label and valueOf() for its value, followed by notes on
 * what could not be read or was cut short. Two summary rows on the file's chunks close the
 * section, each present only when it has something to list. Sizes and numbers go through the
 * formatters shared with the other sections.
 */
#include "shell/RecorderSection.h"

#include "shell/NumberFormat.h"

namespace kolibra {
namespace {

struct FieldLabel {
    const char* key;
    const char* labelKey;
};

// Pairs GUANO keys with label keys. The order here has no effect on display, since rows follow the
// order of the fields in the metadata. A key added here needs a translation under its label key.
constexpr FieldLabel kLabels[] = {
    {"GUANO|Version", textKey("modal.fileProperties.guano.version")},
    {"Timestamp", textKey("modal.fileProperties.guano.timestamp")},
    {"Make", textKey("modal.fileProperties.guano.make")},
    {"Model", textKey("modal.fileProperties.guano.model")},
    {"Serial", textKey("modal.fileProperties.guano.serial")},
    {"Firmware Version", textKey("modal.fileProperties.guano.firmwareVersion")},
    {"Hardware Version", textKey("modal.fileProperties.guano.hardwareVersion")},
    {"Original Filename", textKey("modal.fileProperties.guano.originalFilename")},
    {"Length", textKey("modal.fileProperties.guano.length")},
    {"Samplerate", textKey("modal.fileProperties.guano.sampleRate")},
    {"TE", textKey("modal.fileProperties.guano.timeExpansion")},
    {"Filter HP", textKey("modal.fileProperties.guano.filterHighPass")},
    {"Filter LP", textKey("modal.fileProperties.guano.filterLowPass")},
    {"Loc Position", textKey("modal.fileProperties.guano.position")},
    {"Loc Elevation", textKey("modal.fileProperties.guano.elevation")},
    {"Loc Accuracy", textKey("modal.fileProperties.guano.locationAccuracy")},
    {"Temperature Ext", textKey("modal.fileProperties.guano.temperatureExt")},
    {"Temperature Int", textKey("modal.fileProperties.guano.temperatureInt")},
    {"Humidity", textKey("modal.fileProperties.guano.humidity")},
    {"Species Auto ID", textKey("modal.fileProperties.guano.speciesAutoId")},
    {"Species Manual ID", textKey("modal.fileProperties.guano.speciesManualId")},
    {"Tags", textKey("modal.fileProperties.guano.tags")},
    {"Note", textKey("modal.fileProperties.guano.note")},
};

// The comparison is exact, including case and spaces. A key missing from the table is its own
// label, so unknown fields still get a row.
QString labelOf(const QString& key, const Translator& translator) {
    for (const FieldLabel& label : kLabels) {
        if (key == QLatin1StringView(label.key)) {
            return translator.t(QString::fromLatin1(label.labelKey));
        }
    }
    return key;
}

/** A well-known number in the interface's format with its unit; any other value as written. */
QString valueOf(const GuanoField& field, Language language) {
    const GuanoWellKnown* known = guanoWellKnown(field.key);
    const std::optional<QList<double>> numbers = guanoNumbers(field);
    // Both lookups must succeed before a value is reformatted. Text that yields no numbers is
    // shown as written, even under a well-known key.
    if (!known || !numbers) {
        return field.value;
    }
    // A position needs two numbers, as both entries are read without a check on the list's length.
    if (known->type == GuanoType::Position) {
        // The French decimal comma would make a comma between the two ambiguous.
        const QString separator = language == Language::Fr ? QStringLiteral(" ; ") : QStringLiteral(", ");
        // Six fraction digits are asked for because the default of three would round 45.123456 to
        // 45.123, a shift of some fifty metres in latitude. Trailing zeros are dropped: 45.5 and
        // 1.25 give "45.5, 1.25", or "45,5 ; 1,25" in French.
        return formatNumber(numbers->at(0), language, 6) + separator +
               formatNumber(numbers->at(1), language, 6);
    }
    const QString unit = QString::fromUtf8(known->unit);
    const QString number = formatNumber(numbers->at(0), language);
    return unit.isEmpty() ? number : number + u' ' + unit;
}

} // namespace

PropertySection recorderSection(const RecordingMetadata& metadata, const Translator& translator) {
    const Language language = translator.language();
    const QString guanoLabel = QStringLiteral("GUANO");
    PropertySection section{translator.t(u"modal.fileProperties.recorderSection"), {}};
    // Parsed GUANO data and the note on an unread block exclude each other; the size is asked for
    // only when there is no parsed data. With neither, the section has no GUANO row.
    if (metadata.guano) {
        const Guano& guano = *metadata.guano;
        for (const GuanoField& field : guano.fields) {
            section.rows.append({labelOf(field.key, translator), valueOf(field, language)});
        }
        // The note follows the fields that were kept and states the limit, not the number of
        // fields in the file.
        if (guano.fieldsTruncated) {
            section.rows.append({guanoLabel, translator.t(u"modal.fileProperties.guanoFieldsTruncated",
                                                          {{QStringLiteral("count"), kMaxGuanoFields}})});
        }
        // Content that isn't text takes precedence over an empty field list, so at most one of
        // these two explanations appears.
        if (guano.notText) {
            section.rows.append({guanoLabel, translator.t(u"modal.fileProperties.guanoNotText")});
        } else if (guano.fields.isEmpty()) {
            section.rows.append({guanoLabel, translator.t(u"modal.fileProperties.guanoUnreadable")});
        }
    } else if (const std::optional<std::uint64_t> size = metadata.unreadGuanoSize()) {
        section.rows.append(
            {guanoLabel, translator.t(u"modal.fileProperties.guanoTooLarge",
                                      {{QStringLiteral("size"), formatFileSize(*size, language)}})});
    }
    QStringList others = metadata.otherChunkIds();
    // The ellipsis tells the reader that the chunk list was cut short. It counts as an item, so
    // the row appears even if no other chunk was found in the part that was listed.
    if (metadata.chunks.listTruncated) {
        others.append(QStringLiteral("…"));
    }
    if (!others.isEmpty()) {
        section.rows.append(
            {translator.t(u"modal.fileProperties.otherChunks"), others.join(QStringLiteral(", "))});
    }
    QStringList unkept;
    for (const WavChunk& chunk : metadata.chunks.chunks) {
        // A chunk without contents is named with its size, for example "LIST (2.0 KB)" for 2048
        // bytes. Both texts go into a single arg() call, so a percent sign in an id read from the
        // file isn't taken for a placeholder.
        if (!chunk.contents) {
            unkept.append(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(chunk.id),
                                                        formatFileSize(chunk.size, language)));
        }
    }
    // Chunks beyond the cut may also be without contents, so this list gets the same mark.
    if (metadata.chunks.listTruncated) {
        unkept.append(QStringLiteral("…"));
    }
    if (!unkept.isEmpty()) {
        section.rows.append(
            {translator.t(u"modal.fileProperties.chunksNotKept"), unkept.join(QStringLiteral(", "))});
    }
    return section;
}

} // namespace kolibra
