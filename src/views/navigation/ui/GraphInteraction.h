#pragma once

#include "views/navigation/Interaction.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace kolibra {

class GraphPanel;
class ViewState;

/**
 * Turns pointer events on the graph panels into the view state's gestures and paints the overlays
 * that show that state (selection box and handles, marker, measurement cross and tooltip). Panels
 * keep drawing their own canvas; this only filters their events and paints over their box.
 */
class GraphInteraction : public QObject {
    Q_OBJECT

public:
    explicit GraphInteraction(ViewState& view, QObject* parent = nullptr);

    /** Takes the pointer events of `panel`, the graph of `kind` for `channel`, and paints its overlays. */
    void attach(GraphPanel* panel, GraphKind kind, int channel);
    /** Forgets every panel (the lanes are rebuilt). */
    void detachAll();
    /** Paints over a graph's box beneath the selection and the marks (the call boxes of a lane). */
    using Underlay = std::function<void(QPainter& painter, const QRectF& box, GraphKind kind, int channel)>;
    void setUnderlay(Underlay underlay);
    /** Draws every attached graph's overlays again. */
    void repaintAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Attached {
        QPointer<GraphPanel> panel;
        GraphKind kind = GraphKind::Spectrogram;
        int channel = 0;
    };

    const Attached* find(QObject* watched) const;
    GraphPointer pointerFor(const Attached& graph, QPointF panelPosition) const;
    void paintOverlays(const Attached& graph, QPainter& painter, const QRectF& box) const;
    void updateCursor(const Attached& graph, QPointF panelPosition);

    ViewState& m_view;
    Underlay m_underlay;
    std::vector<Attached> m_graphs;
    QHash<const QObject*, std::size_t> m_index;
    QPointer<QWidget> m_pressed;
};

} // namespace kolibra
