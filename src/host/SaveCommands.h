#pragma once

#include "host/DialogProvider.h"
#include "host/Result.h"
#include "host/TextEncoding.h"

#include <QByteArray>
#include <optional>

namespace kolibra {

/**
 * Writes `bytes` to `path` through a temporary file in the same folder that is renamed over the target,
 * so a failed write leaves any previous file as it was. Answers the operating system's error text.
 */
Result<std::monostate> writeFileAtomically(const QString& path, const QByteArray& bytes);

/**
 * Where save_audio_file writes: `path` itself, or the save dialog's choice (save-as, or no path yet), with
 * "wav" added when the name has no extension. Fails with "dialog-cancelled" when the dialog is closed
 * and with "The file must use the .wav extension." for any other extension.
 */
Result<QString> chooseAudioSaveTarget(DialogProvider& dialogs, const std::optional<QString>& path,
                                      bool saveAs);

/**
 * Saves a WAV file at `path`, or where the save dialog says (save-as, or no path yet); answers the path.
 * The dialog proposes the file's name in its folder.
 */
Result<QString> saveAudioFile(DialogProvider& dialogs, const std::optional<QString>& path,
                              const QByteArray& bytes, bool saveAs);

/**
 * Saves a table as text in `encoding`; csv and txt targets are accepted, the dialog offers csv. Text that
 * the encoding cannot hold is refused before any dialog, and nothing is written.
 */
Result<QString> saveCsvFile(DialogProvider& dialogs, const std::optional<QString>& path,
                            const QString& content, bool saveAs, TextEncoding encoding = TextEncoding::Utf8);

/**
 * Saves a graph image of `format` png, jpg or svg, always through the save dialog, which starts in the
 * folder of the recording the picture shows when there is one.
 */
Result<QString> saveCanvasFile(DialogProvider& dialogs, const QString& format, const QByteArray& bytes,
                               const std::optional<QString>& recordingPath = std::nullopt);

} // namespace kolibra
