/*
 * Builds a table window with three known rows over an in-memory store and fake file and recording
 * services, so that a test can drive it by mouse and key. What the window sends on the bus is kept
 * for the test to read. The helpers turn cell positions into clicks and find the field or button
 * that is visible at that moment.
 */
#pragma once

#include "review/FakeRecordingChunks.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "table/FakeTableFiles.h"
#include "table/ui/SheetView.h"
#include "table/ui/TableWindow.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kolibra::test {

/** A table window over three rows, shown offscreen, with what the main window would hear. */
struct WindowFixture {
    WindowFixture() {
        // Both listeners must be on the bus before the window is made, or an announcement sent
        // while it opens would be missed.
        bus.listen(event::analysisTableWindowState, &listener,
                   [this](const QJsonValue& payload) { states.push_back(*event::readWindowState(payload)); });
        bus.listen(event::analysisTableOpenWav, &listener,
                   [this](const QJsonValue& payload) { opened = event::readFileEntry(payload); });
        window = new TableWindow({WindowKind::AnalysisTable, Language::En, QStringLiteral("light"), {}}, bus,
                                 store, files, recordings);
        window->model().commitGrid(
            {u"file"_qs, u"species"_qs},
            {{u"r1.wav"_qs, u"Myotis"_qs}, {u"r2.wav"_qs, u""_qs}, {u"r3.wav"_qs, u"Nyctalus"_qs}}, false);
        window->resize(1120, 720);
        window->show();
        QCoreApplication::processEvents();
    }
    ~WindowFixture() {
        // Scans that the test left unanswered finish here with no matches, so none is pending when
        // the window is deleted.
        for (const auto& scan : files.scans) {
            if (!scan.answer->future().isFinished()) {
                scan.settle(QList<WavMatch>());
            }
        }
        // The destructor body runs before the members are destroyed, so the bus, store and fakes
        // outlive the window. A test whose window is already gone must set the pointer to null
        // first.
        delete window;
    }

    SheetView& sheet() { return window->sheet(); }
    // Counts rows and columns as displayed, while cell() indexes the document, so the two can
    // differ once a column is hidden.
    QPoint centre(int displayRow, int displayColumn) {
        return sheet().visualRect(sheet().model()->index(displayRow, displayColumn)).center();
    }
    void click(int row, int column) {
        QTest::mouseClick(sheet().viewport(), Qt::LeftButton, {}, centre(row, column));
    }
    // Hidden editors are passed over, so null means that no cell is being edited.
    QLineEdit* field() {
        for (QLineEdit* edit : sheet().viewport()->findChildren<QLineEdit*>()) {
            if (edit->isVisible()) {
                return edit;
            }
        }
        return nullptr;
    }
    QString cell(int row, int column) {
        return cellText(window->model().document().rows[row], column).toString();
    }
    QPushButton* promptButton(const QString& text) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == text) {
                return button;
            }
        }
        return nullptr;
    }

    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    EventBus bus;
    FakeTableFiles files;
    FakeRecordingChunks recordings;
    QObject listener;
    TableWindow* window = nullptr;
    std::vector<bool> states;
    std::optional<FileEntry> opened;
};

} // namespace kolibra::test
