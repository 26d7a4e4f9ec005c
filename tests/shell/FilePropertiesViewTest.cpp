#include "shell/FilePropertiesView.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

TEST(FilePropertiesView, SizesInBothLanguages) {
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

QString valueOf(const QList<PropertySection>& sections, int section, int row) {
    return sections.value(section).rows.value(row).value;
}

TEST(FilePropertiesView, RecordedFileWithAnOverriddenRate) {
    FilePropertiesInput input;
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
    EXPECT_EQ(valueOf(english, 1, 0), QStringLiteral("1 411.2 kbit/s"));       // rate × channels × 2
    EXPECT_EQ(valueOf(english, 1, 1), QStringLiteral("2"));
    EXPECT_EQ(valueOf(english, 1, 2), QStringLiteral("44 100 Hz")); // no override note without metadata
    EXPECT_EQ(valueOf(english, 1, 3), QStringLiteral("16 bits"));
    EXPECT_EQ(valueOf(filePropertiesSections(input, Translator(Language::Fr)), 1, 0),
              QStringLiteral("1 411,2 kbit/s"));
}

} // namespace
} // namespace kolibra
