/*
 * Drives the edit dialog with simulated keys and clicks and checks it against the editor's state.
 * The editor holds the open popup and the typed values, while a dialog is a short-lived view of
 * them: closing the popup makes the dialog delete itself, and the next dialog is filled from the
 * editor again. Tests therefore hold dialogs through QPointer, which turns null on deletion, and
 * run the event loop until that happens. Widgets are mostly found by object name, so those names
 * are part of what the tests rely on.
 */
#include "audio/ui/EditDialog.h"

#include "audio/SelectionOnlyTarget.h"
#include "audio/ui/EditNumberField.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// The order of the members matters. The editor is built from the document and the view, so both
// come before it. The window comes last and is destroyed first, taking a dialog that is still open
// with it while the editor that dialog refers to is still alive.
struct Fixture {
    // The loader returns an empty future, so it delivers no audio; the samples come from
    // setChannels below.
    AudioDocument document{[](const QString&, qint64, qint64) { return QFuture<RangeResult>(); }};
    SelectionOnlyTarget view;
    AudioEditor editor{document, view};
    QWidget window;

    Fixture() {
        // One second of mono audio at a constant 0.5, long enough to hold the selection made in
        // the Apply test.
        const SampleChannels audio = {SampleArray(std::vector<float>(48'000, 0.5f))};
        document.setTimeline(timelineFromChannels(audio, 48'000));
        document.setSampleRate(48'000);
        document.setChannels(audio);
        window.resize(900, 600);
        window.show();
    }

    // Marks the popup as open in the editor before building the dialog, so that a later closePopup
    // has something to close. The window is passed as the parent; callers don't delete the result.
    EditDialog* open(EditPopup kind, Language language = Language::En) {
        editor.openPopup(kind);
        return new EditDialog(editor, kind, Translator(language), 48'000, EditDialog::Theme::Light, &window);
    }
};

QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

// Runs the event loop until the condition holds or five seconds have passed. The condition is read
// once more at the end, so the result is its final state, not merely whether the deadline was met.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Closed dialogs delete themselves later, which a loop of processEvents does not reach alone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

} // namespace

TEST(EditDialog, ShowsItsTextsInBothLanguages) {
    Fixture f;
    struct Case {
        EditPopup kind;
        Language language;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {EditPopup::Volume,
         Language::En,
         {"Adjust volume", "Selection volume (%)",
          "100% keeps the current level. A higher value increases the volume."}},
        {EditPopup::Volume, Language::Fr, {"Ajuster le volume", "Volume de la sélection (%)"}},
        {EditPopup::Filters,
         Language::En,
         {"Filters", "Band to remove", "Filter type", "Order", "Cutoff frequency (Hz)",
          "A higher order produces a steeper transition around the cutoff frequency."}},
        {EditPopup::Filters, Language::Fr, {"Filtres", "Bande à supprimer", "Fréquence de coupure (Hz)"}},
    };
    for (const Case& c : cases) {
        QPointer<EditDialog> dialog = f.open(c.kind, c.language);
        const QStringList texts = labelTexts(*dialog);
        for (const char* text : c.texts) {
            // The list is searched for a whole label text, so a label that merely contains the
            // expected words doesn't pass.
            EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
        }
        // The dialog covers the whole window, which is what lets a press beside its panel reach it
        // as a press on the backdrop.
        EXPECT_EQ(dialog->geometry(), f.window.rect());
        f.editor.closePopup();
        EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    }
    QPointer<EditDialog> french = f.open(EditPopup::Filters, Language::Fr);
    const auto* band = french->findChild<QComboBox*>(QStringLiteral("filterKind"));
    // The entry names the band to remove first and the filter second: removing the lower
    // frequencies is a high-pass.
    EXPECT_EQ(band->itemText(1), QStringLiteral("Fréquences inférieures · Passe-haut"));
    EXPECT_EQ(french->findChild<QComboBox*>(QStringLiteral("filterFamily"))->itemText(1), "Elliptic");
    EXPECT_EQ(french->findChild<QPushButton*>(QStringLiteral("applyButton"))->text(), "Appliquer");
}

TEST(EditDialog, ValuesStayForTheNextOpening) {
    Fixture f;
    QPointer<EditDialog> volume = f.open(EditPopup::Volume);
    auto* percent = volume->findChild<EditNumberField*>(QStringLiteral("volumePercent"));
    EXPECT_EQ(percent->text(), "100");
    const QWidget* focused = f.window.focusWidget();
    // Focus may be reported on the number field or on the line edit inside it, so either one
    // passes.
    EXPECT_TRUE(focused == percent || focused == percent->findChild<QLineEdit*>()) << "focused on opening";
    percent->findChild<QLineEdit*>()->selectAll();
    // The selected text is replaced by the typing, and the editor has the new value without Apply
    // being pressed.
    QTest::keyClicks(percent->findChild<QLineEdit*>(), "250");
    EXPECT_EQ(f.editor.state().volumePercent, 250);
    percent->findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(percent->findChild<QLineEdit*>(), Qt::Key_Backspace);
    EXPECT_EQ(f.editor.state().volumePercent, 0) << "an empty field reads as 0";
    QTest::keyClicks(percent->findChild<QLineEdit*>(), "75");
    // Escape closes the dialog but discards nothing: the 75 typed just before is what the next
    // dialog shows.
    QTest::keyClick(percent->findChild<QLineEdit*>(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return volume.isNull(); }));
    EXPECT_EQ(f.open(EditPopup::Volume)->findChild<EditNumberField*>(QStringLiteral("volumePercent"))->text(),
              "75");
    f.editor.closePopup();

    QPointer<EditDialog> filters = f.open(EditPopup::Filters);
    filters->findChild<QComboBox*>(QStringLiteral("filterKind"))->setCurrentIndex(1);
    filters->findChild<QComboBox*>(QStringLiteral("filterOrder"))->setCurrentIndex(3);
    auto* cutoff = filters->findChild<EditNumberField*>(QStringLiteral("filterFrequency"));
    // The highest cutoff is one hertz below half the sample rate: 48000 / 2 - 1 = 23999.
    EXPECT_EQ(cutoff->maximum(), 23'999);
    cutoff->findChild<QLineEdit*>()->selectAll();
    // A comma is read as the decimal separator even in the English dialog. 2500.5 has an exact
    // binary form, so the plain comparison below is sound.
    QTest::keyClicks(cutoff->findChild<QLineEdit*>(), "2500,5");
    const FilterSettings kept = f.editor.state().filter;
    EXPECT_EQ(kept.kind, FilterKind::Highpass);
    EXPECT_EQ(kept.order, 8);
    EXPECT_EQ(kept.frequency, 2500.5);
    f.editor.closePopup();
    EXPECT_TRUE(waitFor([&] { return filters.isNull(); }));
    EXPECT_EQ(f.open(EditPopup::Filters)->findChild<QComboBox*>(QStringLiteral("filterOrder"))->currentText(),
              "8");
}

TEST(EditDialog, ApplyNeedsASelectionAndTheBackdropCloses) {
    Fixture f;
    QPointer<EditDialog> dialog = f.open(EditPopup::Volume);
    // Without a selection, Apply leaves both the dialog and the editor's popup as they were.
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isNull());
    EXPECT_EQ(f.editor.state().editPopup, EditPopup::Volume);

    f.view.marks.selection = EditSelection{0.1, 0.2, 0};
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    // The edit may finish after the dialog has gone, so its undo entry is waited for separately.
    // The volume was never changed here, yet applying it still records one edit.
    EXPECT_TRUE(waitFor([&] { return f.document.state().undoHistory.size() == 1; })) << "the edit ran";

    // A press inside the panel keeps the dialog; one on the backdrop closes it.
    dialog = f.open(EditPopup::Filters);
    QTest::mousePress(dialog, Qt::LeftButton, {}, dialog->panel()->geometry().center());
    EXPECT_FALSE(dialog.isNull());
    QTest::mousePress(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    EXPECT_FALSE(f.editor.state().editPopup);
}
} // namespace kolibra
