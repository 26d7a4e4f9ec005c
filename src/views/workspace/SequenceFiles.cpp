/*
 * Carries out the operations on the open sequence as a whole: saving it, replacing it with a blank
 * one, emptying it, stepping through a file list, and reading its metadata and properties. The
 * document holds the state; the operations that replace or empty it release playback first, then
 * bring the view in line and finish with documentChanged and the changed signal. documentChanged
 * passes the active path to the sibling list, which serves as the file list unless setFileList has
 * put another in its place. Saves and file reads answer later through futures, so their handlers
 * work on whatever the document holds by then.
 */
#include "views/workspace/SequenceFiles.h"

#include "audio/FutureSupport.h"
#include "audio/PlaybackController.h"
#include "audio/SequenceLoader.h"
#include "metadata/RecordingMetadata.h"
#include "shell/SettingsModel.h"
#include "shell/Translator.h"
#include "views/navigation/ViewState.h"

#include <QLoggingCategory>

namespace kolibra {

namespace {

Q_LOGGING_CATEGORY(lcFiles, "kolibra.workspace.files")

constexpr double blankFallbackRate = 38400;

} // namespace

// The sibling list is connected here once, for the life of the object; setFileList therefore
// connects and disconnects only lists that come from outside. The guard receives callbacks instead
// of values, so it sees the dirty flag as it is at the moment it asks.
SequenceFiles::SequenceFiles(AudioDocument& document, ViewState& view, SettingsModel& settings,
                             SequenceLoader& loader, PlaybackController& playback, AudioFileAccess& files,
                             QObject* parent)
    : QObject(parent), m_document(document), m_view(view), m_settings(settings), m_loader(loader),
      m_playback(playback), m_files(files), m_saver(document, files), m_siblings(files), m_list(&m_siblings),
      m_guard({[this] { return m_document.state().isDirty; }, [this] { return save(); },
               [this] { clearSequence(); }, [this] { emit quitRequested(); }, [] {}}),
      m_repair(files, loader) {
    connect(&m_saver, &SequenceSaver::errorShown, this, &SequenceFiles::errorShown);
    connect(&m_siblings, &FileListSource::filesChanged, this, &SequenceFiles::fileListChanged);
}

QFuture<bool> SequenceFiles::save(bool saveAs) {
    auto done = startedPromise<bool>();
    whenSettled(
        m_saver.save(saveAs), this,
        [this, done](bool saved) {
            // The sibling list and the listeners of changed are brought up to date before the
            // promise is fulfilled, so a caller waiting on the future finds both done. An answer
            // of false passes through without touching either.
            if (saved) {
                documentChanged();
                emit changed();
            }
            fulfil(*done, saved);
        },
        [done](std::exception_ptr error) { reject(*done, error); });
    return done->future();
}

void SequenceFiles::createBlankFile() {
    const double applied = m_settings.applied().soundFormatSampleRate;
    // An applied rate of 0 or less falls back to 38400, and a positive one below 1 is raised to 1:
    // 0 gives 38400, 0.5 gives 1, 48000 stays.
    const double rate = std::max(1.0, applied > 0 ? applied : blankFallbackRate);
    const SampleChannels empty{SampleArray()};
    m_playback.releasePlayback();
    m_document.clearDocument();
    // The empty path marks a file that is not on disk yet; fileProperties relies on it to answer
    // without reading a file.
    m_document.setActiveFile(std::make_shared<const FileEntry>(
        FileEntry{QStringLiteral("Kolibra_file.wav"), QString(), FileEntry::Kind::File, {}}));
    m_document.setSampleRate(rate);
    m_document.setWavMetadata(savedWavMetadata(rate, 1, 0));
    m_document.setUndoHistory({});
    // The whole audio replaced by one empty channel, with no undo step.
    m_document.setTimeline(timelineFromChannels(empty, rate));
    m_document.setChannels(empty, 0);
    m_document.setDuration(0);
    // The guard asks for this flag, so even a blank file without samples counts as unsaved.
    m_document.setIsDirty(true);
    m_settings.setAudioInterpretation(rate, m_settings.applied().timeExpansionFactor);
    m_view.clearMarks();
    m_view.setSequence(0, rate);
    m_view.dispatch(viewport_action::FitDuration{0, rate});
    documentChanged();
    emit changed();
}

void SequenceFiles::clearSequence() {
    m_playback.releasePlayback();
    m_document.clearDocument();
    m_view.clearMarks();
    m_view.setSequence(0, m_document.state().sampleRate);
    documentChanged();
    emit changed();
}

// The list is not owned: it must stay alive until another call replaces it, because that call
// still disconnects from it. Null returns to the sibling list. Setting the same list twice leaves
// one connection, since the old one is removed first.
void SequenceFiles::setFileList(FileListSource* list) {
    if (m_list != &m_siblings) {
        disconnect(m_list, nullptr, this, nullptr);
    }
    m_list = list ? list : &m_siblings;
    if (m_list != &m_siblings) {
        connect(m_list, &FileListSource::filesChanged, this, &SequenceFiles::fileListChanged);
    }
    // The explorer's list stands in for the sibling list, which is emptied meanwhile.
    documentChanged();
    // Swapping lists changes the files on offer without either list signalling it.
    emit fileListChanged();
}

int SequenceFiles::fileIndex() const {
    const FileEntryPtr& file = m_document.state().activeFile;
    return file ? indexOfPath(m_list->files(), file->path) : -1;
}

void SequenceFiles::openEntryAt(int index) {
    // This copy keeps the path and name valid even if opening the file changes the list.
    const QList<FileEntry> files = m_list->files();
    if (index >= 0 && index < files.size()) {
        m_loader.openFile(files[index].path, files[index].name);
    }
}

void SequenceFiles::openNextFile() {
    const int index = fileIndex();
    // With 3 files, index 1 opens 2 and index 2 stops. An index of -1, for no active file, does
    // nothing.
    if (index >= 0 && index < int(m_list->files().size()) - 1) {
        openEntryAt(index + 1);
    }
}

void SequenceFiles::openPreviousFile() {
    const int index = fileIndex();
    if (index > 0) {
        openEntryAt(index - 1);
    }
}

void SequenceFiles::documentChanged() {
    // Without an active file there is nothing to step from; the list stays for the next file, which
    // an opening installs right after clearing the document.
    const FileEntryPtr& file = m_document.state().activeFile;
    if (file) {
        m_siblings.setActivePath(m_list == &m_siblings ? file->path : QString());
    }
}

void SequenceFiles::rereadRecordingMetadata(const QString& path) {
    const AudioDocumentState& doc = m_document.state();
    if (!doc.activeFile || doc.activeFile->path != path || !doc.wavMetadata) {
        return;
    }
    // Holding the entry lets the answer be matched by identity, not by path: a new entry for the
    // same path counts as another file.
    const FileEntryPtr file = doc.activeFile;
    whenSettled(
        m_files.readWavChunks(path), this,
        [this, file](const Result<WavChunkList>& chunks) {
            // Another file opened meanwhile, or the file cannot be read now: what was read stays.
            const AudioDocumentState& now = m_document.state();
            if (now.activeFile != file || !now.wavMetadata) {
                return;
            }
            if (!chunks.ok()) {
                qCWarning(lcFiles) << "Unable to read the metadata chunks again." << chunks.error();
                return;
            }
            m_document.setRecording(recordingMetadataFrom(chunks.value(), *now.wavMetadata));
        },
        [](std::exception_ptr error) {
            qCWarning(lcFiles) << "Unable to read the metadata chunks again."
                               << failureText(error, QStringLiteral("unknown failure"));
        });
}

// Answers an empty optional without an active file and also when the read fails; a failure is
// logged and signalled here, so the future is not rejected for it. The translator is used only
// before returning and need not outlive the call.
QFuture<std::optional<FilePropertiesInput>> SequenceFiles::fileProperties(const Translator& translator) {
    const AudioDocumentState& doc = m_document.state();
    if (!doc.activeFile) {
        return QtFuture::makeReadyFuture(std::optional<FilePropertiesInput>());
    }
    // The document's part is copied before the read starts, so the answer stays consistent if
    // another file opens meanwhile.
    FilePropertiesInput input;
    input.metadata = doc.wavMetadata;
    input.recording = doc.recording;
    input.sampleRate = doc.sampleRate;
    input.channelCount = doc.channelCount();
    input.warning = m_document.wavConsistencyWarning(translator.language()).value_or(QString());
    if (doc.activeFile->path.isEmpty()) {
        const qint64 samples = doc.channels.empty() ? 0 : doc.channels.front().size();
        input.file.name = doc.activeFile->name;
        input.file.itemType = translator.t(u"modal.fileProperties.unsavedItemType");
        input.file.location = translator.t(u"modal.fileProperties.unsavedLocation");
        // The size is worked out from the samples in memory: 48000 samples in 2 channels give 44 +
        // 48000 * 2 * 2 = 192044, and an empty file gives 44.
        input.file.size = std::uint64_t(44 + samples * std::max(1, doc.channelCount()) * 2);
        return QtFuture::makeReadyFuture(std::optional<FilePropertiesInput>(input));
    }
    auto done = startedPromise<std::optional<FilePropertiesInput>>();
    const auto failed = [this, done](const QString& reason) {
        qCWarning(lcFiles) << "Unable to read file properties." << reason;
        emit errorShown(QStringLiteral("error.fileProperties"), QString());
        fulfil(*done, std::optional<FilePropertiesInput>());
    };
    whenSettled(
        m_files.fileProperties(doc.activeFile->path), this,
        [done, input, failed](const Result<FileProperties>& answer) mutable {
            if (!answer.ok()) {
                failed(answer.error());
                return;
            }
            input.file = answer.value();
            fulfil(*done, std::optional<FilePropertiesInput>(std::move(input)));
        },
        [failed](std::exception_ptr error) {
            failed(failureText(error, QStringLiteral("unknown failure")));
        });
    return done->future();
}

} // namespace kolibra
