/*
 * Maps a key press to a view command by modifiers first and key second, holding no state. Each
 * modifier branch returns for every key, so an unbound combination never falls through to a less
 * specific table.
 */
#include "views/ViewKeys.h"

namespace kolibra {

std::optional<ViewCommand> viewCommandForKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Tested before Ctrl alone, which this combination also satisfies: Ctrl+Shift+Down is
    // ZoomSequence, while Ctrl+Down is ZoomOut.
    if (ctrl && shift) {
        switch (key) {
        case Qt::Key_Down:
            return ViewCommand::ZoomSequence;
        case Qt::Key_Left:
            return ViewCommand::ResetView;
        case Qt::Key_A:
            return ViewCommand::NavigateMode;
        case Qt::Key_M:
            return ViewCommand::MeasureMode;
        case Qt::Key_R:
            return ViewCommand::RightChannelOnly;
        case Qt::Key_L:
            return ViewCommand::LeftChannelOnly;
        case Qt::Key_F:
            return ViewCommand::BothChannels;
        case Qt::Key_S:
            return ViewCommand::SpectrogramOnly;
        case Qt::Key_O:
            return ViewCommand::WaveformOnly;
        case Qt::Key_D:
            return ViewCommand::BothGraphs;
        default:
            return std::nullopt;
        }
    }
    if (ctrl) {
        switch (key) {
        case Qt::Key_Up:
            return ViewCommand::ZoomIn;
        case Qt::Key_Down:
            return ViewCommand::ZoomOut;
        default:
            return std::nullopt;
        }
    }
    // Shift without Ctrl still arrives here, which "+" needs on layouts where it is typed with
    // Shift. Other modifiers are not looked at, so Alt+0 also resets the view.
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return ViewCommand::ZoomIn;
    case Qt::Key_Minus:
        return ViewCommand::ZoomOut;
    case Qt::Key_0:
        return ViewCommand::ResetView;
    default:
        return std::nullopt;
    }
}

} // namespace kolibra
