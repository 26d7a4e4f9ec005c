#pragma once

#include "shell/Actions.h"

#include <QObject>
#include <array>
#include <functional>

namespace kolibra {

/**
 * Runs the commands of the action table. Operations are bound by whoever owns them (the workspace for
 * the open sequence, the window for its dialogs); an action without an operation is never enabled.
 * The derived state is computed by one function and kept here, so every menu, button and key reads
 * the same state.
 */
class ActionDispatcher : public QObject {
    Q_OBJECT

public:
    using Operation = std::function<void()>;

    explicit ActionDispatcher(std::function<DerivedState()> deriveState, QObject* parent = nullptr);

    void bind(ActionId id, Operation operation);
    bool isBound(ActionId id) const;
    /** Bound, and its enabling rule holds in the current state. */
    bool isEnabled(ActionId id) const;
    bool isHighlighted(ActionId id) const;
    const DerivedState& state() const { return m_state; }

    /** Runs the action if it is bound and enabled in the state of this moment; says whether it ran. */
    bool trigger(ActionId id);
    /** Derives the state again; stateChanged follows when it differs. */
    void refresh();

signals:
    void stateChanged();

private:
    std::function<DerivedState()> m_deriveState;
    DerivedState m_state;
    std::array<Operation, std::size_t(ActionId::Support) + 1> m_operations;
};

} // namespace kolibra
