/*
 * Holds one operation per ActionId beside a cached DerivedState; trigger derives the state, tests
 * the action's rule on it, runs the operation and derives again, so listeners hear what the
 * operation changed.
 */
#include "shell/ActionDispatcher.h"

namespace kolibra {

ActionDispatcher::ActionDispatcher(std::function<DerivedState()> deriveState, QObject* parent)
    : QObject(parent), m_deriveState(std::move(deriveState)), m_state(m_deriveState()) {}

// Binding an id again replaces its operation, and an empty function unbinds it.
void ActionDispatcher::bind(ActionId id, Operation operation) {
    m_operations[std::size_t(id)] = std::move(operation);
}

bool ActionDispatcher::isBound(ActionId id) const {
    return bool(m_operations[std::size_t(id)]);
}

bool ActionDispatcher::isEnabled(ActionId id) const {
    return isBound(id) && actionFor(id).enabled(m_state);
}

bool ActionDispatcher::isHighlighted(ActionId id) const {
    const Action& action = actionFor(id);
    return action.highlighted && action.highlighted(m_state);
}

bool ActionDispatcher::trigger(ActionId id) {
    refresh();
    if (!isEnabled(id)) {
        return false;
    }
    // The operation may destroy what bound it (quit), so it runs on a copy.
    const Operation operation = m_operations[std::size_t(id)];
    operation();
    refresh();
    return true;
}

void ActionDispatcher::refresh() {
    DerivedState state = m_deriveState();
    if (state == m_state) {
        return;
    }
    // Stored before the signal, so slots asking isEnabled or isHighlighted read the new state.
    m_state = state;
    emit stateChanged();
}

} // namespace kolibra
