#pragma once

#include "host/ArgumentDecoder.h"
#include "host/BridgeAnswer.h"
#include "host/DialogProvider.h"
#include "host/SampleRangeReader.h"
#include "host/UpdateChecker.h"
#include "host/UrlLauncher.h"

#include <QStringList>
#include <span>

namespace kolibra {

/** What the command bodies reach outside the file system. */
struct HostServices {
    DialogProvider& dialogs;
    UrlLauncher& urls;
    UpdateConfig update;
};

/**
 * The host commands by name: decodes each command's arguments, refusing them with the bridge's
 * own text before the body runs, then runs the body and encodes its answer. Runs on the calling thread;
 * apart from the update check, one thread at a time.
 */
class HostCommandTable {
public:
    explicit HostCommandTable(HostServices services);

    static QStringList commandNames();
    /** The update check, which must not hold up the other commands. */
    static bool runsInBackground(const QString& command);

    BridgeAnswer run(const QString& command, const Json& arguments);

private:
    struct Entry;
    static std::span<const Entry> entries();
    static const Entry* find(const QString& command);

    BridgeAnswer selectAudioFile(ArgumentDecoder& arguments);
    BridgeAnswer selectAudioDirectory(ArgumentDecoder& arguments);
    BridgeAnswer selectCsvFile(ArgumentDecoder& arguments);
    BridgeAnswer listSiblingAudioFiles(ArgumentDecoder& arguments);
    BridgeAnswer readAudioFile(ArgumentDecoder& arguments);
    BridgeAnswer readWavMetadata(ArgumentDecoder& arguments);
    BridgeAnswer readWavSampleRangeF32(ArgumentDecoder& arguments);
    BridgeAnswer getFileProperties(ArgumentDecoder& arguments);
    BridgeAnswer saveAudioFile(ArgumentDecoder& arguments);
    BridgeAnswer saveCsvFile(ArgumentDecoder& arguments);
    BridgeAnswer saveCanvasFile(ArgumentDecoder& arguments);
    BridgeAnswer findWavFileInDirectory(ArgumentDecoder& arguments);
    BridgeAnswer scanWavMatchesInDirectory(ArgumentDecoder& arguments);
    BridgeAnswer openExternalUrl(ArgumentDecoder& arguments);
    BridgeAnswer readAppIcon(ArgumentDecoder& arguments);
    BridgeAnswer checkAppUpdate(ArgumentDecoder& arguments);
    BridgeAnswer readWavChunks(ArgumentDecoder& arguments);
    BridgeAnswer repairWavFile(ArgumentDecoder& arguments);
    BridgeAnswer writeWavChunk(ArgumentDecoder& arguments);

    HostServices m_services;
    SampleRangeReader m_sampleRanges;
};

} // namespace kolibra
