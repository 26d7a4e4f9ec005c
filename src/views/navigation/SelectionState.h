/*
 * Defines the selection state shared by the graphs and the actions that change it. An action goes
 * through reduceSelection, which returns the next state, while actionType gives its name for
 * signalling what changed. Range, marker and channel are independent fields, each with its own
 * action, and the defaulted comparisons let states be checked for equality.
 */
#pragma once

#include <QString>
#include <optional>
#include <variant>

namespace kolibra {

/** A marked time range, for one channel or all, optionally limited to a frequency band (file Hz). */
struct TemporalSelection {
    double start = 0.0;
    double end = 0.0;
    // Without a value the range covers every channel.
    std::optional<int> channel;
    std::optional<double> frequencyMin;
    std::optional<double> frequencyMax;

    // A band needs both limits; one alone counts as no band, so callers may read both once this is
    // true.
    bool hasBand() const { return frequencyMin.has_value() && frequencyMax.has_value(); }
    bool operator==(const TemporalSelection&) const = default;
};

struct SelectionState {
    std::optional<TemporalSelection> temporalSelection;
    std::optional<double> selectionMarker;
    std::optional<int> selectionChannel;

    bool operator==(const SelectionState&) const = default;
};

namespace selection_action {
struct SetRange {
    static constexpr const char* type = "set-range";
    // An empty value removes the range and leaves marker and channel alone.
    std::optional<TemporalSelection> temporalSelection;
};
struct SetMarker {
    static constexpr const char* type = "set-marker";
    std::optional<double> selectionMarker;
};
struct SetChannel {
    static constexpr const char* type = "set-channel";
    std::optional<int> selectionChannel;
};
/** Empties the selection, the marker and the channel. */
struct Clear {
    static constexpr const char* type = "clear";
};
} // namespace selection_action

using SelectionAction = std::variant<selection_action::SetRange, selection_action::SetMarker,
                                     selection_action::SetChannel, selection_action::Clear>;

QString actionType(const SelectionAction& action);

SelectionState reduceSelection(const SelectionState& state, const SelectionAction& action);

} // namespace kolibra
