#pragma once

#include "audio/Timeline.h"

#include <optional>

namespace kolibra {

/** A time selection as edits see it: file seconds, and the channel it was drawn in (none: all). */
struct EditSelection {
    double start = 0.0;
    double end = 0.0;
    std::optional<int> channel;

    bool operator==(const EditSelection&) const = default;
};

/** What edits read from the view: the selection, the selection marker and the channel last clicked. */
struct EditMarks {
    std::optional<EditSelection> selection;
    std::optional<double> marker;
    std::optional<int> selectionChannel;
};

/**
 * The samples a selection covers in a sequence of `length` samples at `sampleRate`: from the floor of
 * its start to the ceiling of its end, so that every sample the selection touches is edited. None
 * without a selection, for an empty sequence, a rate that is not positive or an empty result.
 */
std::optional<SampleRange> selectionSampleRange(const std::optional<EditSelection>& selection, qint64 length,
                                                double sampleRate);

} // namespace kolibra
