// The side explorer on a folder of 20,000 and one of 200,000 empty WAV files: the time to show the tree
// (the host's walk, the answer's round trip as JSON, the explorer's index and its lines) and the time of
// one search keystroke, for both sizes, with their ratios. Goal: 10 times the files costs at most 12
// times the time, and the larger tree stays below 400 MiB.
#include "host/DirectoryListing.h"
#include "host/HostRecords.h"
#include "shell/ExplorerTree.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace kolibra;

// 100 folders of recordings, named as a detector writes them.
QString makeFolder(const QTemporaryDir& root, int files) {
    const QString top = root.filePath(QString::number(files));
    for (int f = 0; f < files; ++f) {
        const QString folder = top + QStringLiteral("/night%1").arg(f % 100, 3, 10, QLatin1Char('0'));
        if (f < 100) {
            QDir().mkpath(folder);
        }
        QFile file(folder + QStringLiteral("/PIPI_%1_rec.wav").arg(f, 6, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
    }
    return top;
}

struct Measure {
    double show = 0;
    double search = 0;
    std::size_t lines = 0;
};

Measure measure(const QString& folder) {
    Measure m;
    std::shared_ptr<const ExplorerTree> tree;
    m.show = bench::medianSeconds(3, [&] {
        const FileEntry answer = fileEntryFromJson(toJson(directoryTree(folder)));
        tree = ExplorerTree::build(answer);
        std::vector<char> expanded(tree->nodes().size(), 1);
        m.lines = tree->lines(expanded).size();
    });
    // One keystroke: the query grows from "pipi_01" to "pipi_012".
    const QString query = explorerQuery(QStringLiteral("PIPI_012"));
    m.search = bench::medianSeconds(21, [&] { tree->searchLines(query); });
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir root;
    const QString small = makeFolder(root, 20'000);
    const QString large = makeFolder(root, 200'000);
    const Measure a = measure(small);
    const Measure b = measure(large);
    std::printf("20,000 files:  show %.3f s, search keystroke %.4f s (%zu lines)\n", a.show, a.search,
                a.lines);
    std::printf("200,000 files: show %.3f s, search keystroke %.4f s (%zu lines)\n", b.show, b.search,
                b.lines);
    std::printf("ratio for 10x the files: show %.2f, search %.2f (goal <= 12)\n", b.show / a.show,
                b.search / a.search);
    std::printf("peak resident memory: %.1f MiB (goal < 400)\n", double(bench::peakResidentKiB()) / 1024);
    return 0;
}
