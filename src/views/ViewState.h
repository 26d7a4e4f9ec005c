#pragma once

#include "views/SelectionState.h"
#include "views/Viewport.h"

#include <QObject>

namespace kolibra {

/** The main window's viewport and selection; they change only through their actions. */
class ViewState : public QObject {
    Q_OBJECT
public:
    explicit ViewState(QObject* parent = nullptr);

    const Viewport& viewport() const { return m_viewport; }
    const SelectionState& selection() const { return m_selection; }

    void dispatch(const ViewportAction& action);
    void dispatch(const SelectionAction& action);

signals:
    void viewportChanged(const QString& type);
    void selectionChanged(const QString& type);

private:
    Viewport m_viewport;
    SelectionState m_selection;
};

} // namespace kolibra
