/*
 * Finds which table texts name WAV files in the stored directory and answers lookups from the
 * result. A scan collects the trimmed texts, hands them to the host without blocking, and turns
 * the answer into a state that is swapped in whole. A counter ties each answer to its request, so
 * that a late one cannot replace newer results. Requests come from the table model, from a
 * directory event on the bus, or from the directory prompt, and the directory itself is read from
 * the store each time.
 */
#include "table/FileMatching.h"

#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/StorageKeys.h"
#include "shell/Translator.h"
#include "table/TableFileAccess.h"
#include "table/TableModel.h"

#include <QFutureWatcher>
#include <QSet>
#include <QtDebug>

namespace kolibra {

namespace {

bool isTrimmed(QChar c) {
    // The characters listed by code are not in the space separator category, so the category test
    // in the default branch would miss them.
    switch (c.unicode()) {
    case 0x0009: // tab
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0xFEFF: // byte-order mark
        return true;
    default:
        // Every space separator: the space, the no-break space, the ideographic space and the others.
        return c.category() == QChar::Separator_Space;
    }
}

/**
 * Calls `done` with the answer once `future` settles, never after `context` is gone. A watcher rather
 * than QFuture::then: Qt 6.4's continuations crash when their context dies before the answer comes.
 */
template <typename T, typename Done> void whenAnswered(QFuture<T> future, QObject* context, Done done) {
    // As a child of the context, the watcher is destroyed with it, and its connection goes too.
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        // A future cancelled before it gave a result still finishes; reading a result from it
        // would be invalid, so `done` is not called then.
        if (watcher->future().resultCount() > 0) {
            done(watcher->future().result());
        }
    });
    // Set after connecting, so that the finish of a future that is already done is not missed.
    watcher->setFuture(future);
}

} // namespace

QString trimTableText(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text[start])) {
        ++start;
    }
    // Stopping at `start` makes a text of white space alone come out empty.
    while (end > start && isTrimmed(text[end - 1])) {
        --end;
    }
    return text.sliced(start, end - start).toString();
}

QStringList candidateNames(const TableRows& rows) {
    QStringList names;
    QSet<QString> seen;
    for (const TableRow& row : rows) {
        for (qsizetype column = 0; column < row.size(); ++column) {
            const QString name = trimTableText(row.cell(column));
            if (!name.isEmpty() && !seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    }
    return names;
}

MatchingState matchingResult(const TableRows& rows, const QList<WavMatch>& matches) {
    MatchingState state;
    for (const WavMatch& match : matches) {
        // Keys are trimmed the same way as the texts looked up later; if two matches trim to one
        // text, the later one replaces the earlier.
        state.fileMatches.insert(trimTableText(match.value), match.node);
    }
    qsizetype columns = 0;
    for (const TableRow& row : rows) {
        // Rows can differ in length, so the longest one decides how many columns are compared.
        columns = std::max(columns, row.size());
    }
    int bestColumn = -1;
    qsizetype bestCount = 0;
    qsizetype bestDistinct = 0;
    for (qsizetype column = 0; column < columns; ++column) {
        // Counting distinct texts keeps one file name repeated over many rows from outweighing a
        // column of different names.
        QSet<QString> distinct;
        for (const TableRow& row : rows) {
            const QString text = trimTableText(cellText(row, column));
            if (!text.isEmpty()) {
                distinct.insert(text);
            }
        }
        qsizetype found = 0;
        for (const QString& text : distinct) {
            found += state.fileMatches.contains(text) ? 1 : 0;
        }
        // The strict comparison keeps the leftmost column on a tie. With 2 of 3 texts found in
        // column 0 and 2 of 2 in column 1, column 0 stays the best and the status becomes partial,
        // since 2 is not 3.
        if (found > bestCount) {
            bestColumn = int(column);
            bestCount = found;
            bestDistinct = distinct.size();
        }
    }
    // The best count starts at 0, so a column without a single found text is not chosen.
    if (bestColumn < 0) {
        state.status = MatchingStatus::Missing;
        return state;
    }
    state.matchingColumn = bestColumn;
    state.status = bestCount == bestDistinct ? MatchingStatus::Complete : MatchingStatus::Partial;
    return state;
}

FileMatcher::FileMatcher(TableModel& model, TableFileAccess& files, KvStore& store, EventBus& bus,
                         QObject* parent)
    : QObject(parent), m_model(model), m_files(files), m_store(store), m_bus(bus) {
    connect(&m_model, &TableModel::scanRequested, this, &FileMatcher::rescan);
    connect(&m_model, &TableModel::fileMatchesCleared, this, &FileMatcher::clearFileMatches);
    connect(&m_model, &TableModel::changed, this, [this](const QString& type) {
        if (type == u"apply-import" && !currentDirectory()) {
            emit directoryRequired();
        }
    });
    m_bus.listen(event::audioDirectoryChanged, this, [this](const QJsonValue& payload) {
        const std::optional<FileEntry> tree = event::readFileEntry(payload);
        if (!tree || tree->path.isEmpty()) {
            return;
        }
        // Stored before the scan, because rescan reads the directory back from the store.
        m_store.setItem(storageKey::currentDirectory, tree->path);
        rescan();
    });
}

std::optional<QString> FileMatcher::currentDirectory() const {
    return m_store.getItem(storageKey::currentDirectory);
}

// The pointer leads into the current state's map and holds only until the next publish replaces
// that state.
const FileEntry* FileMatcher::matchFor(const QString& cellText) const {
    if (m_state.fileMatches.isEmpty() || cellText.isEmpty()) {
        return nullptr;
    }
    const auto found = m_state.fileMatches.constFind(trimTableText(cellText));
    return found == m_state.fileMatches.constEnd() ? nullptr : &found.value();
}

// The result points into `state`, which must outlive its use.
const FileEntry* rowMatch(const MatchingState& state, const TableRow& row) {
    const auto matchOf = [&state](QStringView text) -> const FileEntry* {
        const auto found = state.fileMatches.constFind(trimTableText(text));
        return found == state.fileMatches.cend() ? nullptr : &*found;
    };
    if (state.matchingColumn) {
        if (const FileEntry* match = matchOf(cellText(row, *state.matchingColumn))) {
            return match;
        }
    }
    for (qsizetype column = 0; column < row.size(); ++column) {
        if (const FileEntry* match = matchOf(row.cell(column))) {
            return match;
        }
    }
    return nullptr;
}

const FileEntry* FileMatcher::matchForRow(const TableRow& row) const {
    return rowMatch(m_state, row);
}

void FileMatcher::rescan() {
    scanPotentialFiles(m_model.document().rows, currentDirectory());
}

void FileMatcher::scanPotentialFiles(const TableRows& rows, const std::optional<QString>& directory) {
    if (!directory) {
        clearFileMatches();
        return;
    }
    // Taken before the check for names, so that even a table without any outdates a running scan.
    // With scans 5 and 6 under way, the answer to 5 finds the counter at 6 and is dropped.
    const quint64 ticket = ++m_ticket;
    const QStringList names = candidateNames(rows);
    if (names.isEmpty()) {
        MatchingState state;
        state.status = MatchingStatus::Missing;
        publish(std::move(state));
        return;
    }
    // Copies the present state, so the previous matches stay usable until the answer comes.
    MatchingState loading = m_state;
    loading.loading = true;
    publish(std::move(loading));
    // The lambda keeps its own copy of the rows: the answer is judged against the rows that were
    // sent, even if the model has changed meanwhile.
    whenAnswered(m_files.scanWavMatches(*directory, names), this,
                 [this, ticket, rows](const Result<QList<WavMatch>>& answer) {
                     if (ticket != m_ticket) {
                         return; // a newer scan or a new table took over
                     }
                     if (!answer.ok()) {
                         qWarning("Unable to scan WAV matches in the directory.");
                         // A fresh state drops the earlier matches and ends the loading mark as
                         // well.
                         MatchingState failed;
                         failed.status = MatchingStatus::Missing;
                         publish(std::move(failed));
                         m_model.setStatusKey(QString::fromLatin1(textKey("error.scanWavMatches")));
                         return;
                     }
                     publish(matchingResult(rows, answer.value()));
                 });
}

void FileMatcher::clearFileMatches() {
    // Outdates any running scan, whose answer would otherwise bring the matches back.
    ++m_ticket;
    publish(MatchingState());
}

void FileMatcher::ensureDirectory(const std::function<void(const QString&)>& done) {
    if (const std::optional<QString> directory = currentDirectory()) {
        done(*directory);
        return;
    }
    whenAnswered(m_files.selectAudioDirectory(), this,
                 [this, done](const Result<std::optional<FileEntry>>& answer) {
                     if (!answer.ok()) {
                         qWarning().noquote() << "Unable to choose a directory:" << answer.error();
                     }
                     // A failure and a closed dialog look alike to the caller; the store is left
                     // untouched and no event is sent.
                     if (!answer.ok() || !answer.value()) {
                         done(QString());
                         return;
                     }
                     const FileEntry& tree = *answer.value();
                     m_store.setItem(storageKey::currentDirectory, tree.path);
                     m_bus.emitEvent(event::analysisTableDirectorySelected, event::fileEntryPayload(tree));
                     done(tree.path);
                 });
}

void FileMatcher::chooseDirectoryAndScan() {
    ensureDirectory([this](const QString& directory) {
        if (!directory.isEmpty()) {
            // The chosen directory is passed on directly instead of being read from the store
            // again.
            scanPotentialFiles(m_model.document().rows, directory);
        }
    });
}

void FileMatcher::openFile(const FileEntry& file) {
    m_bus.emitEvent(event::analysisTableOpenWav, event::fileEntryPayload(file));
}

void FileMatcher::publish(MatchingState state) {
    // Replaced before the model and the listeners are told, so that whatever reacts to them
    // already reads the new state.
    m_state = std::move(state);
    m_model.setMatchingColumn(m_state.matchingColumn);
    emit changed();
}

} // namespace kolibra
