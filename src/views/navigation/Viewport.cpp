/*
 * Computes the next time window and frequency band from the current ones and an action, without
 * touching outside state. Each branch of the reducer reads the unchanged input and writes a copy,
 * so fields an action does not mention carry over. Zooming, fitting and shifting place the start
 * inside the sequence, while the plain setters store what they are given. The small queries at the
 * end tell where the visible part stops and whether anything is hidden.
 */
#include "views/navigation/Viewport.h"

#include "audio/Overloaded.h"

#include <algorithm>

namespace kolibra {

namespace {

double clamp(double x, double lo, double hi) {
    return std::max(lo, std::min(hi, x));
}

// Keeps the whole window inside the sequence: with a duration of 4 in a total of 10, the start
// ends up in 0 … 6. A window as long as the total, or longer, starts at 0.
double placeStart(double start, double duration, double total) {
    return clamp(start, 0.0, std::max(0.0, total - duration));
}

} // namespace

QString actionType(const ViewportAction& action) {
    return std::visit([](const auto& a) { return QString::fromLatin1(a.type); }, action);
}

Viewport clampViewportBand(const Viewport& state, double sampleRate) {
    Viewport next = state;
    const double nyquist = std::max(0.0, sampleRate / 2);
    if (nyquist == 0) {
        next.frequencyMin = 0;
        next.frequencyMax = 0;
        return next;
    }
    // The gap shrinks with very low sample rates so that it still fits below Nyquist. At 48000 Hz
    // a minimum of 30000 becomes 23999, and the maximum is then at least 24000.
    const double gap = std::min(1.0, nyquist);
    next.frequencyMin = std::max(0.0, std::min(state.frequencyMin, nyquist - gap));
    // A maximum of 0 stands for a band not chosen yet and opens up to Nyquist.
    const double top = state.frequencyMax > 0 ? state.frequencyMax : nyquist;
    next.frequencyMax = std::max(next.frequencyMin + gap, std::min(top, nyquist));
    return next;
}

Viewport reduceViewport(const Viewport& state, const ViewportAction& action) {
    using namespace viewport_action;
    Viewport next = state;
    // There is no catch-all branch, so a new action type does not compile until it is handled
    // here.
    std::visit(Overloaded{
                   [&](const Zoom& a) {
                       const double total = a.totalDuration;
                       if (total == 0) {
                           return;
                       }
                       // A duration of 0 means no window yet and counts as the whole sequence.
                       const double d = state.duration != 0 ? state.duration : total;
                       const double zoomed = std::max(a.minimumDuration, std::min(total, d * a.factor));
                       const bool anchorInside = state.start <= a.anchor && a.anchor <= state.start + d;
                       const double p = anchorInside ? a.anchor : state.start + d / 2;
                       // The anchor keeps its relative place in the window. From start 2 and
                       // duration 4, factor 0.5 with anchor 3 gives r = 0.25 and a new duration of
                       // 2, so the start is 3 - 0.5 = 2.5.
                       const double r = (p - state.start) / d;
                       next.start = placeStart(p - r * zoomed, zoomed, total);
                       next.duration = zoomed;
                   },
                   [&](const FitDuration& a) {
                       const double total = std::max(0.0, a.totalDuration);
                       next.duration =
                           total <= 0 ? 0.0 : std::min(state.duration != 0 ? state.duration : total, total);
                       const double top = state.frequencyMax > 0
                                              ? std::min(state.frequencyMax, a.sampleRate / 2)
                                              : a.sampleRate / 2;
                       next.frequencyMin = std::min(state.frequencyMin, top);
                       next.frequencyMax = top;
                       // Uses the duration just fitted, so it must follow that assignment.
                       next.start = placeStart(state.start, next.duration, total);
                   },
                   [&](const Reset& a) {
                       next = {0.0, a.duration, 0.0, a.sampleRate / 2};
                   },
                   [&](const ResetSequence& a) {
                       // Only the time window is reset; the chosen band survives, limited to the
                       // new Nyquist.
                       next = clampViewportBand(state, a.sampleRate);
                       next.start = 0;
                       next.duration = a.duration;
                   },
                   [&](const SetDuration& a) { next.duration = a.duration; },
                   [&](const SetFrequencyMax& a) { next.frequencyMax = a.frequencyMax; },
                   [&](const SetFrequencyMin& a) { next.frequencyMin = a.frequencyMin; },
                   [&](const SetFrequencies& a) {
                       next.frequencyMin = a.frequencyMin;
                       next.frequencyMax = a.frequencyMax;
                   },
                   [&](const SetStart& a) { next.start = a.start; },
                   [&](const SetTime& a) {
                       next.start = a.start;
                       next.duration = a.duration;
                   },
                   [&](const Shift& a) {
                       // Moves by whole windows: start 2, duration 4 and total 10 go to 6, and a
                       // further step stays at 6.
                       next.start = placeStart(state.start + a.direction * state.duration, state.duration,
                                               a.totalDuration);
                   },
                   [&](const ShowSequence& a) {
                       next.start = 0;
                       next.duration = a.totalDuration;
                   },
               },
               action);
    return next;
}

double visibleEnd(const Viewport& viewport, double totalDuration) {
    return std::min(totalDuration, viewport.start + viewport.duration);
}

bool canZoomOut(const Viewport& viewport, double totalDuration, double sampleRate) {
    // The start needs no test, since a window shorter than the total already hides something.
    return viewport.duration < totalDuration || viewport.frequencyMin > 0 ||
           viewport.frequencyMax < sampleRate / 2;
}

} // namespace kolibra
