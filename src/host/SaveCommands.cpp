/*
 * Turns a save request into a path and puts the bytes there. The audio, CSV and canvas commands
 * describe their format in a SaveTarget and pass it to save(), which gets the path from
 * chooseTarget() and hands path and bytes to writeFileAtomically(). chooseAudioSaveTarget() stops
 * after the choice and writes nothing. No state is kept between calls, and a step that fails ends
 * the command with its error text.
 */
#include "host/SaveCommands.h"

#include "host/AtomicFileWriter.h"
#include "host/FileExtension.h"
#include "host/PathRules.h"
#include "host/UnicodeText.h"

namespace kolibra {
namespace {

// What one file format asks of a save: filter and defaultName go to the dialog, the rest completes
// and judges the path. The functions below fill it by position, so the order of the fields
// matters.
struct SaveTarget {
    FileFilter filter;
    QString defaultName;
    QString addedExtension;
    // May be wider than the dialog's filter: the CSV target offers csv and also takes txt.
    QStringList acceptedExtensions;
    QString refusal;
};

bool isAccepted(const QString& path, const QStringList& accepted) {
    for (const QString& extension : accepted) {
        if (hasExtension(path, extension)) {
            return true;
        }
    }
    return false;
}

// What the save dialog proposes: the last component of `path` unless that is blank, in the folder of
// `path` when there is one, so the dialog opens where the file is.
QString proposedPath(const std::optional<QString>& path, const QString& fallback) {
    if (!path) {
        return fallback;
    }
    // Before :: the compiler ignores variables, so path:: is the namespace although the parameter
    // has the same name.
    const QString name = path::lastComponent(*path);
    const QString folder = path::parent(*path).value_or(QString());
    const QString shown = unicode::isBlank(name) ? fallback : name;
    return folder.isEmpty() ? shown : path::join(folder, shown);
}

Result<QString> chooseTarget(DialogProvider& dialogs, const SaveTarget& target,
                             const std::optional<QString>& path, bool askUser) {
    QString chosen;
    if (askUser || !path) {
        std::optional<QString> answer = dialogs.saveFile(target.filter, target.defaultName);
        if (!answer) {
            return Failure{QString(kDialogCancelled)};
        }
        chosen = *answer;
    } else {
        chosen = *path;
    }
    // The extension is added before the test below, to a given path as well as to a dialog answer:
    // with the audio target, "take" becomes "take.wav" and passes, while "take.mp3" is left as it
    // is and refused.
    if (!path::extension(chosen)) {
        chosen += u'.' + target.addedExtension;
    }
    if (!isAccepted(chosen, target.acceptedExtensions)) {
        return Failure{target.refusal};
    }
    return chosen;
}

Result<QString> save(DialogProvider& dialogs, const SaveTarget& target, const std::optional<QString>& path,
                     bool askUser, const QByteArray& bytes) {
    Result<QString> chosen = chooseTarget(dialogs, target, path, askUser);
    if (!chosen.ok()) {
        return chosen;
    }
    Result<std::monostate> written = writeFileAtomically(chosen.value(), bytes);
    if (!written.ok()) {
        return Failure{written.error()};
    }
    // The dialog or an added extension may have changed the path, so the caller gets the one
    // really written.
    return chosen;
}

SaveTarget audioTarget(const std::optional<QString>& path) {
    return {{QStringLiteral("Wave audio"), {QStringLiteral("wav")}},
            proposedPath(path, QStringLiteral("Kolibra_file.wav")),
            QStringLiteral("wav"),
            {QStringLiteral("wav")},
            QStringLiteral("The file must use the .wav extension.")};
}

} // namespace

Result<std::monostate> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    AtomicFileWriter file(path);
    Result<std::monostate> done = file.open();
    if (done.ok()) {
        done = file.write(std::span(bytes.constData(), std::size_t(bytes.size())));
    }
    // commit() runs only when open and write both succeeded; otherwise the first error is
    // returned.
    return done.ok() ? file.commit() : done;
}

Result<QString> chooseAudioSaveTarget(DialogProvider& dialogs, const std::optional<QString>& path,
                                      bool saveAs) {
    return chooseTarget(dialogs, audioTarget(path), path, saveAs);
}

Result<QString> saveAudioFile(DialogProvider& dialogs, const std::optional<QString>& path,
                              const QByteArray& bytes, bool saveAs) {
    return save(dialogs, audioTarget(path), path, saveAs, bytes);
}

Result<QString> saveCsvFile(DialogProvider& dialogs, const std::optional<QString>& path,
                            const QString& content, bool saveAs, TextEncoding encoding) {
    const std::optional<QByteArray> bytes = encodeText(content, encoding);
    if (!bytes) {
        return Failure{QStringLiteral("The text cannot be written in %1.").arg(encodingName(encoding))};
    }
    const SaveTarget target{{QStringLiteral("Table CSV"), {QStringLiteral("csv")}},
                            proposedPath(path, QStringLiteral("Kolibra_table.csv")),
                            QStringLiteral("csv"),
                            {QStringLiteral("csv"), QStringLiteral("txt")},
                            QStringLiteral("The file must use the .csv or .txt extension.")};
    return save(dialogs, target, path, saveAs, *bytes);
}

Result<QString> saveCanvasFile(DialogProvider& dialogs, const QString& format, const QByteArray& bytes,
                               const std::optional<QString>& recordingPath) {
    // The format becomes the extension, the filter and part of the refusal text, so it is checked
    // first. The match is exact: "PNG" is refused.
    if (format != u"png" && format != u"jpg" && format != u"svg") {
        return Failure{QStringLiteral("Unsupported export format.")};
    }
    // The picture is proposed beside the recording it shows.
    const QString name = QStringLiteral("Kolibra_canva.") + format;
    const QString folder = recordingPath ? path::parent(*recordingPath).value_or(QString()) : QString();
    const SaveTarget target{{QStringLiteral("Image du graphique"), {format}},
                            folder.isEmpty() ? name : path::join(folder, name),
                            format,
                            {format},
                            QStringLiteral("The file must use the .%1 extension.").arg(format)};
    // No path is passed, since the recording's path gives only the folder; the picture must not
    // take its name.
    return save(dialogs, target, std::nullopt, true, bytes);
}

} // namespace kolibra
