#pragma once

#include <Qt>
#include <optional>

namespace kolibra {

/** The view commands bound to keys. */
enum class ViewCommand {
    ZoomIn,
    ZoomOut,
    ZoomSequence,
    ResetView,
    NavigateMode,
    MeasureMode,
    RightChannelOnly,
    LeftChannelOnly,
    BothChannels,
    SpectrogramOnly,
    WaveformOnly,
    BothGraphs,
};

/** Whether the command changes the view of an open sequence (the others apply with or without one). */
constexpr bool needsSequence(ViewCommand command) {
    return command <= ViewCommand::MeasureMode;
}

/** The view command of a key press, if it has one (Ctrl+↑, Ctrl+↓, "+", "-", "0", Ctrl+Shift+…). */
std::optional<ViewCommand> viewCommandForKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace kolibra
