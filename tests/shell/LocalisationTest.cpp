#include "QtPrinters.h"
#include "shell/Dictionary.h"
#include "shell/NumberFormat.h"
#include "shell/Translator.h"
#include "support/test_paths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace kolibra;

namespace {

nlohmann::ordered_json sourceDictionary(const char* language) {
    QFile file(test::sourceDir() + QStringLiteral("/src/shell/i18n/%1.json").arg(QLatin1String(language)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language;
    return nlohmann::ordered_json::parse(file.readAll().toStdString());
}

QSet<QString> placeholders(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QSet<QString> names;
    for (const auto& match : pattern.globalMatch(text)) {
        names.insert(match.captured(1));
    }
    return names;
}

// The forms in which code names a text key (see Translator.h): t("key"), translate(language, "key")
// and textKey("key"), with the literal written at the call, optionally as a u"" literal.
QStringList keysUsedIn(const QString& source) {
    static const QRegularExpression usage(QStringLiteral(
        R"re(\b(?:t|translate|textKey)\(\s*(?:[\w.:>\-\[\]]+\s*(?:\(\))?\s*,\s*)?u?"([^"]*)")re"));
    QStringList keys;
    for (const auto& match : usage.globalMatch(source)) {
        keys.append(match.captured(1));
    }
    return keys;
}

} // namespace

TEST(Dictionaries, HoldTheSameKeysInTheSameOrder) {
    const auto english = sourceDictionary("en");
    const auto french = sourceDictionary("fr");
    // The 381 interface texts, the welcome screen's button that opens the example recording, the
    // table's two notices about a file read and saved in Windows-1252, the directory loading notice, and
    // the save's progress and its refusal of a file over 4 GiB, the table's section of the shortcut
    // list (its title and three lines), the table's refusal of a file too large for it and of an
    // import that ran out of memory, the sixteen column headers of the calls table, and the calls'
    // commands, dialog, list, progress and failure, with their section of the shortcut list, and the
    // recorder's metadata: the properties' Recorder section (its title, 23 field labels and 6 notes), the
    // unfinished-recording prompt, its failure and its notice, and the table's review: its bar (switch,
    // label column, values, pre-classification, advance, counts, the written labels and their failure)
    // and the labels of its commands, with their section of the shortcut list, and the table's page and
    // row-end keys in that list.
    ASSERT_EQ(english.size(), 504u);
    ASSERT_EQ(french.size(), english.size());
    auto e = english.begin();
    auto f = french.begin();
    for (; e != english.end(); ++e, ++f) {
        EXPECT_EQ(e.key(), f.key());
    }
}

TEST(Dictionaries, KeysAreDottedCamelCaseAndTextsAreFilledWithTheSamePlaceholders) {
    static const QRegularExpression keyShape(QStringLiteral("^[a-z][a-zA-Z0-9]*(\\.[a-z][a-zA-Z0-9]*)+$"));
    const auto english = Dictionary::of(Language::En);
    const auto french = Dictionary::of(Language::Fr);
    ASSERT_EQ(english->keys(), french->keys());
    for (const QString& key : english->keys()) {
        EXPECT_TRUE(keyShape.match(key).hasMatch()) << key.toStdString();
        const QString en = *english->find(key);
        const QString fr = *french->find(key);
        EXPECT_FALSE(en.trimmed().isEmpty()) << key.toStdString();
        EXPECT_FALSE(fr.trimmed().isEmpty()) << key.toStdString();
        EXPECT_EQ(placeholders(en), placeholders(fr)) << key.toStdString();
    }
}

TEST(Dictionaries, EmbeddedCopiesMatchTheSourceFiles) {
    for (const auto& [language, code] : {std::pair{Language::En, "en"}, std::pair{Language::Fr, "fr"}}) {
        const auto source = sourceDictionary(code);
        const auto embedded = Dictionary::of(language);
        ASSERT_EQ(embedded->keys().size(), qsizetype(source.size())) << code;
        for (const auto& [key, text] : source.items()) {
            const QString* found = embedded->find(QString::fromStdString(key));
            ASSERT_NE(found, nullptr) << key;
            EXPECT_EQ(found->toStdString(), text.get<std::string>()) << key;
        }
    }
}

TEST(Dictionaries, KeyScanRecognisesEveryUsageForm) {
    const QString sample = QStringLiteral(R"(
        label->setText(t("menu.file.open"));
        const QString title = translate(m_language, "window.powerSpectrum.title");
        translate(settings.language(), u"common.yes", {{"n", 1}});
        static constexpr const char* keys[] = {textKey("menu.edit.copy"), textKey( "menu.edit.cut" )};
        format("not.a.key"); at("neither.this");
    )");
    EXPECT_EQ(keysUsedIn(sample), (QStringList{"menu.file.open", "window.powerSpectrum.title", "common.yes",
                                               "menu.edit.copy", "menu.edit.cut"}));
}

TEST(Dictionaries, EveryKeyUsedInTheCodeExists) {
    const auto english = Dictionary::of(Language::En);
    const auto french = Dictionary::of(Language::Fr);
    QDirIterator files(test::sourceDir() + QStringLiteral("/src"), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    int checked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QString& key : keysUsedIn(QString::fromUtf8(file.readAll()))) {
            EXPECT_TRUE(english->contains(key) && french->contains(key))
                << "unknown text key \"" << key.toStdString() << "\" in " << file.fileName().toStdString();
            ++checked;
        }
    }
    // Translator.h documents the forms with real keys, so the scan always has something to check.
    EXPECT_GT(checked, 0);
}

TEST(Translate, FillsPlaceholdersByName) {
    struct Case {
        Language language;
        const char* key;
        TextParams params;
        QString expected;
    };
    const Case cases[] = {
        {Language::En, "table.defaultColumnName", {{"index", 3}}, "Column 3"},
        {Language::Fr, "table.defaultColumnName", {{"index", 3}}, "Colonne 3"},
        {Language::En, "modal.about.updateAvailable", {}, "Update {version} available."},
        {Language::Fr,
         "modal.about.updateAvailable",
         {{"version", "1.4.0"}},
         "Mise à jour 1.4.0 disponible."},
        // A field that names no placeholder is ignored; a placeholder without a field stays.
        {Language::En, "modal.about.updateAvailable", {{"other", 1}}, "Update {version} available."},
        {Language::En, "workspace.channel.multiple", {{"channels", 38400}}, "38400 channels"},
        {Language::En, "workspace.channel.multiple", {{"channels", 0.5}}, "0.5 channels"},
        {Language::En, "workspace.channel.multiple", {{"channels", 2.0}}, "2 channels"},
        {Language::En, "workspace.channel.multiple", {{"channels", 1e21}}, "1e+21 channels"},
        {Language::En, "workspace.channel.multiple", {{"channels", 1.5e-7}}, "1.5e-7 channels"},
        {Language::En, "workspace.channel.multiple", {{"channels", 1e-7}}, "1e-7 channels"},
        {Language::En, "workspace.channel.multiple", {{"channels", 0.000001}}, "0.000001 channels"},
        {Language::En, "workspace.channel.multiple", {{"channels", -0.0}}, "0 channels"},
        {Language::En, "workspace.channel.multiple", {{"channels", true}}, "true channels"},
        {Language::En,
         "settings.audio.summary",
         {{"sampleRate", "38 400"}, {"bits", 16}, {"channels", 2}},
         "The WAV declares 38 400 Hz · 16 bits · 2 channel(s). These values change the displayed "
         "interpretation without resampling the data."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translate(c.language, QString::fromLatin1(c.key), c.params), c.expected) << c.key;
    }
}

TEST(Translate, UnknownKeyComesBackAsItself) {
    EXPECT_EQ(translate(Language::Fr, u"no.such.key"), QStringLiteral("no.such.key"));
}

TEST(Translate, WindowContextFollowsItsLanguage) {
    Translator translator;
    EXPECT_EQ(translator.language(), Language::En);
    EXPECT_EQ(translator.locale(), QStringLiteral("en-US"));
    EXPECT_EQ(translator.t(u"common.yes"), QStringLiteral("Yes"));
    translator.setLanguage(Language::Fr);
    EXPECT_EQ(translator.locale(), QStringLiteral("fr-FR"));
    EXPECT_EQ(translator.t(u"common.yes"), QStringLiteral("Oui"));
}

TEST(Language, ParsesOnlyTheTwoCodes) {
    EXPECT_EQ(parseLanguage(u"fr"), Language::Fr);
    EXPECT_EQ(parseLanguage(u"en"), Language::En);
    for (const char16_t* other : {u"", u"FR", u"de", u"en-US", u" en"}) {
        EXPECT_EQ(parseLanguage(other), std::nullopt);
    }
    EXPECT_EQ(languageCode(Language::Fr), QStringLiteral("fr"));
    EXPECT_EQ(languageCode(Language::En), QStringLiteral("en"));
}

TEST(FormatNumber, GroupsWithPlainSpacesAndUsesTheLanguageDecimalMark) {
    struct Case {
        double value;
        Language language;
        int maxFraction;
        QString expected;
    };
    const Case cases[] = {
        {38400, Language::En, 3, "38 400"},
        {38400, Language::Fr, 3, "38 400"},
        {1411.2, Language::Fr, 3, "1 411,2"},
        {1411.2, Language::En, 3, "1 411.2"},
        {1234567.891, Language::En, 3, "1 234 567.891"},
        {999, Language::Fr, 3, "999"},
        {0, Language::Fr, 3, "0"},
        {1.23456, Language::En, 3, "1.235"},
        {0.0005, Language::En, 3, "0.001"}, // ties away from zero
        {2.5, Language::En, 0, "3"},
        {-2.5, Language::En, 0, "-3"},
        {-1234.5, Language::En, 3, "-1 234.5"},
        {-1234.5, Language::Fr, 3, "-1 234,5"},
        {12345.6789, Language::Fr, 3, "12 345,679"},
        {2.5, Language::Fr, 2, "2,5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatNumber(c.value, c.language, c.maxFraction), c.expected) << c.value;
    }
    EXPECT_EQ(formatNumber(2.5, Language::Fr, 2, 2), QStringLiteral("2,50"));
}
