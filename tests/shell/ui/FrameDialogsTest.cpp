/*
 * Drives the settings, about and release notes dialogs through their commands and checks what
 * reaches the settings model, the store and the host. One fixture joins in-memory storage, the
 * model, fake services, a translator and a dispatcher around FrameDialogs; a test triggers an
 * action, finds controls by object name and works them with simulated input. Values go from
 * control to draft, from draft to applied settings on Apply or Save, and on to the disk on Save.
 * Host requests collect in the fake until a test answers them, and events must then be processed
 * before the result is checked.
 */
#include "shell/ui/FrameDialogs.h"

#include "host/ProgramVersion.h"
#include "shell/ActionDispatcher.h"
#include "shell/FakeProgramServices.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "shell/StorageKeys.h"
#include "shell/Translator.h"
#include "shell/ui/AboutDialog.h"
#include "shell/ui/NumberField.h"
#include "shell/ui/ReleaseNotesDialog.h"
#include "shell/ui/SettingsDialog.h"
#include "shell/ui/UpdateBadge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeProgramServices;
using test::updateRecord;

// Members are built in declaration order, so the disk exists before the store, the store before
// the settings, and all of these before the dialogs that take them. GoogleTest makes a new fixture
// for each test, which therefore starts with an empty disk and unchanged settings.
class FrameDialogsTest : public ::testing::Test {
protected:
    FrameDialogsTest() {
        window.resize(1100, 900);
        window.show();
        // The dispatcher is declared after the dialogs, so the binding waits for the constructor
        // body, where both exist. Without it the triggers below would have no dialog operation to
        // run.
        dialogs.bindOperations(dispatcher);
    }

    // Queued events are delivered first, so the pointer reflects an opening or closing that
    // finishes through the event queue. Null means that no settings dialog is open.
    SettingsDialog* settingsDialog() {
        QCoreApplication::processEvents();
        return dialogs.settingsDialog();
    }
    // Gives null when no settings dialog is open, and also when the named child is missing or is
    // not of the requested type. Callers that dereference the result need the right panel open
    // first.
    template <typename Control> Control* control(const char* name) {
        return settingsDialog() ? settingsDialog()->findChild<Control*>(QString::fromLatin1(name)) : nullptr;
    }
    // Needs an open settings dialog, since the lookup dereferences it before anything is asserted.
    // The helpers return void because ASSERT_ macros leave by a plain return; such a failure ends
    // the helper, not the calling test.
    void click(const char* buttonName) {
        auto* button = settingsDialog()->findChild<QPushButton*>(QString::fromLatin1(buttonName));
        ASSERT_TRUE(button) << buttonName;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Imitates a user's choice by item data instead of by position, so a reordered list does not
    // matter.
    void choose(QComboBox* combo, const QVariant& value) {
        ASSERT_TRUE(combo);
        const int index = combo->findData(value);
        // findData gives -1 for a value that is not in the list.
        ASSERT_GE(index, 0) << value.toString().toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand for whatever listens to that signal.
        emit combo->activated(index);
    }

    // Shared with the backend that the store owns, so a test can read the write count and the
    // entries behind the store's back.
    std::shared_ptr<MemoryKvBackend::Disk> disk = std::make_shared<MemoryKvBackend::Disk>();
    KvStore store{std::make_unique<MemoryKvBackend>(disk)};
    SettingsModel settings{store};
    FakeProgramServices services;
    Translator translator{Language::En};
    // The leading 48000 is the document's sample rate, from which the spectrogram panel derives
    // its 24000 Hz bound.
    DocumentFacts facts{48000, 16, 2, 2, {0, 0}};
    QWidget window;
    // The facts are read through a callback, so the dialogs see the member's value at the time of
    // the call. Of the two palettes, "ember" has index 1. The two addresses are the ones that the
    // PublisherWebsite and Support commands open, in that order.
    FrameDialogs dialogs{window,
                         settings,
                         services,
                         translator,
                         [this] { return facts; },
                         {{"prism", "Prism", {{0, Qt::white}, {1, Qt::black}}},
                          {"ember", "Ember", {{0, Qt::white}, {1, Qt::red}}}},
                         {"https://site.example/", "https://site.example/help"}};
    // Every query gets a default DerivedState, so the commands triggered in these tests must be
    // available without an open file.
    ActionDispatcher dispatcher{[] { return DerivedState{}; }};
};

TEST_F(FrameDialogsTest, EachPanelOpensFromItsCommandWithItsControls) {
    struct Case {
        ActionId action;
        SettingsPanel panel;
        const char* title;
        std::vector<const char*> controls;
    };
    // Each row pairs a command with the panel it must show, the panel's English title and the
    // object names that other code may look up. Renaming a control means changing its name here
    // too.
    const std::vector<Case> cases{
        {ActionId::SettingsGeneral,
         SettingsPanel::General,
         "General",
         {"settings.general.dyslexic", "settings.theme.label", "settings.grid.vertical",
          "settings.grid.horizontal", "settings.grid.timeStep", "settings.grid.frequencyStep",
          "settings.grid.color", "settings.grid.opacity", "settings.audio.autoDetect",
          "settings.audio.applyExpansionToPlayback", "settings.audio.quickPreset",
          "settings.audio.sampleRate", "settings.audio.expansionFactor", "audioSummary",
          "calculatedSampleRate"}},
        {ActionId::SettingsSpectrogram,
         SettingsPanel::Spectrogram,
         "Spectrogram",
         {"spectrogramSummary", "settings.spectrogram.initialDuration", "settings.spectrogram.fftSize",
          "settings.spectrogram.overlap", "settings.spectrogram.window", "settings.spectrogram.frequencyMin",
          "settings.spectrogram.frequencyMax", "nyquist", "settings.spectrogram.threshold",
          "settings.spectrogram.contrast", "settings.spectrogram.palette", "settings.stereo.left",
          "settings.stereo.right"}},
        {ActionId::SettingsOscillogram,
         SettingsPanel::Oscillogram,
         "Oscillogram",
         {"settings.oscillogram.initialDuration", "settings.oscillogram.amplitudeScale",
          "settings.oscillogram.zeroLine", "settings.oscillogram.lines", "settings.stereo.left",
          "settings.stereo.right"}},
        {ActionId::SettingsPower,
         SettingsPanel::Power,
         "Power spectrum",
         {"settings.power.fftSize", "settings.power.window", "settings.power.logarithmic",
          "settings.power.continuousUpdate"}},
    };
    // Nothing closes the dialog between rounds, so from the second row on the command arrives
    // while the previous panel is still open and must switch to its own.
    for (const Case& c : cases) {
        ASSERT_TRUE(dispatcher.trigger(c.action));
        ASSERT_TRUE(settingsDialog());
        EXPECT_EQ(settingsDialog()->panel(), c.panel);
        // The model records the open panel as well, and the two must agree.
        EXPECT_EQ(settings.state().settingsPanel, c.panel);
        EXPECT_TRUE(settingsDialog()->findChild<QLabel*>("title")->text() == QString::fromUtf8(c.title));
        for (const char* name : c.controls) {
            EXPECT_TRUE(settingsDialog()->findChild<QWidget*>(QString::fromLatin1(name)))
                << c.title << ": " << name;
        }
    }
    // The spectrogram panel's bounds follow the document: Nyquist is half of 48 kHz.
    dispatcher.trigger(ActionId::SettingsSpectrogram);
    EXPECT_EQ(control<QLabel>("nyquist")->text(), "Nyquist: 24 000 Hz");
    EXPECT_EQ(control<NumberField>("settings.spectrogram.frequencyMax")->maximum(), 24000);
    // The lower bound stops one below the upper one, 24000 - 1 = 23999, so the minimum cannot
    // reach the Nyquist frequency.
    EXPECT_EQ(control<NumberField>("settings.spectrogram.frequencyMin")->maximum(), 23999);
    EXPECT_EQ(control<NumberField>("settings.spectrogram.frequencyMax")->value(),
              24000); // 0 means up to Nyquist
    EXPECT_EQ(control<QComboBox>("settings.spectrogram.palette")->itemIcon(1).isNull(), false);
}

TEST_F(FrameDialogsTest, ApplyCommitsToTheSessionKeepsTheDialogOpenAndStoresNothing) {
    dispatcher.trigger(ActionId::SettingsGeneral);
    choose(control<QComboBox>("settings.theme.label"), QStringLiteral("dark"));
    // The vertical grid starts switched off, so one click turns it on.
    control<QCheckBox>("settings.grid.vertical")->click();
    EXPECT_EQ(settings.draft().draftTheme, "dark");
    EXPECT_TRUE(settings.draft().draftShowVerticalGrid);
    EXPECT_EQ(settings.applied().theme, "auto"); // controls edit drafts only

    // The count is compared as well as the entries, because a write that left no entry behind
    // would not show in the entries alone.
    const int writesBefore = disk->writes;
    click("applyButton");
    EXPECT_EQ(settings.applied().theme, "dark");
    EXPECT_TRUE(settings.applied().showVerticalGrid);
    EXPECT_TRUE(settingsDialog()) << "Apply to session keeps the dialog open";
    EXPECT_EQ(disk->writes, writesBefore);
    EXPECT_TRUE(disk->entries.isEmpty());

    // Applying again commits the drafts as they are now.
    control<QCheckBox>("settings.grid.vertical")->click();
    click("applyButton");
    EXPECT_FALSE(settings.applied().showVerticalGrid);
    EXPECT_TRUE(disk->entries.isEmpty());
}

TEST_F(FrameDialogsTest, SaveAsDefaultStoresAndCloses) {
    dispatcher.trigger(ActionId::SettingsSpectrogram);
    choose(control<QComboBox>("settings.spectrogram.fftSize"), 2048);
    choose(control<QComboBox>("settings.spectrogram.palette"), QStringLiteral("ember"));
    control<QSlider>("settings.spectrogram.threshold")->setValue(-80);
    auto* maxField = control<NumberField>("settings.spectrogram.frequencyMax");
    // With the old text selected, the typed digits replace the 24000 shown there; otherwise they
    // would be inserted into it.
    maxField->setFocus();
    maxField->selectAll();
    QTest::keyClicks(maxField, "30000"); // above Nyquist: the commit clamps it
    // The draft keeps the number as typed. Saving clamps it to 48000 / 2 = 24000, which is the
    // value expected in the store below.
    EXPECT_EQ(settings.draft().draftFrequencyMax, 30000);

    // In this dialog the primary button saves: it commits the drafts, writes them to the store and
    // closes the panel.
    click("primaryButton");
    EXPECT_FALSE(settingsDialog());
    EXPECT_FALSE(settings.state().settingsPanel);
    EXPECT_EQ(settings.applied().spectral.fftSize, 2048);
    EXPECT_EQ(settings.applied().spectral.threshold, -80);
    EXPECT_EQ(settings.applied().spectrogramPalette, "ember");
    // A missing key becomes an empty string, so the checks below fail with a readable message
    // instead of reading an empty optional.
    const QString defaults = store.getItem(storageKey::defaults).value_or(QString());
    EXPECT_TRUE(defaults.contains(u"\"fftSize\":2048")) << defaults.toStdString();
    EXPECT_TRUE(defaults.contains(u"\"threshold\":-80")) << defaults.toStdString();
    // The values are split over two keys: the FFT size and the threshold are looked for under the
    // defaults, the palette and the frequency limit under the interface settings.
    const QString ui = store.getItem(storageKey::uiSettings).value_or(QString());
    EXPECT_TRUE(ui.contains(u"\"spectrogramPalette\":\"ember\"")) << ui.toStdString();
    EXPECT_TRUE(ui.contains(u"\"frequencyMax\":24000")) << ui.toStdString();
}

TEST_F(FrameDialogsTest, CancelCloseButtonAndBackdropDiscardTheDrafts) {
    // The ways to dismiss are kept as callables because each round has a new dialog, which must be
    // looked up at the moment of the press.
    const std::vector<std::function<void()>> dismissals{
        [this] { click("cancelButton"); },
        [this] { click("closeIcon"); },
        [this] {
            // The point (5, 5) lies near the dialog's corner, outside the panel frame, and so
            // counts as the backdrop.
            QTest::mouseClick(settingsDialog(), Qt::LeftButton, {}, QPoint(5, 5));
            QCoreApplication::processEvents();
        },
    };
    for (std::size_t i = 0; i < dismissals.size(); ++i) {
        dispatcher.trigger(ActionId::SettingsOscillogram);
        choose(control<QComboBox>("settings.oscillogram.amplitudeScale"), QStringLiteral("auto"));
        control<QCheckBox>("settings.oscillogram.lines")->click();
        // Makes sure that there is a changed draft to discard; without it the checks after the
        // dismissal would prove nothing.
        EXPECT_EQ(settings.draft().draftOscillogramAmplitudeScale, "auto");
        dismissals[i]();
        EXPECT_FALSE(settingsDialog()) << i;
        EXPECT_EQ(settings.applied().oscillogramAmplitudeScale, "fixed") << i;
        // The draft itself must return to the applied value, not just be left uncommitted, or the
        // next opening would show the abandoned choice.
        EXPECT_EQ(settings.draft().draftOscillogramAmplitudeScale, "fixed") << i;
        EXPECT_FALSE(settings.draft().draftOscillogramLines) << i;
        EXPECT_TRUE(disk->entries.isEmpty());
        // Reopening shows the applied values again.
        dispatcher.trigger(ActionId::SettingsOscillogram);
        EXPECT_EQ(control<QComboBox>("settings.oscillogram.amplitudeScale")->currentData().toString(),
                  "fixed");
        EXPECT_FALSE(control<QCheckBox>("settings.oscillogram.lines")->isChecked());
        // Closes the reopened dialog, so that the next round starts from a fresh opening.
        click("cancelButton");
    }
    // A press inside the panel is not a press on the backdrop.
    dispatcher.trigger(ActionId::SettingsOscillogram);
    // The press goes to the same dialog widget as the backdrop press, but at the centre of the
    // panel frame, so only the position tells the two apart.
    QTest::mouseClick(settingsDialog(), Qt::LeftButton, {},
                      settingsDialog()->panelFrame()->geometry().center());
    EXPECT_TRUE(settingsDialog());
}

// The preset is a remembered choice, not something worked out from the values alone: editing
// either field by hand turns it to "custom", even when the values end up matching a preset.
TEST_F(FrameDialogsTest, PresetChoiceFollowsTheInterpretationFields) {
    dispatcher.trigger(ActionId::SettingsGeneral);
    auto* preset = control<QComboBox>("settings.audio.quickPreset");
    auto* factor = control<NumberField>("settings.audio.expansionFactor");
    auto* calculated = control<QLabel>("calculatedSampleRate");
    EXPECT_EQ(preset->currentData().toString(), "time-expansion");
    // The sound format's rate times the expansion factor: 38400 * 10 = 384000. The audible preset
    // sets the factor to 1, which leaves 38400.
    EXPECT_EQ(calculated->text(), "Calculated sample rate: 384 000 Hz");

    choose(preset, QStringLiteral("audible"));
    EXPECT_FALSE(control<QCheckBox>("settings.audio.autoDetect")->isChecked());
    EXPECT_EQ(factor->value(), 1);
    EXPECT_EQ(calculated->text(), "Calculated sample rate: 38 400 Hz");

    // Ticking the box and back gives the audible pair again, yet the choice now says "custom".
    control<QCheckBox>("settings.audio.autoDetect")->click();
    control<QCheckBox>("settings.audio.autoDetect")->click();
    EXPECT_EQ(preset->currentData().toString(), "custom");
    choose(preset, QStringLiteral("time-expansion"));
    EXPECT_EQ(preset->currentData().toString(), "time-expansion");
    factor->stepBy(1); // 10.1
    EXPECT_DOUBLE_EQ(settings.draft().draftTimeExpansionFactor, 10.1);
    EXPECT_EQ(preset->currentData().toString(), "custom");
    // The step changed the factor alone; automatic detection stays as the preset set it, and one
    // differing field is enough for "custom".
    EXPECT_TRUE(settings.draft().draftAutoDetectTimeExpansion);

    // A new opening starts from the pair again.
    click("cancelButton");
    dispatcher.trigger(ActionId::SettingsGeneral);
    // The box is looked up again because the earlier pointers belong to the dialog that was just
    // closed.
    EXPECT_EQ(control<QComboBox>("settings.audio.quickPreset")->currentData().toString(), "time-expansion");
}

// A typed number goes to the draft without being limited; the limit is applied on commit. Stepping
// is limited in the field itself.
TEST_F(FrameDialogsTest, NumberFieldsTakeOutOfRangeTextForTheCommitToClamp) {
    dispatcher.trigger(ActionId::SettingsGeneral);
    auto* rate = control<NumberField>("settings.audio.sampleRate");
    rate->setFocus();
    rate->selectAll();
    QTest::keyClicks(rate, "0");
    EXPECT_EQ(settings.draft().draftSoundFormatSampleRate, 0);
    click("applyButton");
    // The typed 0 is raised to 1, the lowest sample rate that the commit lets through.
    EXPECT_EQ(settings.applied().soundFormatSampleRate, 1);
    // Stepping stays within the range, as a number entry does.
    rate->setValue(0);
    rate->stepBy(-1);
    EXPECT_EQ(rate->value(), 1);
    // A decimal comma is read like a point. Text that is no number, and empty text, give no value
    // at all, so they cannot be mistaken for 0.
    EXPECT_EQ(parseFieldNumber(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(parseFieldNumber(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(parseFieldNumber(QString()), std::nullopt);
}

// These commands change the applied settings directly, with no dialog open and no draft to commit.
TEST_F(FrameDialogsTest, QuickPresetsAndLanguagesActOnTheAppliedSettings) {
    // The time expansion pair is what the settings start with, so the audible preset comes first;
    // in this order each command has something to change.
    dispatcher.trigger(ActionId::PresetAudible);
    EXPECT_FALSE(settings.applied().autoDetectTimeExpansion);
    EXPECT_EQ(settings.applied().timeExpansionFactor, 1);
    dispatcher.trigger(ActionId::PresetTimeExpansion);
    EXPECT_TRUE(settings.applied().autoDetectTimeExpansion);
    EXPECT_EQ(settings.applied().timeExpansionFactor, 10);
    EXPECT_TRUE(disk->entries.isEmpty()); // presets are not stored
    dispatcher.trigger(ActionId::LanguageFrench);
    EXPECT_EQ(settings.applied().language, Language::Fr);
    EXPECT_EQ(store.getItem(storageKey::language), "fr"); // stored at once
}

TEST_F(FrameDialogsTest, OpenDialogsAreDrawnAgainInTheNewLanguage) {
    dispatcher.trigger(ActionId::SettingsPower);
    // Both dialogs are open together here, so one retranslation has to renew the two of them.
    dispatcher.trigger(ActionId::Version);
    // Changing the translator is not relied on to refresh open dialogs; retranslate is called for
    // that, and it must come after the change to pick up the new language.
    translator.setLanguage(Language::Fr);
    dialogs.retranslate();
    QCoreApplication::processEvents();
    ASSERT_TRUE(settingsDialog());
    // The renewed dialog must still show the panel that was open before.
    EXPECT_EQ(settingsDialog()->panel(), SettingsPanel::Power);
    EXPECT_EQ(settingsDialog()->findChild<QPushButton*>("cancelButton")->text(),
              translate(Language::Fr, u"settings.shell.cancel"));
    // The dialog is fetched again after retranslating instead of through a pointer taken before
    // it.
    ASSERT_TRUE(dialogs.aboutDialog());
    EXPECT_EQ(dialogs.aboutDialog()->findChild<QPushButton*>("checkUpdateButton")->text(),
              translate(Language::Fr, u"modal.about.checkUpdate"));
}

TEST_F(FrameDialogsTest, AboutShowsTheBuildsVersion) {
    const QString before = QCoreApplication::applicationVersion();
    // The application version is global to the process. It is put back as soon as the dialog is
    // built, before an assertion could leave the test and carry the false version into others.
    QCoreApplication::setApplicationVersion(QStringLiteral("0.0.1"));
    dispatcher.trigger(ActionId::Version);
    QCoreApplication::setApplicationVersion(before);
    ASSERT_TRUE(dialogs.aboutDialog());
    QStringList texts;
    for (const QLabel* label : dialogs.aboutDialog()->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(programVersion()));
    EXPECT_FALSE(texts.contains(QStringLiteral("0.0.1")));
}

// Walks one open dialog through idle, checking, update found, up to date and failed, answering one
// recorded request after another.
TEST_F(FrameDialogsTest, AboutDialogShowsEachUpdateState) {
    dispatcher.trigger(ActionId::Version);
    AboutDialog* about = dialogs.aboutDialog();
    ASSERT_TRUE(about);
    auto* check = about->findChild<QPushButton*>("checkUpdateButton");
    auto* status = about->findChild<QLabel*>("updateStatus");
    EXPECT_TRUE(about->statusText().isEmpty()); // idle
    EXPECT_TRUE(status->isHidden());
    // isVisibleTo asks whether the button would show if the dialog did, so the answer does not
    // depend on the dialog being on screen.
    EXPECT_FALSE(about->findChild<QPushButton*>("linkButton")->isVisibleTo(about));

    QTest::mouseClick(check, Qt::LeftButton);
    // The button stays disabled while a request is pending, so a second press cannot start another
    // check.
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(check->text(), "Checking...");
    EXPECT_EQ(about->statusText(), "Checking for updates...");
    // Asserted before indexing, because the next line reads the first recorded request.
    ASSERT_EQ(services.updateChecks.size(), 1u);
    // A filled optional means that an update exists. Further down, an empty optional stands for no
    // update and a Failure for a check that did not succeed.
    services.updateChecks[0].answer(std::optional(updateRecord("1.4.0", "https://site.example/k-1.4.0.deb")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(check->text(), "Check for updates");
    EXPECT_EQ(about->statusText(), "Update 1.4.0 available.");
    auto* download = about->findChild<QPushButton*>("linkButton");
    ASSERT_TRUE(download->isVisibleTo(about));
    QStringList texts;
    for (const QLabel* label : about->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains("1.4.0"));
    EXPECT_TRUE(texts.contains("Verdanta"));
    EXPECT_TRUE(texts.contains("Bioacoustic analysis software"));
    QTest::mouseClick(download, Qt::LeftButton);
    // The download button passes on the address from the answered record.
    EXPECT_EQ(services.openedUrls, std::vector<QString>{"https://site.example/k-1.4.0.deb"});

    QTest::mouseClick(check, Qt::LeftButton);
    services.updateChecks[1].answer(std::optional<UpdateRecord>());
    QCoreApplication::processEvents();
    EXPECT_EQ(about->statusText(), "Kolibra is up to date.");
    // The link from the previous answer must go away once a later check finds nothing.
    EXPECT_FALSE(download->isVisibleTo(about));

    QTest::mouseClick(check, Qt::LeftButton);
    // The expected warning has to be announced before it is logged. It carries the failure's own
    // text, "offline", while the dialog shows only the general sentence.
    QTest::ignoreMessage(QtWarningMsg, "Unable to check for application updates. offline");
    services.updateChecks[2].answer(Failure{"offline"});
    QCoreApplication::processEvents();
    EXPECT_EQ(about->statusText(), "Unable to check for updates.");

    // Closing by a press outside, and every opening starts idle.
    std::cerr << "geom " << about->geometry().width() << "x" << about->geometry().height() << " panel "
              << about->panelFrame()->geometry().x() << "," << about->panelFrame()->geometry().y() << " "
              << about->panelFrame()->width() << "x" << about->panelFrame()->height() << " visible "
              << about->isVisible() << std::endl;
    // The point (3, 3) is outside the panel frame, so the press counts as one on the backdrop.
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogs.aboutDialog());
    dispatcher.trigger(ActionId::Version);
    EXPECT_TRUE(dialogs.aboutDialog()->statusText().isEmpty());
}

TEST_F(FrameDialogsTest, ReleaseNotesOpenFromTheAboutDialog) {
    dispatcher.trigger(ActionId::Version);
    QTest::mouseClick(dialogs.aboutDialog()->findChild<QPushButton*>("releaseNotesButton"), Qt::LeftButton);
    ReleaseNotesDialog* notes = dialogs.releaseNotesDialog();
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->findChild<QLabel*>("title")->text(), "Latest update details");
    EXPECT_TRUE(notes->findChild<QLabel*>("notesHeading")->text().startsWith(u"Kolibra 1.3.0"));
    EXPECT_FALSE(notes->findChildren<QLabel*>("list").isEmpty());

    // Declared before the dialog so that it is destroyed after it. The dialog then detaches from
    // its parent first, and the parent does not try to delete an object on the stack.
    QWidget other;
    ReleaseNotesDialog empty(QString(), translator, &other);
    // Empty notes are shown as a hint instead of an empty list.
    EXPECT_EQ(empty.findChild<QLabel*>("hint")->text(), "No update details available.");
}

TEST_F(FrameDialogsTest, LinksAndBadgeOpenThroughTheHostAndReportFailures) {
    // The spy must exist before the failure is answered, since it records only signals emitted
    // after its creation.
    QSignalSpy errors(&dialogs, &FrameDialogs::errorShown);
    dispatcher.trigger(ActionId::PublisherWebsite);
    dispatcher.trigger(ActionId::Support);
    EXPECT_EQ(services.openedUrls,
              (std::vector<QString>{"https://site.example/", "https://site.example/help"}));
    QTest::ignoreMessage(QtWarningMsg,
                         "Unable to open the Verdanta website. Unable to open the external URL.");
    // Answers the first opening, the website; the support page's request stays pending and must
    // not report anything.
    services.urlOpenings[0].answer(Failure{"Unable to open the external URL."});
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 1);
    // The signal carries a translation key, not the finished text that appears in the log.
    EXPECT_EQ(errors[0][0].toString(), "error.openVerdanta");

    UpdateBadge* badge = dialogs.updateBadge();
    EXPECT_TRUE(badge->isHidden());
    // The badge stays hidden until a check has found an update; starting the check does not show
    // it.
    dialogs.updates().checkAtStartup();
    services.updateChecks[0].answer(std::optional(updateRecord("1.4.0", "https://site.example/new.deb")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "New version available!");
    EXPECT_EQ(badge->toolTip(), "Update 1.4.0 available.");
    QTest::mouseClick(badge, Qt::LeftButton);
    EXPECT_EQ(services.openedUrls.back(), "https://site.example/new.deb");
    QTest::ignoreMessage(QtWarningMsg, "Unable to open the update download URL. failed");
    // The latest opening is the one from the badge, after the website and the support page, so the
    // failure is reported with the download's own key.
    services.urlOpenings.back().answer(Failure{"failed"});
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.last()[0].toString(), "error.openUpdateDownload");
}

} // namespace
} // namespace kolibra
