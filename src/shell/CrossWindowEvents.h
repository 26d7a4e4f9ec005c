#pragma once

#include "host/HostRecords.h"
#include "shell/Language.h"

#include <QJsonValue>
#include <QString>
#include <optional>

/** The events between windows: their exact names, and their payloads written and read back. */
namespace kolibra::event {

inline const QString audioDirectoryChanged = QStringLiteral("audio-directory-changed");
inline const QString analysisTableDirectorySelected = QStringLiteral("analysis-table-directory-selected");
inline const QString analysisTableWindowState = QStringLiteral("analysis-table-window-state");
inline const QString analysisTableCloseRequested = QStringLiteral("analysis-table-close-requested");
inline const QString analysisTableCloseResponse = QStringLiteral("analysis-table-close-response");
inline const QString analysisTableOpenWav = QStringLiteral("analysis-table-open-wav");
inline const QString languageChanged = QStringLiteral("language-changed");
inline const QString themeChanged = QStringLiteral("theme-changed");
inline const QString powerSpectrumWindowState = QStringLiteral("power-spectrum-window-state");
inline const QString powerSpectrumFftSizeChanged = QStringLiteral("power-spectrum-fft-size-changed");
inline const QString powerSpectrumLoadingState = QStringLiteral("power-spectrum-loading-state");
inline const QString powerSpectrumUpdate = QStringLiteral("power-spectrum-update");
inline const QString analysisTableOpenTable = QStringLiteral("analysis-table-open-table");
/** While reviewing: the active row's recording, opened without taking the focus from the table. */
inline const QString analysisTableFollowWav = QStringLiteral("analysis-table-follow-wav");
/** While reviewing: the next row's recording, read ahead so that it shows at once. */
inline const QString analysisTableReadAhead = QStringLiteral("analysis-table-read-ahead");
/** While reviewing: a sound command typed in the table ("play-pause", "heterodyne", "slower", "faster"). */
inline const QString analysisTableSoundCommand = QStringLiteral("analysis-table-sound-command");
/** A label was written into this recording's metadata: the main window reads the chunks of it again. */
inline const QString analysisTableLabelWritten = QStringLiteral("analysis-table-label-written");

/** A tree node (`name`, `path`, `kind`, `children`): directory trees and the WAV file to open. */
QJsonValue fileEntryPayload(const FileEntry& entry);
std::optional<FileEntry> readFileEntry(const QJsonValue& payload);

/** {`open`}: the state of the analysis table or power spectrum window. */
QJsonValue windowStatePayload(bool open);
std::optional<bool> readWindowState(const QJsonValue& payload);

/** {`requestId`} */
QJsonValue closeRequestedPayload(const QString& requestId);
std::optional<QString> readCloseRequested(const QJsonValue& payload);

struct CloseResponse {
    bool accepted = false;
    QString requestId;
};
/** {`accepted`, `requestId`} */
QJsonValue closeResponsePayload(const CloseResponse& response);
std::optional<CloseResponse> readCloseResponse(const QJsonValue& payload);

/** The bare language text, "fr" or "en"; any other value is no language. */
QJsonValue languagePayload(Language language);
std::optional<Language> readLanguage(const QJsonValue& payload);

/** The bare theme text, "auto", "light" or "dark"; any other value is no theme. */
QJsonValue themePayload(const QString& theme);
std::optional<QString> readTheme(const QJsonValue& payload);

/** {`fftSize`}; only the eight transform sizes are read back. */
QJsonValue fftSizePayload(int fftSize);
std::optional<int> readFftSize(const QJsonValue& payload);

/** {`loading`} */
QJsonValue loadingPayload(bool loading);
std::optional<bool> readLoading(const QJsonValue& payload);

/** A table the analysis table opens as a new, unsaved table: the calls found in a recording. */
struct TableToOpen {
    /** The name it is shown and first saved under. */
    QString name;
    /** Its CSV text, ";" separated, headers first. */
    QString content;
    /** The folder of the recordings its rows name: searched while no current directory is known. */
    QString directory;
};
/** {`name`, `content`, `directory`} */
QJsonValue tableToOpenPayload(const TableToOpen& table);
std::optional<TableToOpen> readTableToOpen(const QJsonValue& payload);

} // namespace kolibra::event
