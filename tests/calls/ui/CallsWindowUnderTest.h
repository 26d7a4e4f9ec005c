#pragma once

#include "audio/WavCodec.h"
#include "calls/ui/CallsDialog.h"
#include "calls/ui/CallsPanel.h"
#include "calls/ui/CallsWindowSide.h"
#include "shell/EventBus.h"
#include "support/test_paths.h"
#include "table/FakeTableFiles.h"
#include "views/render/ui/GraphArea.h"
#include "views/workspace/ui/WindowUnderTest.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra::test {

/**
 * A main window with its calls, over the bundled example recording: the fake host answers its reads from
 * the file's samples, or parks them while `holdReads` is set.
 */
class CallsWindowUnderTest : public ::testing::Test, protected WindowUnderTest {
protected:
    static constexpr double exampleRate = 384'000;

    // Uses EXPECT_* because ASSERT_* returns from the enclosing function, which a constructor does
    // not allow.
    CallsWindowUnderTest() {
        QFile file(sourceDir() + QStringLiteral("/assets/examples/bats-384k.wav"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        auto decoded = decodeWav(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
        EXPECT_TRUE(decoded.ok());
        m_samples = decoded->channels.at(0);
        // The path is ignored, so whatever file a test opens has the same sound. A read past the
        // end is cut short: 4096 samples asked for 100 before the end give 100, and sampleCount
        // says so.
        files.autoRange = [this](const QString&, qint64 start, qint64 count) {
            RangeResult range;
            range.channels.push_back(m_samples.copied(start, std::min(count, m_samples.size() - start)));
            range.startSample = start;
            range.sampleCount = range.channels.front().size();
            if (!holdReads) {
                return QtFuture::makeReadyFuture(range);
            }
            m_held.push_back({startedPromise<RangeResult>(), range});
            return m_held.back().first->future();
        };
        calls = std::make_unique<CallsWindowSide>(
            window, store, CallsOutlets{tableFiles, bus, [this] { ++tableWindowOpenings; }});
        window.show();
    }

    /** Opens the example (under `path`) and waits for its first picture. */
    void openExample(const QString& path = QStringLiteral("/rec/bats-384k.wav")) {
        const std::size_t asked = files.metadataCalls.size();
        window.openFile(path);
        ASSERT_EQ(files.metadataCalls.size(), asked + 1);
        answerOpening();
    }

    /** Answers the window's latest opening with the example's samples and waits for its first picture. */
    void answerOpening() {
        files.metadataCalls.back().answer(pcmMetadata(1, 384000, std::uint64_t(m_samples.size())));
        ASSERT_TRUE(settle([this] { return !window.isBusy() && window.graphArea().spectrogramPanel(0); }));
    }

    /** Tools › Detect calls, then the dialog's "Apply to session". */
    void startDetection() {
        ASSERT_TRUE(window.actions().trigger(ActionId::DetectCalls));
        ASSERT_NE(calls->dialog(), nullptr);
        auto* apply = calls->dialog()->findChild<QPushButton*>(QStringLiteral("applyButton"));
        ASSERT_NE(apply, nullptr);
        QTest::mouseClick(apply, Qt::LeftButton);
    }

    /** Detects with the applied settings and waits for the calls. */
    void detect() {
        startDetection();
        // Looks only for the presence of a result, so it cannot tell a new detection from an
        // earlier one that is still held.
        ASSERT_TRUE(settle([this] { return calls->controller().state().detection != nullptr; }));
    }

    /** Answers the parked reads. */
    void releaseReads() {
        // Cleared first, and the list is moved out before the loop: a read started by one of these
        // answers is then served at once and cannot alter the list being walked.
        holdReads = false;
        for (auto& [promise, range] : std::exchange(m_held, {})) {
            fulfil(*promise, range);
        }
    }

    // Valid only while a detection is held, so call detect() first; an edit or another file drops
    // the result.
    const std::vector<Call>& found() const { return calls->controller().state().detection->calls; }

    EventBus bus;
    FakeTableFiles tableFiles;
    int tableWindowOpenings = 0;
    bool holdReads = false;
    // Declared after the bus and table files it is given, so it is destroyed before them.
    std::unique_ptr<CallsWindowSide> calls;

private:
    SampleArray m_samples;
    // Each promise is kept with the answer worked out when the read was asked for.
    std::vector<std::pair<std::shared_ptr<QPromise<RangeResult>>, RangeResult>> m_held;
};

} // namespace kolibra::test
