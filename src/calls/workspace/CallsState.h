#pragma once

#include "calls/Call.h"

#include <QString>
#include <memory>
#include <optional>
#include <variant>

namespace kolibra {

/** Why a detection runs: to list the calls, to set the display levels from the noise floor, or both. */
struct RunPurpose {
    bool listCalls = false;
    bool setLevels = false;

    bool operator==(const RunPurpose&) const = default;
};

/**
 * The calls of the open sequence as the window shows them. Everything belongs to one version of one
 * sequence (`sequenceKey`): when another file opens or an edit makes a new version, it is all dropped.
 */
struct CallsState {
    /** The sequence version the state belongs to; empty while none is open. */
    QString sequenceKey;
    /** The open file's name, first in every exported row. */
    QString fileName;
    /** The detection running for the sequence, if any, and how far it has read (0 to 1). */
    std::optional<RunPurpose> running;
    double progress = 0;
    /** The last detection asked to list calls; none before the first one ends. */
    std::shared_ptr<const CallDetectionResult> detection;
    /** The recording's noise floor, from the last detection of any purpose. */
    std::optional<NoiseFloor> noiseFloor;
    bool boxesShown = true;
    bool listShown = false;

    int callCount() const { return detection ? int(detection->calls.size()) : 0; }
};

namespace calls_action {
/** Another sequence, or another version of it: what belonged to the previous one goes. */
struct SetSequence {
    static constexpr const char* type = "set-sequence";
    QString sequenceKey;
    QString fileName;
};
/** A run starts for `purpose`; or, `continued`, the run under way takes on that purpose. */
struct StartRun {
    static constexpr const char* type = "start-run";
    RunPurpose purpose;
    bool continued = false;
};
struct SetProgress {
    static constexpr const char* type = "set-progress";
    double fraction = 0;
};
/** The run ended with `result`; a run that lists calls also opens the list. */
struct FinishRun {
    static constexpr const char* type = "finish-run";
    std::shared_ptr<const CallDetectionResult> result;
};
/** The run failed or was given up: nothing it found is kept. */
struct StopRun {
    static constexpr const char* type = "stop-run";
};
struct ShowBoxes {
    static constexpr const char* type = "show-boxes";
    bool shown = true;
};
struct ShowList {
    static constexpr const char* type = "show-list";
    bool shown = true;
};
} // namespace calls_action

using CallsAction = std::variant<calls_action::SetSequence, calls_action::StartRun, calls_action::SetProgress,
                                 calls_action::FinishRun, calls_action::StopRun, calls_action::ShowBoxes,
                                 calls_action::ShowList>;

QString actionType(const CallsAction& action);
CallsState reduceCalls(const CallsState& state, const CallsAction& action);

} // namespace kolibra
