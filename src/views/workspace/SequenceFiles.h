#pragma once

#include "audio/AudioDocument.h"
#include "audio/RepairOffer.h"
#include "audio/SequenceSaver.h"
#include "audio/SiblingFileList.h"
#include "audio/UnsavedChangesGuard.h"
#include "shell/FilePropertiesView.h"

#include <QFuture>
#include <QObject>
#include <functional>

namespace kolibra {

class AudioFileAccess;
class PlaybackController;
class SequenceLoader;
class SettingsModel;
class Translator;
class ViewState;

/**
 * The open sequence as a file: saving it, a new blank sequence, closing it, stepping to the next or
 * previous file of the list, its properties, the unsaved-changes guard in front of everything that
 * would drop unsaved edits, and the repaired copy of a recording that was never finished.
 */
class SequenceFiles : public QObject {
    Q_OBJECT

public:
    SequenceFiles(AudioDocument& document, ViewState& view, SettingsModel& settings, SequenceLoader& loader,
                  PlaybackController& playback, AudioFileAccess& files, QObject* parent = nullptr);

    UnsavedChangesGuard& guard() { return m_guard; }
    const UnsavedChangesGuard& guard() const { return m_guard; }
    const SequenceSaver& saver() const { return m_saver; }
    /** The offer to open a repaired copy of an unfinished recording that could not be opened. */
    RepairOffer& repair() { return m_repair; }

    /** saveCurrentFile: true once the file is written. */
    QFuture<bool> save(bool saveAs = false);
    /** Replaces the sequence by a blank one, after silencing it. */
    void createBlankFile();
    /** Silences the sequence, then empties the document, the selection and the marks (the guard decides
     * when). */
    void clearSequence();
    void openNextFile();
    void openPreviousFile();

    /** The list next and previous walk; the files beside the open one until another list is given. */
    void setFileList(FileListSource* list);
    const FileListSource& fileList() const { return *m_list; }
    /** The open file's position in the list, -1 when it is not in it. */
    int fileIndex() const;

    /**
     * What File > File properties shows, with texts of `translator`: the host's record for a file with a
     * path, the unsaved sequence's otherwise. Settles with nothing when the host cannot read them (the
     * status notice then says so).
     */
    QFuture<std::optional<FilePropertiesInput>> fileProperties(const Translator& translator);

    /** Follows the active file into the sibling list; call it after every change of the document. */
    void documentChanged();
    /**
     * Another part of the program rewrote the metadata chunks of the recording at `path` (its samples
     * untouched): when it is the open one, its chunks are read again so that a save writes them.
     */
    void rereadRecordingMetadata(const QString& path);

signals:
    /** The document changed outside the loader: what is drawn from it is out of date. */
    void changed();
    void fileListChanged();
    /** The guard let the program quit. */
    void quitRequested();
    /** A message for the status notice, by localisation key, and the system's reason when there is one. */
    void errorShown(const QString& key, const QString& detail);

private:
    void openEntryAt(int index);

    AudioDocument& m_document;
    ViewState& m_view;
    SettingsModel& m_settings;
    SequenceLoader& m_loader;
    PlaybackController& m_playback;
    AudioFileAccess& m_files;
    SequenceSaver m_saver;
    SiblingFileList m_siblings;
    FileListSource* m_list;
    UnsavedChangesGuard m_guard;
    RepairOffer m_repair;
};

} // namespace kolibra
