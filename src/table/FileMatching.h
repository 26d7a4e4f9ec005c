#pragma once

#include "host/HostRecords.h"
#include "table/TableGrid.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

namespace kolibra {

class EventBus;
class KvStore;
class TableFileAccess;
class TableModel;

/** Whether the table's file names were found: none looked for yet, all, some, or none found. */
enum class MatchingStatus { Idle, Complete, Partial, Missing };

/** What the last scan found; replaced as a whole by each scan. */
struct MatchingState {
    /** Trimmed table texts that name a found WAV file, with that file's tree node. */
    QHash<QString, FileEntry> fileMatches;
    /** The column recognised as holding the file names. */
    std::optional<int> matchingColumn;
    MatchingStatus status = MatchingStatus::Idle;
    /** A scan is running. */
    bool loading = false;
};

/**
 * Removes surrounding white space as a table cell's file name is read: Unicode space separators, tab,
 * vertical tab, form feed, the line terminators (LF, CR, U+2028, U+2029) and the byte-order mark, which
 * spreadsheets leave at the start of a first cell.
 */
QString trimTableText(QStringView text);

/** Every non-empty trimmed text of the rows, each once, in the order first met. */
QStringList candidateNames(const TableRows& rows);

/**
 * The outcome of a scan: the column holding the most distinct texts the host found (the leftmost on
 * equal counts) decides the status, complete when every distinct text of that column was found.
 */
MatchingState matchingResult(const TableRows& rows, const QList<WavMatch>& matches);

/** The file a row names: its file-name column's cell first, else its first cell naming one. */
const FileEntry* rowMatch(const MatchingState& state, const TableRow& row);

/**
 * Links the table to the WAV files of the current directory (the one the main window's explorer
 * opened, kept under "kolibra-current-directory"). Scans ask the host which table texts name a file
 * there; scans may overlap and only the newest one's answer is kept.
 */
class FileMatcher : public QObject {
    Q_OBJECT

public:
    FileMatcher(TableModel& model, TableFileAccess& files, KvStore& store, EventBus& bus,
                QObject* parent = nullptr);

    const MatchingState& state() const { return m_state; }
    std::optional<QString> currentDirectory() const;
    /** The file a cell's text names, if the last scan found one. */
    const FileEntry* matchFor(const QString& cellText) const;
    /** The file a row names: its file-name column's cell first, else its first cell naming one. */
    const FileEntry* matchForRow(const TableRow& row) const;

    /** Scans `rows` against `directory`; without a directory the matches are forgotten ("idle"). */
    void scanPotentialFiles(const TableRows& rows, const std::optional<QString>& directory);
    /** The table's rows against the current directory: the refresh button. */
    void rescan();
    void clearFileMatches();
    /**
     * The current directory, or the one the user picks (stored, and sent to the main window's explorer),
     * or empty text when the dialog was closed or failed; `done` is called with it, maybe at once.
     */
    void ensureDirectory(const std::function<void(const QString&)>& done);
    /** The directory prompt's button: asks for a directory and scans the rows against it. */
    void chooseDirectoryAndScan();
    /** The open button of a cell: asks the main window to open the file. */
    void openFile(const FileEntry& file);

signals:
    void changed();
    /** A table was imported while no directory is known: the window asks for one. */
    void directoryRequired();

private:
    void publish(MatchingState state);

    TableModel& m_model;
    TableFileAccess& m_files;
    KvStore& m_store;
    EventBus& m_bus;
    MatchingState m_state;
    quint64 m_ticket = 0;
};

} // namespace kolibra
