/*
 * Shows the file properties panel over a plain window and checks its size, its texts, its wrapping
 * and the ways to close it. Input is built in memory by someFile() and adjusted by the tests that
 * need something special; labelTexts() gathers what a panel displays. The panel widget itself is
 * the backdrop covering the window, while panel() returns the box inside it, so sizes are measured
 * on the latter.
 */
#include "shell/ui/FilePropertiesPanel.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

FilePropertiesInput someFile() {
    FilePropertiesInput input;
    // The last value is the size in bytes, which appears as "1000 B" or "1000 octets".
    input.file = {QStringLiteral("rec01.wav"), QStringLiteral("wav"), QStringLiteral("/data"), 0, 0, 1000};
    input.sampleRate = 384'000;
    input.channelCount = 1;
    return input;
}

// Labels come first and text fields after them, so the order is not the one on screen. The list
// holds whole texts, so a search in it must name a complete one.
QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const QTextEdit* value : widget.findChildren<QTextEdit*>()) {
        texts << value->toPlainText();
    }
    return texts;
}

TEST(FilePropertiesPanel, SizesItselfToTheWindowAndShowsBothLanguages) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Declared after its parent window, so it is destroyed first and the window does not delete it
    // a second time.
    FilePropertiesPanel panel(someFile(), Translator(Language::En), FilePropertiesPanel::Theme::Light,
                              &window);
    EXPECT_EQ(panel.geometry(), window.rect()); // the backdrop covers the window
    EXPECT_EQ(panel.panel()->width(), 560);
    window.resize(500, 400);
    QCoreApplication::processEvents();
    // The width is 560 unless the window less 32 pixels is smaller: 900 - 32 = 868 leaves 560,
    // while 500 - 32 = 468 takes over.
    EXPECT_EQ(panel.panel()->width(), 500 - 32);
    EXPECT_LE(panel.panel()->height(), 400 - 32);
    const QStringList english = labelTexts(panel);
    for (const char* text : {"File properties", "Name", "rec01.wav", "WAV audio file", "1000 B"}) {
        EXPECT_TRUE(english.contains(QString::fromUtf8(text))) << text;
    }

    // A second panel on the same window. Its texts are collected from its own children, so they do
    // not mix with the English ones.
    FilePropertiesPanel french(someFile(), Translator(Language::Fr), FilePropertiesPanel::Theme::Dark,
                               &window);
    const QStringList texts = labelTexts(french);
    for (const char* text : {"Nom", "Fichier audio WAV", "1000 octets"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(french.findChild<QPushButton*>(QStringLiteral("closeButton"))->text(),
              QStringLiteral("Fermer"));
}

TEST(FilePropertiesPanel, ALongPathWithoutSpacesWrapsInsideTheColumn) {
    QWidget window;
    window.resize(500, 700);
    window.show();
    FilePropertiesInput input = someFile();
    // 160 equal letters offer no place to break between words, so the field has to break inside
    // one.
    input.file.location = QStringLiteral("/data/") + QString(160, QLatin1Char('x'));
    FilePropertiesPanel panel(input, Translator(Language::En), FilePropertiesPanel::Theme::Light, &window);
    QCoreApplication::processEvents();
    const QList<QTextEdit*> values = panel.findChildren<QTextEdit*>();
    const auto location = std::find_if(values.begin(), values.end(), [&](const QTextEdit* value) {
        // Wrapping on screen adds no line breaks to the plain text, so the path still compares
        // equal as a whole.
        return value->toPlainText() == input.file.location;
    });
    ASSERT_NE(location, values.end());
    const QRect shown((*location)->mapTo(panel.panel(), QPoint(0, 0)), (*location)->size());
    EXPECT_TRUE(panel.panel()->rect().contains(shown));                        // nothing cut off at the right
    EXPECT_GT((*location)->height(), 3 * (*location)->fontMetrics().height()); // several lines
}

TEST(FilePropertiesPanel, BackdropAndBothButtonsCloseButThePanelDoesNot) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    const auto open = [&] {
        // Allocated on the heap because closing deletes the panel, which must not happen to an
        // object on the stack.
        return new FilePropertiesPanel(someFile(), Translator(Language::En),
                                       FilePropertiesPanel::Theme::Light, &window);
    };
    struct Gesture {
        const char* what;
        std::function<void(FilePropertiesPanel&)> act;
        bool closes;
    };
    const Gesture gestures[] = {
        {"press on the panel", [](FilePropertiesPanel& p) { QTest::mousePress(p.panel(), Qt::LeftButton); },
         false},
        {"press on the backdrop",
         [](FilePropertiesPanel& p) {
             // Without a position the press would land in the centre of the widget, so a point
             // near the corner is given to hit the backdrop.
             QTest::mousePress(&p, Qt::LeftButton, {}, {5, 5});
         },
         true},
        {"× button",
         [](FilePropertiesPanel& p) {
             QTest::mouseClick(p.findChild<QPushButton*>(QStringLiteral("closeIcon")), Qt::LeftButton);
         },
         true},
        {"Close button",
         [](FilePropertiesPanel& p) {
             QTest::mouseClick(p.findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
         },
         true},
    };
    for (const Gesture& g : gestures) {
        // Turns null when the panel is destroyed, which lets the test see whether the gesture
        // deleted it.
        QPointer<FilePropertiesPanel> panel = open();
        QSignalSpy closed(panel.data(), &FilePropertiesPanel::closed);
        g.act(*panel);
        EXPECT_EQ(closed.count(), g.closes ? 1 : 0) << g.what;
        // Carries out deletions requested with deleteLater() at once; processEvents() alone would
        // not do so here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(panel.isNull(), g.closes) << g.what;
        // Removes the panel that stayed open. For a closed one the pointer is null, and deleting
        // null does nothing.
        delete panel.data();
    }
}

TEST(FilePropertiesPanel, ARecorderSectionWithAHostileNoteStaysWithinTheWindow) {
    FilePropertiesInput input = someFile();
    WavChunkList list;
    // One "key: value" pair per line, with a note of five million characters.
    const QByteArray guano = "Make: Pettersson\nNote: " + QByteArray(5'000'000, 'w');
    list.chunks = {{QByteArray("guan"), std::uint64_t(guano.size()), false, guano}};
    WavMetadata header;
    header.sampleRate = 384'000;
    // Builds the recorder section straight from the chunk list, so no audio file is needed.
    input.recording = recordingMetadataFrom(list, header);
    QWidget window;
    window.resize(900, 700);
    window.show();
    FilePropertiesPanel panel(input, Translator(Language::En), FilePropertiesPanel::Theme::Light, &window);
    const QStringList texts = labelTexts(panel);
    for (const char* text : {"Recorder", "Make", "Pettersson", "Note"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    // The note arrives cut: a few thousand characters, not five million.
    qsizetype longest = 0;
    for (const QString& text : texts) {
        longest = std::max(longest, text.size());
    }
    // The longest text of the whole panel is the cut note, at the limit plus one character, so no
    // other text is longer.
    EXPECT_EQ(longest, kMaxGuanoValueChars + 1);
    // Even with the long note the box keeps to the window's height less 32, here 668.
    EXPECT_LE(panel.panel()->height(), 700 - 32);
}

} // namespace
} // namespace kolibra
