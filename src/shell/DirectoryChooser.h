#pragma once

#include "host/HostRecords.h"
#include "host/Result.h"

#include <QFuture>
#include <optional>

namespace kolibra {

/** Asks the user for a folder and answers its WAV tree (select_audio_directory); none when cancelled. */
class DirectoryChooser {
public:
    virtual ~DirectoryChooser() = default;
    virtual QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() = 0;
};

} // namespace kolibra
