// The main window as a keyboard and pointer user meets it: the keys of disabled commands, the cursor
// mode before any file, heterodyne tuning over a selection, the power window as it opens, and the
// toolbar at the window's narrowest.
#include "shell/EventBus.h"
#include "shell/StorageKeys.h"
#include "shell/ui/ActionToolbar.h"
#include "shell/ui/SpinnerNotice.h"
#include "shell/ui/WindowRegistry.h"
#include "views/power/PowerSpectrumPage.h"
#include "views/power/PowerSpectrumPayload.h"
#include "views/power/ui/PowerSpectrumWindow.h"
#include "views/render/ui/GraphArea.h"
#include "views/render/ui/SpectrogramPanel.h"
#include "views/workspace/ui/WindowUnderTest.h"

#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::pcmMetadata;
using test::settle;

/** Counts the key presses that reach the object it watches. */
struct KeySpy : QObject {
    int presses = 0;
    // Returning false lets each event go on to the watched widget, so the spy changes nothing. A
    // key taken as a shortcut never becomes a KeyPress on the widget and is therefore not counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            // Ctrl pressed on its own is no command's key.
            presses += static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control ? 1 : 0;
        }
        return false;
    }
};

// Shows a window whose range requests are answered at once with a 40 kHz sine, while metadata
// requests wait for openRecording to answer them.
class MainWindowKeysTest : public ::testing::Test, protected test::WindowUnderTest {
protected:
    MainWindowKeysTest() {
        files.autoRange = [](const QString&, qint64 start, qint64 count) {
            RangeResult r;
            // Cuts the request at the end of the 384000-sample recording. A start of 383000 with a
            // count of 4096 gives 1000 samples, and a start beyond the end gives none instead of a
            // negative size.
            count = std::max<qint64>(0, std::min<qint64>(count, 384000 - start));
            std::vector<float> samples(static_cast<std::size_t>(count));
            for (qint64 i = 0; i < count; ++i) {
                // The phase follows the absolute sample position, so ranges fetched separately
                // join without a jump.
                samples[std::size_t(i)] =
                    float(0.5 * std::sin(2 * M_PI * 40000 * double(start + i) / 384000));
            }
            r.channels.emplace_back(std::move(samples));
            r.startSample = start;
            r.sampleCount = count;
            return QtFuture::makeReadyFuture(std::move(r));
        };
        window.show();
    }

    void openRecording(const QString& path = QStringLiteral("/rec/bat.wav")) {
        // The index is taken before opening, so the helper answers its own request even when
        // earlier ones exist. If the window asked for no metadata, at() throws instead of reading
        // past the end.
        const std::size_t call = files.metadataCalls.size();
        window.openFile(path);
        files.metadataCalls.at(call).answer(pcmMetadata(1, 384000, 384000));
        // Waits for both the end of loading and the first lane's panel, since tests use that panel
        // straight away. The lambda reads the window afresh on each try.
        ASSERT_TRUE(
            settle([this] { return !window.isBusy() && window.graphArea().spectrogramPanel(0); }, 5000));
    }
    // Turns fractions of the spectrogram box into a panel pixel, rounded to the nearest. The
    // vertical fraction counts from the top, where the frequency is highest: with a view up to 192
    // kHz, 0.75 lies at 48 kHz and 0.5 at 96 kHz.
    QPoint inBox(SpectrogramPanel* panel, double fx, double fy) {
        const QRect box = panel->boxRect();
        return QPoint(box.left() + int(std::lround(fx * box.width())),
                      box.top() + int(std::lround(fy * box.height())));
    }
    ActionToolbar& toolbar() { return *window.findChild<ActionToolbar*>(); }
};

TEST_F(MainWindowKeysTest, KeysOfDisabledCommandsAreTakenAndDoNothing) {
    // Shortcuts are matched only in an active window, so without this wait the keys would go
    // straight to the button and the test would say nothing about commands.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // No file: closing, next, previous, saving, deleting and silencing are disabled.
    QToolButton* zoomIn = toolbar().button(ActionId::ZoomIn);
    // The button has the focus and the spy sits on it, so a key that no command takes would be
    // counted here.
    zoomIn->setFocus();
    KeySpy spy;
    zoomIn->installEventFilter(&spy);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {{Qt::Key_Delete, {}}, {Qt::Key_Escape, {}}, {Qt::Key_N, {}},
                   {Qt::Key_B, {}},      {Qt::Key_M, {}},      {Qt::Key_S, Qt::ControlModifier}};
    for (const auto& press : presses) {
        QTest::keyClick(zoomIn, press.key, press.modifiers);
    }
    EXPECT_EQ(spy.presses, 0) << "no key of a disabled command reached the focused button";
    // No metadata was requested, so the next and previous keys did not try to open a file either.
    EXPECT_TRUE(files.metadataCalls.empty());
    EXPECT_FALSE(window.workspace().hasSequence());
    // A key that is no command's is still the focused widget's.
    QTest::keyClick(zoomIn, Qt::Key_Q);
    // Going from 0 to 1 also proves that the spy works, which gives the zero above its meaning.
    EXPECT_EQ(spy.presses, 1);
}

TEST_F(MainWindowKeysTest, TheCursorModeChosenWithoutAFileIsTheOneTheNextFileOpensWith) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QToolButton* measure = toolbar().button(ActionId::MeasureCursor);
    ASSERT_TRUE(measure->isEnabled());
    // The key goes to the window, not to the button, so the checked state must come back from the
    // command to the toolbar.
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(measure->isChecked());
    EXPECT_FALSE(toolbar().button(ActionId::SelectCursor)->isChecked());

    openRecording();
    // Opening a file must not put the pointer back into its default mode.
    EXPECT_EQ(window.view().interaction().mode, PointerMode::Measure);
    EXPECT_TRUE(measure->isChecked());
    SpectrogramPanel* panel = window.graphArea().spectrogramPanel(0);
    // The button's state alone would not prove the mode is in force, so a real click has to start
    // a measurement.
    QTest::mouseClick(panel, Qt::LeftButton, {}, inBox(panel, 0.5, 0.75));
    EXPECT_TRUE(window.view().interaction().measurementStart) << "a click measures";

    // And back, from the toolbar, with the sequence closed.
    window.actions().trigger(ActionId::CloseSequence);
    // Closing is waited for, so the click that follows acts on a window without a sequence.
    ASSERT_TRUE(settle([this] { return !window.workspace().hasSequence(); }, 5000));
    QTest::mouseClick(toolbar().button(ActionId::SelectCursor), Qt::LeftButton);
    EXPECT_EQ(window.view().interaction().mode, PointerMode::Navigate);
}

TEST_F(MainWindowKeysTest, WithTheHeterodyneOnAPressOnASelectionEdgeTunes) {
    openRecording();
    // The recording lasts one second, so the selection's end at 0.5 s falls at half the box width,
    // exactly where the press lands.
    window.view().dispatch(selection_action::SetRange{TemporalSelection{0.25, 0.5, 0, {}, {}}});
    ASSERT_TRUE(window.actions().trigger(ActionId::Heterodyne));
    ASSERT_TRUE(window.workspace().playback().heterodyneEnabled());
    SpectrogramPanel* panel = window.graphArea().spectrogramPanel(0);
    // On the selection's end, three quarters down: 48 kHz of a 0–192 kHz view.
    QTest::mousePress(panel, Qt::LeftButton, {}, inBox(panel, 0.5, 0.75));
    EXPECT_NEAR(window.workspace().playback().heterodyneFrequency(), 48000, 500);
    // The drag moves right and up at once. Its height of 0.5 stands for 96 kHz, and its sideways
    // move to 0.7 would drag the edge along if the press had grabbed the selection. The 500 Hz
    // margin allows for whole pixels.
    QTest::mouseMove(panel, inBox(panel, 0.7, 0.5));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, inBox(panel, 0.7, 0.5));
    EXPECT_NEAR(window.workspace().playback().heterodyneFrequency(), 96000, 500) << "the drag tuned";
    ASSERT_TRUE(window.view().selection().temporalSelection);
    EXPECT_DOUBLE_EQ(window.view().selection().temporalSelection->end, 0.5) << "the edge stayed";
}

TEST_F(MainWindowKeysTest, ThePowerWindowOpensOnTheComputingNoticeNeverAStaleCurve) {
    EventBus bus;
    window.connectWindows(bus, store);
    // The power window says goodbye on the bus: it goes before the bus does.
    const auto closePowerWindow =
        qScopeGuard([&] { delete window.windows()->find(windowTraits(WindowKind::PowerSpectrum).label); });
    openRecording();
    // The last curve stored came from another recording.
    PowerSpectrumPayload stale;
    stale.values = {{1000, -20}, {2000, -30}};
    stale.frequencyMin = 0;
    stale.frequencyMax = 192000;
    stale.interval = QStringLiteral("00:09.00000 — 00:09.50000");
    stale.settings.fftSize = 512;
    store.setItem(storageKey::powerSpectrum,
                  QString::fromUtf8(QJsonDocument(toJson(stale)).toJson(QJsonDocument::Compact)));
    // With loading stored as false, the two-point curve looks finished, so a window that simply
    // showed what is stored would draw it.
    store.setItem(storageKey::powerSpectrumLoading, QStringLiteral("false"));
    window.view().dispatch(selection_action::SetRange{TemporalSelection{0.25, 0.5, std::nullopt, {}, {}}});

    ASSERT_TRUE(window.actions().trigger(ActionId::PowerSpectrum));
    auto* power = qobject_cast<PowerSpectrumWindow*>(
        window.windows()->find(windowTraits(WindowKind::PowerSpectrum).label));
    ASSERT_NE(power, nullptr);
    // The test runs no event loop between the trigger and these checks, so they see the window as
    // it first opens.
    EXPECT_TRUE(power->page().isLoading());
    EXPECT_TRUE(power->page().shownPoints().empty()) << "no curve is drawn while it is computed";
    // A child widget counts as visible only once its window is shown, so the notice can be checked
    // only after this.
    power->show();
    EXPECT_TRUE(power->loadingNotice().isVisible());
    EXPECT_EQ(power->loadingNotice().text(), QStringLiteral("Computing curve..."));
    EXPECT_TRUE(power->loadingNotice().isSpinning());

    ASSERT_TRUE(settle([&] { return !power->page().isLoading(); }, 5000));
    ASSERT_TRUE(power->page().payload());
    // This is the selection from 0.25 to 0.5 s. The stale payload carried 9.0 to 9.5 s, so the
    // text tells which curve arrived.
    EXPECT_EQ(power->page().payload()->interval, QStringLiteral("00:00.25000 — 00:00.50000"));
    EXPECT_FALSE(power->page().shownPoints().empty());
    EXPECT_FALSE(power->loadingNotice().isVisible());
    EXPECT_FALSE(power->loadingNotice().isSpinning());
}

/** The visible controls of the toolbar, each with its rectangle in the toolbar. */
std::vector<std::pair<QWidget*, QRect>> toolbarControls(QWidget& toolbar) {
    std::vector<std::pair<QWidget*, QRect>> found;
    for (QWidget* widget : toolbar.findChildren<QWidget*>()) {
        // Containers are left out, because they would overlap their own children. isVisibleTo asks
        // about visibility relative to the toolbar, whether or not the window itself is on screen.
        if (widget->isVisibleTo(&toolbar) &&
            (qobject_cast<QToolButton*>(widget) || qobject_cast<QSlider*>(widget) ||
             qobject_cast<QLabel*>(widget))) {
            // Controls may be nested, so each position is mapped into toolbar coordinates;
            // geometry() would be relative to the direct parent and could not be compared.
            found.emplace_back(widget, QRect(widget->mapTo(&toolbar, QPoint(0, 0)), widget->size()));
        }
    }
    return found;
}

TEST_F(MainWindowKeysTest, TheToolbarNeverOverlapsItselfNarrowOrBesideTheUnfoldedExplorer) {
    openRecording();
    settings.setThreshold(-120);
    const struct {
        QSize window;
        bool explorerFolded;
        double explorerWidth;
    } layouts[] = {{{980, 640}, true, 260},
                   {{980, 640}, false, 260},
                   {{1440, 900}, false, 260},
                   {{1440, 900}, false, 520}};
    // Text widths differ between languages, so every layout is tried in both.
    for (const Language language : {Language::Fr, Language::En}) {
        settings.setLanguagePreference(language);
        for (const auto& layout : layouts) {
            SCOPED_TRACE(::testing::Message() << int(language) << " " << layout.window.width() << " folded "
                                              << layout.explorerFolded << " " << layout.explorerWidth);
            window.explorer().setWidth(layout.explorerWidth);
            window.explorer().setCollapsed(layout.explorerFolded);
            window.resize(layout.window);
            // Handling the first batch of events can post further layout requests, which the
            // second call delivers before anything is measured.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            ActionToolbar& bar = toolbar();
            const auto placed = toolbarControls(bar);
            // Keeps the loops below from passing merely because few or no controls were found.
            ASSERT_GT(placed.size(), 20u);
            for (std::size_t i = 0; i < placed.size(); ++i) {
                EXPECT_TRUE(bar.rect().contains(placed[i].second))
                    << placed[i].first->metaObject()->className() << " leaves the toolbar";
                // Starting at i + 1 compares each pair once: 21 controls make 210 pairs. Controls
                // that only touch pass, since a QRect ten pixels wide at 0 ends at 9 and its
                // neighbour starts at 10.
                for (std::size_t j = i + 1; j < placed.size(); ++j) {
                    EXPECT_FALSE(placed[i].second.intersects(placed[j].second))
                        << placed[i].first->metaObject()->className() << " overlaps "
                        << placed[j].first->metaObject()->className() << " at " << placed[i].second.x();
                }
            }
        }
    }
}

} // namespace
} // namespace kolibra
