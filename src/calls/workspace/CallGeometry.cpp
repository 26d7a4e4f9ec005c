/*
 * Places calls in the view, matches them with selections and finds the next call or view to show.
 * The functions keep no state and name a call by its position in the given span. Time conversion
 * goes through fileStart() and fileEnd(), so a selection made by callSelection() is found again by
 * selectedCallIndex() under the same factor.
 */
#include "calls/workspace/CallGeometry.h"

#include <algorithm>
#include <cmath>

namespace kolibra {
namespace {

/** A call selected from the list keeps some of the view around it. */
constexpr double shownShare = 0.8;

double fileStart(const Call& call, double factor) {
    return call.start * factor;
}

double fileEnd(const Call& call, double factor) {
    return call.end * factor;
}

// The tolerance grows with the values: 1 ns up to 1 s, and 2 µs at 2,000 s.
bool sameTime(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

} // namespace

std::vector<CallBox> visibleCallBoxes(std::span<const Call> calls, double factor, const Viewport& viewport,
                                      int channel) {
    std::vector<CallBox> boxes;
    const double band = viewport.frequencyMax - viewport.frequencyMin;
    // Width, height and factor are divisors below, so an empty view gives no boxes.
    if (viewport.duration <= 0 || band <= 0 || factor <= 0) {
        return boxes;
    }
    const double viewEnd = viewport.start + viewport.duration;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        const double start = fileStart(call, factor);
        const double end = fileEnd(call, factor);
        const double high = call.highFrequency / factor;
        const double low = call.lowFrequency / factor;
        // The comparisons are strict, so a call that just touches an edge of the view still counts
        // as shown.
        if (call.channel != channel || end < viewport.start || start > viewEnd ||
            high < viewport.frequencyMin || low > viewport.frequencyMax) {
            continue;
        }
        // Fractions are not clipped: in a 2 s view starting at 1 s, a call from 0.5 to 1.5 s runs
        // from -0.25 to 0.25.
        const double left = (start - viewport.start) / viewport.duration;
        const double right = (end - viewport.start) / viewport.duration;
        const double top = (viewport.frequencyMax - high) / band;
        const double bottom = (viewport.frequencyMax - low) / band;
        // The index counts all calls, including skipped ones, so it can be compared with the
        // selected call's index.
        boxes.push_back({int(i), QRectF(QPointF(left, top), QPointF(right, bottom))});
    }
    return boxes;
}

TemporalSelection callSelection(const Call& call, double factor) {
    TemporalSelection selection;
    selection.start = fileStart(call, factor);
    selection.end = fileEnd(call, factor);
    selection.channel = call.channel;
    return selection;
}

std::optional<int> selectedCallIndex(std::span<const Call> calls, double factor,
                                     const std::optional<TemporalSelection>& selection) {
    // A selection limited to a frequency band is not a call, even if its times match.
    if (!selection || selection->hasBand()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (selection->channel == call.channel && sameTime(selection->start, fileStart(call, factor)) &&
            sameTime(selection->end, fileEnd(call, factor))) {
            return int(i);
        }
    }
    return std::nullopt;
}

std::optional<int> steppedCallIndex(std::span<const Call> calls, double factor, std::optional<int> current,
                                    double time, int direction) {
    const int count = int(calls.size());
    if (current) {
        const int next = *current + (direction > 0 ? 1 : -1);
        return next >= 0 && next < count ? std::optional(next) : std::nullopt;
    }
    // Calls come in the order of their starts.
    const auto first =
        std::lower_bound(calls.begin(), calls.end(), time,
                         [factor](const Call& call, double t) { return fileStart(call, factor) < t; });
    // The search relies on sorted starts. With file starts 1, 2 and 3 and time 2, the index is 1:
    // forward gives the call at 2, backward the one at 1.
    const int index = int(first - calls.begin());
    if (direction > 0) {
        return index < count ? std::optional(index) : std::nullopt;
    }
    return index > 0 ? std::optional(index - 1) : std::nullopt;
}

std::optional<ViewSpan> viewShowing(const Viewport& viewport, double totalDuration, double start,
                                    double end) {
    if (start >= viewport.start && end <= viewport.start + viewport.duration) {
        return std::nullopt;
    }
    const double length = end - start;
    // A 1 s call keeps a 2 s view, as it needs only 1.25 s; a 4 s call widens it to 5 s.
    const double duration = std::min(totalDuration, std::max(viewport.duration, length / shownShare));
    const double centre = (start + end) / 2;
    // Near an end the view shifts instead of centring: in a 10 s file, a 2 s view for a call from
    // 9 to 9.5 s starts at 8, not 8.25.
    const double viewStart = std::clamp(centre - duration / 2, 0.0, std::max(0.0, totalDuration - duration));
    return ViewSpan{viewStart, duration};
}

} // namespace kolibra
