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
    switch (command) {
    case ViewCommand::ZoomIn:
    case ViewCommand::ZoomOut:
    case ViewCommand::ZoomSequence:
    case ViewCommand::ResetView:
    case ViewCommand::NavigateMode:
    case ViewCommand::MeasureMode:
        return true;
    case ViewCommand::RightChannelOnly:
    case ViewCommand::LeftChannelOnly:
    case ViewCommand::BothChannels:
    case ViewCommand::SpectrogramOnly:
    case ViewCommand::WaveformOnly:
    case ViewCommand::BothGraphs:
        return false;
    }
    return true;
}

/** The view command of a key press, if it has one (Ctrl+↑, Ctrl+↓, "+", "-", "0", Ctrl+Shift+…). */
std::optional<ViewCommand> viewCommandForKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace kolibra
