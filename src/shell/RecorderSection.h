#pragma once

#include "metadata/RecordingMetadata.h"
#include "shell/FilePropertiesView.h"

namespace kolibra {

/**
 * The "Recorder" section of the file properties: the GUANO fields in file order, the well-known ones
 * under a label of the interface's language with their values in its number format, the others under
 * their key as written; then the other metadata chunks, and what a save could not keep.
 */
PropertySection recorderSection(const RecordingMetadata& metadata, const Translator& translator);

} // namespace kolibra
