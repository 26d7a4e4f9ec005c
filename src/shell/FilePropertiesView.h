#pragma once

#include "host/HostRecords.h"
#include "host/WavMetadata.h"
#include "metadata/RecordingMetadata.h"
#include "shell/Translator.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kolibra {

/** What the file properties window shows: the host's record (or the unsaved sequence's) and the document. */
struct FilePropertiesInput {
    FileProperties file;
    std::optional<WavMetadata> metadata;
    /** The document's sample rate, which the user may have overridden. */
    double sampleRate = 0.0;
    int channelCount = 0;
    /** The document's metadata consistency warning; empty when there is none. */
    QString warning;
    /** What the recorder wrote besides the samples: a "Recorder" section shows it. */
    RecordingMetadataPtr recording;
};

struct PropertyRow {
    QString label;
    QString value;
};

struct PropertySection {
    QString title;
    QList<PropertyRow> rows;
};

/** The sections of the window (File, Audio, and Recorder when there is recorder metadata), labels and
 *  values written in the translator's language. */
QList<PropertySection> filePropertiesSections(const FilePropertiesInput& input, const Translator& translator);

/** A byte count: "999 B", "1.5 KB", "1,5 Ko", "2.00 GB"... */
QString formatFileSize(std::uint64_t bytes, Language language);

/** Seconds since 1970 in local time, in the language's short date-and-time form; "Unavailable" when absent.
 */
QString formatFileTime(std::optional<std::uint64_t> seconds, const Translator& translator);

} // namespace kolibra
