#pragma once

#include "calls/Call.h"
#include "views/navigation/SelectionState.h"
#include "views/navigation/Viewport.h"

#include <QRectF>
#include <optional>
#include <span>
#include <vector>

namespace kolibra {

/**
 * Where the calls sit in the view. Calls are measured in real time and frequency; the view works in file
 * time and frequency, so each function takes the factor the calls were measured with
 * (file time = real time × factor, file frequency = real frequency / factor).
 */

/** A call's box in a graph: fractions of the box, (0, 0) at its top left and (1, 1) at its bottom right. */
struct CallBox {
    int index = 0;
    QRectF fraction;

    bool operator==(const CallBox&) const = default;
};

/** The boxes of `channel`'s calls that `viewport` shows, whole or in part, in call order. */
std::vector<CallBox> visibleCallBoxes(std::span<const Call> calls, double factor, const Viewport& viewport,
                                      int channel);

/** A call as the view selects it: its time range on its channel, in file time. */
TemporalSelection callSelection(const Call& call, double factor);

/** The call that `selection` is exactly, if any. */
std::optional<int> selectedCallIndex(std::span<const Call> calls, double factor,
                                     const std::optional<TemporalSelection>& selection);

/**
 * The call after (`direction` > 0) or before the `current` one; without a current call, the first call
 * starting at or after file time `time`, or the last starting before it. None past either end.
 */
std::optional<int> steppedCallIndex(std::span<const Call> calls, double factor, std::optional<int> current,
                                    double time, int direction);

/** A view start and duration, file seconds. */
struct ViewSpan {
    double start = 0;
    double duration = 0;

    bool operator==(const ViewSpan&) const = default;
};

/**
 * The view that brings file times [start, end] into sight: none when the view shows them already; the
 * same duration centred on them when they fit in most of it; otherwise a longer view around them. Never
 * before 0 or past `totalDuration`.
 */
std::optional<ViewSpan> viewShowing(const Viewport& viewport, double totalDuration, double start, double end);

} // namespace kolibra
