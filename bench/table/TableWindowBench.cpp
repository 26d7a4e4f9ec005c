// The analysis table window on a table of 100,000 rows, drawn offscreen at its opening size:
// - scrolling from the top to the bottom one page at a time, with the rows the view asked for at each
//   step: only the rows in sight are drawn, however long the table;
// - a sort change and a filter change, each followed by one frame, against one stable sort of row
//   indices over precomputed collation keys plus one frame of drawing (the ratio is printed);
// - scanning 100,000 distinct names against a folder of 20,000 WAV files, against listing that folder
//   once as the explorer does.
// Plain timing with std::chrono; each figure is the median of several runs.

#include "host/DirectoryListing.h"
#include "host/KvStoreBackend.h"
#include "host/WavFileFinder.h"
#include "review/LabelWriter.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "support/BenchSupport.h"
#include "table/TableCollation.h"
#include "table/TableFileAccess.h"
#include "table/TableItemModel.h"
#include "table/ui/SheetView.h"
#include "table/ui/TableWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace kolibra;

constexpr int kRows = 100'000;
constexpr int kWavFiles = 20'000;

/** A store that keeps nothing: the window reads its language and theme from its arguments. */
struct NoStorage : KvStoreBackend {
    Snapshot read() override { return {}; }
    WriteResult write(const KvChanges&, WriteMode, KvEntries&) override { return WriteResult::Written; }
};

/** Answers nothing: the benchmark never reaches the host from the window. */
struct NoFiles : TableFileAccess {
    QFuture<Result<std::optional<CsvFile>>> selectCsvFile() override { return {}; }
    QFuture<Result<QString>> saveCsvFile(const std::optional<QString>&, const QString&, bool,
                                         TextEncoding) override {
        return {};
    }
    QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() override { return {}; }
    QFuture<Result<QList<WavMatch>>> scanWavMatches(const QString&, const QStringList&) override {
        return {};
    }
};

/** Answers nothing: the benchmark never labels a recording. */
struct NoRecordings : RecordingChunkAccess {
    QFuture<Result<WavChunkList>> readWavChunks(const QString&) override { return {}; }
    QFuture<Result<std::monostate>> writeWavChunk(const QString&, const QByteArray&,
                                                  const QByteArray&) override {
        return {};
    }
};

TableRows generatedRows() {
    const QStringList species{u"Sérotine commune"_qs,     u"Pipistrelle de Kuhl"_qs,
                              u"Noctule de Leisler"_qs,   u"Murin à moustaches"_qs,
                              u"Barbastelle d'Europe"_qs, u"Oreillard gris"_qs,
                              u"Grand Rhinolophe"_qs,     QString()};
    TableRows rows;
    rows.reserve(kRows);
    for (int row = 0; row < kRows; ++row) {
        rows.append({QStringLiteral("R20260612_%1.wav").arg(row), species[(row * 7919) % species.size()],
                     QStringLiteral("0,%1").arg(10 + (row * 31) % 90),
                     QStringLiteral("site %1").arg(row % 5)});
    }
    return rows;
}

void scrolling(TableWindow& window) {
    SheetView& sheet = window.sheet();
    auto& items = static_cast<TableItemModel&>(*sheet.model());
    const int columns = items.columnCount();
    const int page = sheet.viewport()->height() / SheetColumnHeader::rowHeight;
    int steps = 0;
    int fewest = kRows;
    int most = 0;
    std::printf(
        "scroll: %d rows of %d px in a sheet %d px high (%d whole rows in sight), one page per step\n", kRows,
        SheetColumnHeader::rowHeight, sheet.viewport()->height(), page);
    for (int top = 0; top < kRows; top += page, ++steps) {
        sheet.scrollTo(items.index(top, 0), QAbstractItemView::PositionAtTop);
        items.resetItemsRead();
        sheet.viewport()->repaint();
        const int drawn = items.itemsRead() / columns;
        fewest = std::min(fewest, drawn);
        most = std::max(most, drawn);
        if (steps < 3 || top + page >= kRows) {
            std::printf("  step %5d: top row %6d, rows drawn %d\n", steps, top, drawn);
        }
    }
    std::printf("  %d steps: rows drawn per step between %d and %d\n", steps, fewest, most);
}

void redisplay(TableWindow& window) {
    TableModel& model = window.model();
    SheetView& sheet = window.sheet();
    const auto frame = [&sheet] { sheet.viewport()->repaint(); };

    // The reference: one stable sort of row indices over precomputed keys, then one frame.
    TableCollation collation;
    const TableRows& rows = model.document().rows;
    std::vector<std::string> keys(std::size_t(rows.size()));
    for (qsizetype row = 0; row < rows.size(); ++row) {
        collation.appendSortKey(cellText(rows[row], 1), keys[std::size_t(row)]);
    }
    const double reference = 1000 * bench::medianSeconds(7, [&] {
                                 std::vector<int> order(std::size_t(rows.size()));
                                 std::iota(order.begin(), order.end(), 0);
                                 std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                                     return keys[std::size_t(a)] < keys[std::size_t(b)];
                                 });
                                 frame();
                             });

    model.sortColumn(1, SortDirection::Asc);
    frame(); // the first sort after the import computes the keys
    bool descending = true;
    const double sort = 1000 * bench::medianSeconds(7, [&] {
                            model.sortColumn(1, descending ? SortDirection::Desc : SortDirection::Asc);
                            descending = !descending;
                            frame();
                        });
    // The same change without drawing: what the model's own sort costs.
    const double sortAlone = 1000 * bench::medianSeconds(7, [&] {
                                 model.sortColumn(1, descending ? SortDirection::Desc : SortDirection::Asc);
                                 descending = !descending;
                                 model.displayedRowOrder();
                             });
    const double frameAlone = 1000 * bench::medianSeconds(7, frame);
    const QString value = model.columnValues(3).front();
    bool allowed = false;
    const double filter = 1000 * bench::medianSeconds(7, [&] {
                              model.setColumnFilter(3, value, allowed);
                              allowed = !allowed;
                              frame();
                          });
    std::printf("redisplay: one sort of precomputed keys + one frame %.2f ms\n", reference);
    std::printf("  sort change + frame %.2f ms (ratio %.2f), filter change + frame %.2f ms (ratio %.2f)\n",
                sort, sort / reference, filter, filter / reference);
    std::printf("  of which the model's sort alone %.2f ms, one frame alone %.2f ms\n", sortAlone,
                frameAlone);
}

void scanning() {
    QTemporaryDir folder;
    QStringList names;
    for (int i = 0; i < kWavFiles; ++i) {
        const QString name = QStringLiteral("R20260612_%1.wav").arg(i);
        QFile file(folder.filePath(QStringLiteral("night%1/").arg(i % 10) + name));
        if (i < 10) {
            QDir().mkpath(folder.filePath(QStringLiteral("night%1").arg(i)));
        }
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
    }
    for (int i = 0; i < kRows; ++i) {
        // Every fifth name exists; the others are missing, as in a table of a longer survey.
        names.append(i % 5 == 0 ? QStringLiteral("R20260612_%1.wav").arg(i / 5)
                                : QStringLiteral("C:\\survey\\R20260613_%1.wav").arg(i));
    }
    const double listing = 1000 * bench::medianSeconds(5, [&] { directoryTree(folder.path()); });
    qsizetype found = 0;
    const double scan = 1000 * bench::medianSeconds(5, [&] {
                            found = scanWavMatchesInDirectory(folder.path(), names).value().size();
                        });
    QTemporaryDir empty;
    const double namesOnly =
        1000 * bench::medianSeconds(5, [&] { scanWavMatchesInDirectory(empty.path(), names); });
    std::printf("scan: reading the %d names alone (an empty folder) %.1f ms\n", kRows, namesOnly);
    std::printf("scan: %d names against %d WAV files, %lld found: %.1f ms, listing the folder %.1f ms"
                " (ratio %.2f, goal <= 3)\n",
                kRows, kWavFiles, static_cast<long long>(found), scan, listing, scan / listing);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    KvStore store(std::make_unique<NoStorage>());
    EventBus bus;
    NoFiles files;
    NoRecordings recordings;
    TableWindow window({WindowKind::AnalysisTable, Language::Fr, QStringLiteral("light"), {}}, bus, store,
                       files, recordings);
    window.resize(1120, 720);
    window.show();
    window.model().commitGrid({u"fichier"_qs, u"espèce"_qs, u"confiance"_qs, u"site"_qs}, generatedRows(),
                              false);
    QCoreApplication::processEvents();
    scrolling(window);
    redisplay(window);
    scanning();
    return 0;
}
