#include "host/TextEncoding.h"
#include "support/HeapBudget.h"
#include "table/TableModel.h"
#include "table/TableSaveContent.h"

#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

constexpr int kSaved = 0;
constexpr int kRefused = 2;

QByteArray repeated(const QByteArray& piece, qsizetype times) {
    return piece.repeated(times);
}

// What the window does with a file: decode it, import it, write it back as a save would.
int importAndSave(const QByteArray& bytes) {
    TableModel model;
    DecodedText decoded = decodeTableText(bytes);
    model.setPendingImport(CsvFile{u"t.csv"_qs, u"/d/t.csv"_qs, std::move(decoded.text), decoded.encoding});
    model.applyImport();
    if (!model.document().path) {
        return model.statusKey() == u"table.status.tooLarge" ? kRefused : 1;
    }
    const TableSaveContent content = saveContent(model.document());
    return encodeText(content.text, content.encoding) ? kSaved : 1;
}

QByteArray ordinaryTable(int rows) {
    QByteArray text("fichier;esp\xC3\xA8"
                    "ce;confiance;remarque\n");
    for (int row = 0; row < rows; ++row) {
        text += "R" + QByteArray::number(row) + ".wav;Pipistrellus pipistrellus;0." +
                QByteArray::number(row % 100) + ";\"passage, cris sociaux\"\n";
    }
    return text;
}

// Hostile shapes of a table file: each is read and saved, or refused, within a heap budget of a few
// times the file's size, plus what the save writes (every cell of the grid, at least its separator, as
// UTF-16 text and then as bytes). Storing every row padded to the widest one, or reserving the
// writer's text from one row times the row count, goes past it by orders of magnitude.
TEST(CsvMemory, HostileShapesStayWithinAFewTimesTheFileSize) {
    struct Shape {
        const char* what;
        QByteArray bytes;
        int expected;
        std::int64_t cellsWritten;
    };
    const qsizetype million = 1'000'000;
    const Shape shapes[] = {
        {"an ordinary table of 20,000 rows", ordinaryTable(20'000), kSaved, 20'001 * 4},
        // The writer used to reserve 1,000,002 characters for each of the 100,002 lines.
        {"a short line, a line of a million characters, 100,000 short lines",
         "a\n" + QByteArray(million, 'y') + "\n" + repeated("x\n", 100'000), kSaved, 100'002},
        // Padded, these rows held 4,096 cells each: 400 MB for a 12 kB file.
        {"4,095 separators, then 4,095 short lines",
         QByteArray(4095, ';') + "\n" + repeated("x\n", 4094) + "x", kSaved, 4096 * 4096},
        {"a line of a million separators, then 1,000 short lines",
         QByteArray(million, ';') + "\n" + repeated("x\n", 1000), kRefused, 0},
        // Each empty line is a row; every one used to hold an allocated list and cell.
        {"a million line feeds", QByteArray(million, '\n'), kSaved, million},
        {"20 million line feeds", QByteArray(20 * million, '\n'), kRefused, 0},
    };
    for (const Shape& shape : shapes) {
        const std::int64_t budget =
            40 * std::int64_t(shape.bytes.size()) + 3 * shape.cellsWritten + (8 << 20);
        const HeapRun run = runWithinHeapBudget(budget, [&shape] { return importAndSave(shape.bytes); });
        EXPECT_EQ(run.status, shape.expected) << shape.what << " (budget " << budget << " bytes)";
        std::printf("[ shape ] %s: %lld bytes, peak heap %lld bytes\n", shape.what,
                    static_cast<long long>(shape.bytes.size()), static_cast<long long>(run.peakBytes));
    }
}

} // namespace
