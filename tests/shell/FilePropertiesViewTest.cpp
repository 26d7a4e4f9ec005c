/*
 * Checks the texts of the file properties in English and French. Apart from the size table, the
 * tests fill a FilePropertiesInput, pass it with a Translator to filePropertiesSections and read
 * rows back by position. The file section comes first and the audio section second; a recorder
 * section follows when the input carries recording metadata. The recorder cases build chunks in
 * memory and send them through recordingMetadataFrom, so reading the fields and showing them are
 * tested together.
 */
#include "shell/FilePropertiesView.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

// The unit is chosen from the byte count before rounding: 1048575 / 1024 is 1023.999, which prints
// as 1 024.0 KB, and one byte more moves to 1.0 MB. KB and MB show one decimal, GB shows two.
TEST(FilePropertiesView, SizesInBothLanguages) {
    // 64 bits wide, since the largest case, 5.25 × 1024³ = 5637144576, does not fit in 32 bits.
    constexpr std::uint64_t kib = 1024;
    const struct {
        std::uint64_t bytes;
        const char* english;
        const char* french;
    } cases[] = {
        {0, "0 B", "0 octets"},
        {1023, "1023 B", "1023 octets"}, // a plain integer, no grouping
        {1024, "1.0 KB", "1,0 Ko"},
        {1536, "1.5 KB", "1,5 Ko"},
        {kib * kib - 1, "1 024.0 KB", "1 024,0 Ko"}, // rounds up but keeps its unit
        {kib * kib, "1.0 MB", "1,0 Mo"},
        {kib * kib * kib - 1, "1 024.0 MB", "1 024,0 Mo"},
        {5 * kib * kib * kib + kib * kib * kib / 4, "5.25 GB", "5,25 Go"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFileSize(c.bytes, Language::En), QString::fromUtf8(c.english)) << c.bytes;
        EXPECT_EQ(formatFileSize(c.bytes, Language::Fr), QString::fromUtf8(c.french)) << c.bytes;
    }
}

// value() gives a default for a missing index, so an absent section or row yields an empty text
// and a failed comparison instead of an out-of-range access.
QString valueOf(const QList<PropertySection>& sections, int section, int row) {
    return sections.value(section).rows.value(row).value;
}

TEST(FilePropertiesView, RecordedFileWithAnOverriddenRate) {
    FilePropertiesInput input;
    // The two absent values become the "Unavailable" rows, and 2304044 / 1048576 = 2.197 becomes
    // "2.2 MB".
    input.file = {QStringLiteral("rec01.wav"),
                  QStringLiteral("wav"),
                  QStringLiteral("/data/night 1"),
                  std::nullopt,
                  std::nullopt,
                  2'304'044};
    WavMetadata metadata;
    metadata.channels = 1;
    metadata.sampleRate = 384'000;
    metadata.byteRate = 768'000;
    metadata.bitsPerSample = 16;
    input.metadata = metadata;
    // A tenth of the declared 384 000 Hz. Because the two rates differ, the rate row must name
    // both.
    input.sampleRate = 38'400; // the user's interpretation rate
    input.channelCount = 1;

    const auto english = filePropertiesSections(input, Translator(Language::En));
    ASSERT_EQ(english.size(), 2);
    EXPECT_EQ(english[0].title, QStringLiteral("File"));
    EXPECT_EQ(english[1].title, QStringLiteral("Audio"));
    const QStringList fileValues = {QStringLiteral("rec01.wav"),     QStringLiteral("WAV audio file"),
                                    QStringLiteral("/data/night 1"), QStringLiteral("Unavailable"),
                                    QStringLiteral("Unavailable"),   QStringLiteral("2.2 MB")};
    for (int row = 0; row < fileValues.size(); ++row) {
        EXPECT_EQ(valueOf(english, 0, row), fileValues[row]) << row;
    }
    // 768000 × 8 / 1000 = 6144. Computed from the user's rate it would be 38400 × 16 / 1000 =
    // 614.4, so this row shows that the override leaves the bit rate alone.
    EXPECT_EQ(valueOf(english, 1, 0), QStringLiteral("6 144 kbit/s")); // from the declared byte rate
    EXPECT_EQ(valueOf(english, 1, 1), QStringLiteral("1"));
    EXPECT_EQ(valueOf(english, 1, 2), QStringLiteral("38 400 Hz used (384 000 Hz declared)"));
    EXPECT_EQ(valueOf(english, 1, 3), QStringLiteral("16 bits"));

    const auto french = filePropertiesSections(input, Translator(Language::Fr));
    EXPECT_EQ(french[0].rows.value(0).label, QStringLiteral("Nom"));
    EXPECT_EQ(valueOf(french, 0, 1), QStringLiteral("Fichier audio WAV"));
    EXPECT_EQ(valueOf(french, 0, 3), QStringLiteral("Indisponible"));
    EXPECT_EQ(valueOf(french, 0, 5), QStringLiteral("2,2 Mo"));
    EXPECT_EQ(valueOf(french, 1, 2), QStringLiteral("38 400 Hz utilisés (384 000 Hz déclarés)"));
}

TEST(FilePropertiesView, UnsavedSequenceWithoutMetadata) {
    FilePropertiesInput input;
    // The type is already a readable text and is passed through, whereas "wav" in the test above
    // is turned into "WAV audio file".
    input.file = {QStringLiteral("Untitled.wav"),
                  QStringLiteral("Unsaved WAV sequence"),
                  QStringLiteral("Not saved"),
                  std::nullopt,
                  std::nullopt,
                  44 + 44'100 * 2 * 2};
    input.sampleRate = 44'100;
    input.channelCount = 2;
    const auto english = filePropertiesSections(input, Translator(Language::En));
    EXPECT_EQ(valueOf(english, 0, 1), QStringLiteral("Unsaved WAV sequence")); // other types as given
    // Without a declared byte rate it is computed: 44100 × 2 channels × 2 bytes × 8 bits = 1411200
    // bit/s. The factor of two bytes agrees with the "16 bits" shown further down.
    EXPECT_EQ(valueOf(english, 1, 0), QStringLiteral("1 411.2 kbit/s"));       // rate × channels × 2
    EXPECT_EQ(valueOf(english, 1, 1), QStringLiteral("2"));
    EXPECT_EQ(valueOf(english, 1, 2), QStringLiteral("44 100 Hz")); // no override note without metadata
    EXPECT_EQ(valueOf(english, 1, 3), QStringLiteral("16 bits"));
    EXPECT_EQ(valueOf(filePropertiesSections(input, Translator(Language::Fr)), 1, 0),
              QStringLiteral("1 411,2 kbit/s"));
}

// A chunk whose contents are in memory, with its size taken from them. Four bytes are read from id
// whatever its length, so it must have at least four characters.
WavChunk held(const char* id, const QByteArray& contents) {
    return {QByteArray(id, 4), std::uint64_t(contents.size()), false, contents};
}

FilePropertiesInput recordedWith(std::vector<WavChunk> chunks) {
    FilePropertiesInput input;
    input.file = {QStringLiteral("rec.wav"), QStringLiteral("wav"), QStringLiteral("/d"), 0, 0, 100};
    input.sampleRate = 384'000;
    input.channelCount = 1;
    WavChunkList list;
    list.chunks = std::move(chunks);
    WavMetadata header;
    // Equal to the input's own rate, so the header brings no second rate into the recorder cases.
    header.sampleRate = 384'000;
    input.recording = recordingMetadataFrom(list, header);
    return input;
}

QList<PropertyRow> recorderRows(const FilePropertiesInput& input, Language language) {
    const auto sections = filePropertiesSections(input, Translator(language));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // If the section is missing, value(2) gives no rows and the caller's size check fails.
    EXPECT_EQ(sections.size(), 3);
    return sections.value(2).rows;
}

TEST(FilePropertiesView, TheRecorderSectionShowsTheGuanoFieldsInBothLanguages) {
    // The Note field holds a backslash followed by n, not a line break, and must come out as two
    // lines. Two LIST chunks surround bext to show that a repeated name is listed once.
    const FilePropertiesInput input =
        recordedWith({held("guan", "GUANO|Version: 1.0\nMake: Wildlife Acoustics\nTE: 10\nLength: 12.5\n"
                                   "Loc Position: 45.5017 -73.5673\nTemperature Ext: 18.25\nHumidity: n/a\n"
                                   "Note: two\\nlines\nPET|Gain: 3 dB\n"),
                      held("LIST", "INFO"), held("bext", "b"), held("LIST", "INFO")});
    const QList<PropertyRow> english = recorderRows(input, Language::En);
    // Units are added to numeric values, as in "12.5 s", and the position pair is split at its
    // space. "n/a" gets no unit.
    const QList<PropertyRow> expected = {
        {"GUANO version", "1.0"},
        {"Make", "Wildlife Acoustics"},
        {"Time-expansion factor", "10"},
        {"Length", "12.5 s"},
        {"Position (latitude, longitude)", "45.5017, -73.5673"},
        {"Outside temperature", "18.25 °C"},
        {"Humidity", "n/a"}, // not a number: as written
        {"Note", "two\nlines"},
        {"PET|Gain", "3 dB"}, // a key outside the well-known ones, as written
        {"Other metadata", "LIST, bext"},
    };
    // Stops the test on a wrong count, so that the loop does not index past the end of the shorter
    // list.
    ASSERT_EQ(english.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(english[i].label, expected[i].label) << i;
        EXPECT_EQ(english[i].value, expected[i].value) << i;
    }
    const auto french = filePropertiesSections(input, Translator(Language::Fr));
    EXPECT_EQ(french[2].title, QStringLiteral("Enregistreur"));
    const QList<PropertyRow>& rows = french[2].rows;
    EXPECT_EQ(rows[1].label, QStringLiteral("Fabricant"));
    EXPECT_EQ(rows[3].value, QStringLiteral("12,5 s"));
    // French uses the comma for decimals, so the pair is separated by a semicolon.
    EXPECT_EQ(rows[4].value, QStringLiteral("45,5017 ; -73,5673"));
    EXPECT_EQ(rows[8].label, QStringLiteral("PET|Gain"));
    EXPECT_EQ(rows[9].label, QStringLiteral("Autres métadonnées"));

    // Without recorder metadata there is no such section.
    FilePropertiesInput plain = input;
    // The section depends on this pointer: a null one brings the result back to two sections.
    plain.recording = nullptr;
    EXPECT_EQ(filePropertiesSections(plain, Translator(Language::En)).size(), 2);
}

TEST(FilePropertiesView, HostileGuanoChunksAreShownCutOrRefusedByName) {
    struct Case {
        const char* name;
        std::vector<WavChunk> chunks;
        QList<PropertyRow> rows;
    };
    QByteArray fields;
    // One field more than the limit, so that the cut and its notice are both triggered.
    for (int i = 0; i < kMaxGuanoFields + 1; ++i) {
        fields += "K" + QByteArray::number(i) + ": v\n";
    }
    // The first chunk declares 100000000 bytes, 95.4 MB after division by 1048576, but carries no
    // contents, so the test allocates nothing of that size. The binary case passes its length of
    // 6, because its text starts with a zero byte and would otherwise be taken as empty.
    const Case cases[] = {
        {"100 MB, never read",
         {{QByteArray("guan"), 100'000'000, false, std::nullopt}},
         {{"GUANO", "The GUANO metadata (95.4 MB) is too large to be read: it is not shown."},
          {"Not kept when saving (too large)", "guan (95.4 MB)"}}},
        {"binary",
         {held("guan", QByteArray("\x00\x01\x02\xFFzz", 6))},
         {{"GUANO", "The GUANO metadata is binary data, not text: it is not shown."}}},
        {"no line break and no colon",
         {held("guan", QByteArray(100'000, 'x'))},
         {{"GUANO", "The GUANO metadata holds no readable field."}}},
    };
    for (const Case& c : cases) {
        const QList<PropertyRow> rows = recorderRows(recordedWith(c.chunks), Language::En);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].label, c.rows[i].label) << c.name;
            EXPECT_EQ(rows[i].value, c.rows[i].value) << c.name;
        }
    }
    const QList<PropertyRow> many = recorderRows(recordedWith({held("guan", fields)}), Language::En);
    // The 256 fields that are kept plus one row for the notice.
    ASSERT_EQ(many.size(), kMaxGuanoFields + 1);
    EXPECT_EQ(many.back().value, QStringLiteral("Only the first 256 fields are shown."));
    const QList<PropertyRow> longLine =
        recorderRows(recordedWith({held("guan", "Note: " + QByteArray(500'000, 'n'))}), Language::En);
    ASSERT_EQ(longLine.size(), 1);
    // The value is cut at the limit and gains one character, so 500000 characters do not reach the
    // view.
    EXPECT_EQ(longLine[0].value.size(), kMaxGuanoValueChars + 1);
}

} // namespace
} // namespace kolibra
