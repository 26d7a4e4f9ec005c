// A generated pre-classification table of 100,000 rows and 12 columns (about 17 MB of French words and
// numbers, Windows-1252 like a spreadsheet's export) read from the page cache:
// - import (read_csv_file's reading and decoding, then the import into the table model) against a memchr
//   scan of the lines of the same bytes and plainly reading the file; the memory one import adds;
// - a two-key sort by the model, its keys already computed, against a stable sort of row indices over
//   precomputed ICU sort keys of the same cells; the first sort after a change, which computes the keys, is
//   shown too;
// - unticking or ticking one filter value with that sort active;
// - the peak resident memory of this process (the generated text and the reference keys included).

#include "host/FileCommands.h"
#include "host/RegularFile.h"
#include "table/CsvTable.h"
#include "table/TableCollation.h"
#include "table/TableModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace kolibra;

// The column constants are zero-based positions in the header line writeTable() writes: fichier is
// 0, nuit 1, espèce 2, confiance 3, site 4. A column moved in the generated text has to be moved
// here too, or the sorts and the filter work on other cells.
constexpr int kRows = 100'000;
constexpr int kSpeciesColumn = 2;
constexpr int kConfidenceColumn = 3;
constexpr int kSiteColumn = 4;

// Created in main() before the table is written and reset there at the end, which removes the
// folder together with the CSV file.
std::unique_ptr<QTemporaryDir> directory;
// Set once in main() before the first import; each function that reads the table takes the path
// from here.
QString tablePath;
std::unique_ptr<TableModel> loaded; // the imported table the sort and filter benchmarks work on

// Source literals are UTF-8, but the file must hold one byte per accented letter: é goes in as the
// two bytes C3 A9 and comes out as E9, which is also its Windows-1252 code.
QByteArray latin(const char* utf8) {
    return QString::fromUtf8(utf8).toLatin1();
}

// Builds the whole text in memory, writes it in one call and returns its path. The fixed seed
// gives repeated runs of one build the same bytes, so their figures can be compared. A failed
// write ends the process, since nothing after it could be measured.
QString writeTable() {
    // Twelve values for 100,000 rows leave about 8,300 rows per species, so the second sort key
    // has real work to do. The empty entry puts blank cells into the sorted column.
    const std::vector<QByteArray> species = {latin("Sérotine commune"),
                                             latin("Pipistrelle de Kuhl"),
                                             latin("Noctule de Leisler"),
                                             latin("Murin à moustaches"),
                                             latin("Barbastelle d'Europe"),
                                             latin("Oreillard gris"),
                                             latin("Grand Rhinolophe"),
                                             latin("Minioptère de Schreibers"),
                                             latin("Vespère de Savi"),
                                             latin("Pipistrelle pygmée"),
                                             QByteArray(),
                                             latin("Molosse de Cestoni")};
    // With five sites, one filter value covers about a fifth of the table, some 20,000 rows.
    const std::vector<QByteArray> sites = {latin("Étang du Moulin"), latin("Forêt de Chaux"),
                                           latin("Haie nord"), latin("Pré-Mâlon"), latin("Lisière est")};
    const std::vector<QByteArray> words = {latin("passage"), latin("rapide"),      latin("cris sociaux"),
                                           latin("bruit"),   latin("à revoir"),    latin("écho"),
                                           latin("chasse"),  latin("très faible"), latin("saturé")};
    const std::vector<QByteArray> observers = {latin("Élodie Mercier"), latin("Jérôme Fabre"),
                                               latin("Françoise Lebœuf"), latin("Loïc Girard"),
                                               latin("Anaïs Rousseau")};
    std::mt19937 random(20260612);
    // The distribution includes both of its bounds, hence size() - 1. The list must not be empty,
    // because 0 - 1 would wrap to a huge index.
    const auto pick = [&random](const std::vector<QByteArray>& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
    };
    const auto number = [&random](int low, int high) {
        return QByteArray::number(std::uniform_int_distribution<int>(low, high)(random));
    };
    // Twelve names, in the same order as the twelve fields appended for each row below.
    QByteArray text = latin("fichier;nuit;espèce;confiance;site;fréquence (kHz);durée (ms);cris;"
                            "observateur;validé;remarque;coordonnées\r\n");
    // Reserved above the final size, so that appending 100,000 rows does not keep reallocating and
    // copying the text.
    text.reserve(21'000'000);
    for (int row = 0; row < kRows; ++row) {
        QByteArray note = pick(words) + ' ' + pick(words) + ", " + pick(words) + ' ' + pick(words);
        // Rows 0, 7, 14 and so on force the parser to honour quotes: splitting at every semicolon
        // would give these rows 13 cells instead of 12.
        if (row % 7 == 0) {
            note = '"' + note + "; " + pick(words) + '"'; // a separator inside quotes
        }
        // The row number in the file name keeps the first column distinct even where the random
        // digits repeat. Confidence, frequency and duration use a decimal comma, which needs no
        // quotes because the separator is a semicolon.
        text += "R2026061" + number(1, 9) + "_2" + number(10000, 35959) + "_" + QByteArray::number(row) +
                ".wav;2026-06-1" + number(1, 9) + ';' + pick(species) + ";0," + number(10, 99) + ';' +
                pick(sites) + ';' + number(18, 110) + ',' + number(0, 9) + ';' + number(1, 12) + ',' +
                number(0, 99) + ';' + number(1, 240) + ';' + pick(observers) + ';' +
                (row % 3 == 0 ? latin("non") : latin("oui")) + ';' + note + ";4" + number(5, 7) + '.' +
                number(100000, 999999) + latin(" N, 5.") + number(100000, 999999) + " E\r\n";
    }
    const QString path = directory->filePath(QStringLiteral("night.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

// Goes the whole way from file to filled model: read and decode, hand over as the pending import,
// then apply it. The benchmarks, the memory measurement and the table kept in `loaded` share this
// path, so they all measure or use the same work.
std::unique_ptr<TableModel> importTable() {
    Result<CsvFile> file = readCsvFile(tablePath);
    if (!file.ok()) {
        std::fprintf(stderr, "cannot read the table: %s\n", qPrintable(file.error()));
        std::exit(1);
    }
    auto model = std::make_unique<TableModel>(Language::Fr);
    // `file` is given up here and must not be read afterwards; the move lets the text be passed on
    // without a second copy.
    model->setPendingImport(std::move(file).value());
    model->applyImport();
    return model;
}

// The floor for an import: the same file and size limit, but no decoding. The buffer is released
// inside the loop, so freeing it is part of the time.
void readBytes(benchmark::State& state) {
    for (auto _ : state) {
        const Result<QByteArray> bytes = readRegularFile(tablePath, csvFileReadLimit, QString());
        benchmark::DoNotOptimize(bytes.value().constData());
    }
}

// The reference a streaming parser is held to: one memchr pass over the same bytes, finding every line.
void lineScan(benchmark::State& state) {
    // Read once outside the loop, so that only the scan is timed.
    const QByteArray bytes = readRegularFile(tablePath, csvFileReadLimit, QString()).value();
    for (auto _ : state) {
        qsizetype lines = 0;
        // Each hit is stepped over by ++at before the next search. After the last newline the
        // remaining length is 0, memchr returns null and the loop ends. Every line of the file
        // ends in a newline, so the count is 100,001: the header and 100,000 rows.
        for (const char *at = bytes.constData(), *end = at + bytes.size();
             (at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)))) != nullptr; ++at) {
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
}

// Contains the cost readBytes measures; the difference between the two is what decoding adds.
void readAndDecode(benchmark::State& state) {
    for (auto _ : state) {
        const Result<CsvFile> file = readCsvFile(tablePath);
        benchmark::DoNotOptimize(file.value().content.constData());
    }
}

// The text is decoded once before the loop, which leaves only the splitting into cells to be
// timed.
void parseOnly(benchmark::State& state) {
    const CsvFile file = readCsvFile(tablePath).value();
    for (auto _ : state) {
        std::optional<TableGrid> grid =
            parseCsvTable(file.content, CsvImportOptions(), [](int) { return QString(); });
        benchmark::DoNotOptimize(grid->rows.constData());
        // Freeing the cells is kept out of the time. Trimming the heap makes the next parse obtain
        // its memory from the system again instead of reusing warm pages.
        state.PauseTiming();
        grid.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

// One import per run. The table is freed afterwards, untimed, and the heap handed back: importing never
// frees a previous table (it stays in the undo history), so its cost is not the import's.
void importIntoModel(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<TableModel> model = importTable();
        benchmark::DoNotOptimize(model->document().rows.constData());
        state.PauseTiming();
        model.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

// The keys are built before the loop, so an iteration costs only the index vector and the sort.
// std::string compares its bytes as unsigned values, which is the order ICU sort keys are made
// for.
void sortPrecomputedKeys(benchmark::State& state) {
    TableCollation collation;
    const TableRows& rows = loaded->document().rows;
    std::vector<std::string> species(rows.size());
    std::vector<std::string> confidence(rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row) {
        collation.appendSortKey(rows[row].cell(kSpeciesColumn), species[std::size_t(row)]);
        collation.appendSortKey(rows[row].cell(kConfidenceColumn), confidence[std::size_t(row)]);
    }
    bool descending = false;
    for (auto _ : state) {
        // A fresh vector in row order gives every iteration the same starting point, not the
        // result of the previous sort.
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int first = species[std::size_t(a)].compare(species[std::size_t(b)]);
            if (first != 0) {
                return first < 0;
            }
            const int second = confidence[std::size_t(a)].compare(confidence[std::size_t(b)]);
            // Equal keys must give false in both directions, so the descending case tests second >
            // 0 instead of negating the ascending test. Rows equal in both columns then keep their
            // row order.
            return descending ? second > 0 : second < 0;
        });
        descending = !descending;
        benchmark::DoNotOptimize(order.data());
    }
}

void modelSort(benchmark::State& state) {
    loaded->resetTableState();
    loaded->sortColumn(kSpeciesColumn, SortDirection::Asc);
    loaded->sortColumn(kConfidenceColumn, SortDirection::Asc);
    // Asking for the order before the loop leaves the first sort, with its key computation,
    // untimed.
    benchmark::DoNotOptimize(loaded->displayedRowOrder().constData());
    // The setup ended in ascending order, so the first timed pass asks for descending and every
    // pass after it is a real change of direction.
    bool descending = true;
    for (auto _ : state) {
        loaded->sortColumn(kConfidenceColumn, descending ? SortDirection::Desc : SortDirection::Asc);
        benchmark::DoNotOptimize(loaded->displayedRowOrder().constData());
        descending = !descending;
    }
}

void modelFirstSort(benchmark::State& state) {
    loaded->resetTableState();
    for (auto _ : state) {
        state.PauseTiming();
        // The same rows committed again: a change, so every key must be computed anew.
        loaded->commitGrid(loaded->document().headers, loaded->document().rows, false);
        loaded->resetTableState();
        // Both sort calls and the reading of the order are timed, so the keys of both columns fall
        // within the measurement.
        state.ResumeTiming();
        loaded->sortColumn(kSpeciesColumn, SortDirection::Asc);
        loaded->sortColumn(kConfidenceColumn, SortDirection::Desc);
        benchmark::DoNotOptimize(loaded->displayedRowOrder().constData());
    }
}

void toggleFilter(benchmark::State& state) {
    loaded->resetTableState();
    loaded->sortColumn(kSpeciesColumn, SortDirection::Asc);
    loaded->sortColumn(kConfidenceColumn, SortDirection::Desc);
    const QString site = loaded->columnValues(kSiteColumn).front();
    loaded->setColumnFilter(kSiteColumn, site, true);
    benchmark::DoNotOptimize(loaded->displayedRowOrder().constData());
    // The value has just been allowed, so the loop starts by disallowing it. Alternating from
    // there makes each pass change the filter.
    bool allowed = false;
    for (auto _ : state) {
        loaded->setColumnFilter(kSiteColumn, site, allowed);
        benchmark::DoNotOptimize(loaded->displayedRowOrder().constData());
        allowed = !allowed;
    }
}

// Keeps the fastest repetition of each benchmark in CPU seconds per call (other builds may share the
// machine).
class Collector : public benchmark::ConsoleReporter {
public:
    // Prints through the base class first, then records. With repetitions the library also reports
    // aggregates such as mean and median, which are skipped here; the check for zero iterations
    // protects the division.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) {
                continue;
            }
            // The accumulated time covers all iterations of a run: 0.5 s over 10 iterations is
            // 0.05 s per call.
            const double perCall = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            // The bare function name, without suffixes such as the repetition count, is what
            // summarise() looks up.
            const std::string name = run.run_name.function_name;
            const auto found = best.find(name);
            if (found == best.end() || perCall < found->second) {
                best[name] = perCall;
            }
        }
    }
    std::map<std::string, double> best;
};

// `field` includes its colon. From a line such as "VmRSS:   123456 kB" the name is cut off, the
// blanks trimmed and the first word read, giving 123456. The answer is -1 when the file or the
// field is missing.
qint64 statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

/** The most memory one import adds to what the process held before it, in MiB. */
double importPeakMiB() {
    // Free heap pages go back first; otherwise the import could fill memory already counted in the
    // baseline and seem to need less.
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5"); // the peak starts again from what is held now
        // Closing flushes the buffered write, so the reset takes effect before the baseline is
        // read. Without it the peak would still include the full text writeTable() held.
        refs.close();
    }
    const qint64 before = statusKiB("VmRSS:");
    std::unique_ptr<TableModel> model = importTable();
    const qint64 peak = statusKiB("VmHWM:");
    model.reset();
    malloc_trim(0);
    return double(peak - before) / 1024.0;
}

void summarise(const Collector& collector, qint64 fileBytes, double importMiB) {
    // A benchmark that did not run, for instance because of a filter on the command line, has no
    // entry; its time and the ratios made from it then print as nan.
    const auto ms = [&](const char* name) {
        const auto found = collector.best.find(name);
        return found == collector.best.end() ? std::nan("") : found->second * 1e3;
    };
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMiB = double(usage.ru_maxrss) / 1024.0;
    std::printf("\n%d rows x 12 columns, %.1f MB; CPU times, best of the repetitions\n", kRows,
                double(fileBytes) / 1e6);
    const double importMs = ms("importIntoModel");
    // Megabytes are decimal here, so the two forms of the import goal agree: 17 MB in 40 ms is 425
    // MB/s. The memory figures below use MiB and are turned back into bytes before they are
    // compared with the file.
    const double fileMB = double(fileBytes) / 1e6;
    std::printf(
        "import: now %.1f ms (%.0f MB/s); reference: a memchr line scan of the bytes %.1f ms, reading "
        "the file %.1f ms; ratio to the line scan %.1f; goal <= 40 ms (>= 400 MB/s) %s\n",
        importMs, fileMB / importMs * 1e3, ms("lineScan"), ms("readBytes"), importMs / ms("lineScan"),
        importMs <= 40 ? "met" : "NOT met");
    std::printf("  of which reading and decoding the text (read_csv_file) %.1f ms, splitting it into cells "
                "%.1f ms\n",
                ms("readAndDecode"), ms("parseOnly"));
    std::printf("  memory one import adds at its peak: %.0f MiB, %.1f x the file (goal <= 4 x) %s\n",
                importMiB, importMiB * 1024 * 1024 / double(fileBytes),
                importMiB * 1024 * 1024 <= 4.0 * double(fileBytes) ? "met" : "NOT met");
    std::printf("two-key sort           %8.1f ms  precomputed keys  %7.1f ms  ratio %5.2f (goal <= 2)\n",
                ms("modelSort"), ms("sortPrecomputedKeys"), ms("modelSort") / ms("sortPrecomputedKeys"));
    std::printf("first sort after a change (keys of two columns computed): %.1f ms\n", ms("modelFirstSort"));
    std::printf("toggle one filter value (two-key sort active): %.1f ms\n", ms("toggleFilter"));
    std::printf("peak resident memory of this process: %.0f MiB (goal < 400)\n", peakMiB);
}

} // namespace

// Registration happens before main() and only stores the functions, so it does not matter that the
// path and the loaded table are still unset then.
BENCHMARK(readBytes)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(lineScan)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(readAndDecode)->Repetitions(5)->Unit(benchmark::kMillisecond);
// A single iteration per repetition gives five separate samples, of which the collector keeps the
// fastest.
BENCHMARK(parseOnly)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(importIntoModel)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(sortPrecomputedKeys)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(modelSort)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(modelFirstSort)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(toggleFilter)->Repetitions(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    directory = std::make_unique<QTemporaryDir>();
    tablePath = writeTable();
    // Taken before the kept table and the benchmarks have filled the heap.
    const double importMiB = importPeakMiB();
    loaded = importTable();
    Collector collector;
    // Passed as the display reporter, the collector replaces the default one but still prints
    // through its base class.
    benchmark::RunSpecifiedBenchmarks(&collector);
    // Needs the file's size, so it has to come before the directory is removed.
    summarise(collector, QFile(tablePath).size(), importMiB);
    benchmark::Shutdown();
    // The globals are released here, while the application object still exists, and not during
    // static destruction after main().
    loaded.reset();
    directory.reset();
    return 0;
}
