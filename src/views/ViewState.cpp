/*
 * Stores the reducer's result before emitting, so slots read the new state; the signal follows
 * every action, even one that changes nothing.
 */
#include "views/ViewState.h"

namespace kolibra {

ViewState::ViewState(QObject* parent) : QObject(parent) {}

void ViewState::dispatch(const ViewportAction& action) {
    m_viewport = reduceViewport(m_viewport, action);
    emit viewportChanged(actionType(action));
}

void ViewState::dispatch(const SelectionAction& action) {
    m_selection = reduceSelection(m_selection, action);
    emit selectionChanged(actionType(action));
}

} // namespace kolibra
