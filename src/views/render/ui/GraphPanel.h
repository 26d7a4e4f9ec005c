#pragma once

#include "views/render/GraphPanelChrome.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

namespace kolibra {

/**
 * One graph panel: the header with title, tags and amplitude scale, the vertical axis, the drawing
 * box with its canvas and grids, and the time axis. It only draws what it is handed. The canvas is
 * rendered in device pixels and blitted into the box; it is re-rendered when its input changes or
 * when the box or the device pixel ratio gives it another size.
 *
 * Pointer handling belongs to the interaction layer: it installs an event filter on the panel,
 * maps positions with boxRect() and paints its overlays through setOverlayPainter().
 */
class GraphPanel : public QWidget {
    Q_OBJECT

public:
    /** Renders the canvas, already sized; false means nothing to draw (the box shows its background). */
    using RenderFunction = std::function<bool(QImage& canvas)>;
    /** Paints overlays over the canvas, in panel coordinates, clipped to the box. */
    using OverlayPainter = std::function<void(QPainter& painter, const QRectF& box)>;

    static constexpr int kHeaderHeight = 36;
    /** Room left of the axis column that long frequency labels ("150.00 kHz") may run into. */
    static constexpr int kLabelOverhang = 14;
    static constexpr int kAxisColumnWidth = 45;
    static constexpr int kAxisGap = 8;
    static constexpr int kTimeAxisHeight = 22;

    /** pixelCap: the largest canvas area in device pixels, 0 for none. */
    explicit GraphPanel(double pixelCap, QWidget* parent = nullptr);

    void setChrome(GraphPanelChrome chrome);
    const GraphPanelChrome& chrome() const { return m_chrome; }

    /** The drawing box inside its 1-pixel border, in panel coordinates. */
    QRect boxRect() const;

    /** The text shown in a dashed frame instead of a canvas (the blank graph); empty for none. */
    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return m_placeholder; }

    void setOverlayPainter(OverlayPainter painter);

    /** The last rendered canvas in device pixels (export reuses it when it cannot redraw). */
    const QImage& canvas() const { return m_canvas; }

    QSize minimumSizeHint() const override;

signals:
    /** The box changed size (layout pixels). */
    void boxResized(QSizeF size);

protected:
    /** Sets what draws the canvas; the owner keeps alive whatever the function refers to. */
    void setRenderFunction(RenderFunction render, std::shared_ptr<const void> owner);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintHeader(QPainter& painter) const;
    void paintAxes(QPainter& painter, const QRectF& box) const;
    void paintBox(QPainter& painter, const QRectF& box);
    void paintGrids(QPainter& painter, const QRectF& box) const;
    void paintPlaceholder(QPainter& painter, const QRectF& box) const;

    double m_pixelCap;
    GraphPanelChrome m_chrome;
    RenderFunction m_render;
    std::shared_ptr<const void> m_renderOwner;
    OverlayPainter m_overlay;
    QString m_placeholder;
    QImage m_canvas;
    bool m_canvasValid = false;
    bool m_canvasDrawn = false;
};

} // namespace kolibra
