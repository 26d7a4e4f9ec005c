#include "table/TableModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

// A table handed over by another window (the calls of a recording) replaces the table as a new one that
// no file holds yet, and can be undone like an import.
TEST(TableOpenUnsaved, ReplacesTheTableWithAnUnsavedOne) {
    TableModel model;
    model.setPendingImport({"old.csv", "/data/old.csv", u"a|b\n1|2"_qs, TextEncoding::Windows1252});
    model.setImportOptions({u'|', u'"', true});
    model.applyImport();
    QSignalSpy scans(&model, &TableModel::scanRequested);

    model.openUnsavedTable(u"bats_calls.csv"_qs, u"File;Start (ms)\r\nbats.wav;1.5\r\nbats.wav;\"2;5\""_qs);
    const TableDocument& document = model.document();
    EXPECT_EQ(document.headers, (QStringList{"File", "Start (ms)"}));
    EXPECT_EQ(document.rows, (TableRows{{"bats.wav", "1.5"}, {"bats.wav", "2;5"}}));
    EXPECT_EQ(document.fileName, u"bats_calls.csv"_qs);
    EXPECT_FALSE(document.path);
    EXPECT_TRUE(document.dirty);
    EXPECT_EQ(document.separator, u';');
    EXPECT_EQ(document.encoding, TextEncoding::Utf8);
    EXPECT_EQ(scans.count(), 1);

    model.undo();
    EXPECT_EQ(model.document().fileName, u"old.csv"_qs);
    EXPECT_EQ(model.document().path, u"/data/old.csv"_qs);
    EXPECT_EQ(model.document().rows, (TableRows{{"1", "2"}}));
}

} // namespace
