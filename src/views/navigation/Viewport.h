/*
 * Describes what the graphs show as a plain value, and the changes to it as a closed set of small
 * action structs. An action carries the sequence facts its computation needs, such as the total
 * duration or sample rate, because the viewport itself stores none of them. The reducer takes the
 * old value and one action and returns the new value, so the caller has to keep the result.
 */
#pragma once

#include <QString>
#include <variant>

namespace kolibra {

/** The time window and frequency band shown by the graphs, in file time and file frequency. */
struct Viewport {
    // The reset action fills these four fields by position, so their order matters.
    double start = 0.0;
    double duration = 0.0;
    double frequencyMin = 0.0;
    // While this is 0, fitting and band clamping take Nyquist as the top.
    double frequencyMax = 0.0;

    bool operator==(const Viewport&) const = default;
};

namespace viewport_action {
// The factor multiplies the duration, so 0.5 shows half as much time. An anchor outside the window
// is replaced by the window's centre.
struct Zoom {
    static constexpr const char* type = "zoom";
    double factor = 1.0;
    double totalDuration = 0.0;
    double anchor = 0.0;
    double minimumDuration = 0.001;
};
// Shortens a window that is longer than the sequence but does not lengthen a shorter one.
struct FitDuration {
    static constexpr const char* type = "fit-duration";
    double totalDuration = 0.0;
    double sampleRate = 0.0;
};
struct Reset {
    static constexpr const char* type = "reset";
    double duration = 0.0;
    double sampleRate = 0.0;
};
struct ResetSequence {
    static constexpr const char* type = "reset-sequence";
    double duration = 0.0;
    double sampleRate = 0.0;
};
struct SetDuration {
    static constexpr const char* type = "set-duration";
    double duration = 0.0;
};
struct SetFrequencyMax {
    static constexpr const char* type = "set-frequency-max";
    double frequencyMax = 0.0;
};
struct SetFrequencyMin {
    static constexpr const char* type = "set-frequency-min";
    double frequencyMin = 0.0;
};
struct SetFrequencies {
    static constexpr const char* type = "set-frequencies";
    double frequencyMin = 0.0;
    double frequencyMax = 0.0;
};
struct SetStart {
    static constexpr const char* type = "set-start";
    double start = 0.0;
};
struct SetTime {
    static constexpr const char* type = "set-time";
    double start = 0.0;
    double duration = 0.0;
};
struct Shift {
    static constexpr const char* type = "shift";
    // Counted in window lengths, with negative values going towards the start.
    double direction = 1.0;
    double totalDuration = 0.0;
};
struct ShowSequence {
    static constexpr const char* type = "show-sequence";
    double totalDuration = 0.0;
};
} // namespace viewport_action

using ViewportAction =
    std::variant<viewport_action::Zoom, viewport_action::FitDuration, viewport_action::Reset,
                 viewport_action::ResetSequence, viewport_action::SetDuration,
                 viewport_action::SetFrequencyMax, viewport_action::SetFrequencyMin,
                 viewport_action::SetFrequencies, viewport_action::SetStart, viewport_action::SetTime,
                 viewport_action::Shift, viewport_action::ShowSequence>;

// The action's static type text, which each struct in the variant must therefore define.
QString actionType(const ViewportAction& action);

Viewport reduceViewport(const Viewport& state, const ViewportAction& action);

/** The band kept inside 0 … sampleRate/2 with at least min(1, Nyquist) Hz between its bounds. */
Viewport clampViewportBand(const Viewport& state, double sampleRate);

/** min(total duration, start + duration). */
double visibleEnd(const Viewport& viewport, double totalDuration);
/** Something is hidden: part of the duration, or of the band up to Nyquist. */
bool canZoomOut(const Viewport& viewport, double totalDuration, double sampleRate);

} // namespace kolibra
