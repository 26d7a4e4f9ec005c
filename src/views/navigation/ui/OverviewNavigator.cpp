/*
 * Draws the view's window on a track and turns clicks and drags on that track into viewport
 * changes. Painting and hit testing both go through trackRect() and navigatorWindow(), so what is
 * clicked matches what is drawn. The viewport itself lives in the view state: mouse and button
 * handlers only request a change there, and viewportChanged brings it back to refresh(), which
 * updates the buttons and repaints. The widget's own state is the theme and a drag, begun by a
 * press inside the window and ended by a release.
 */
#include "views/navigation/ui/OverviewNavigator.h"

#include "views/render/OverlayGeometry.h"
#include "views/navigation/ViewState.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace kolibra {

namespace {

constexpr int navigatorHeight = 26;
constexpr int buttonWidth = 28;
constexpr int trackHeight = 14;

} // namespace

OverviewNavigator::OverviewNavigator(ViewState& view, QWidget* parent)
    : QWidget(parent), m_view(view), m_previous(new QToolButton(this)), m_next(new QToolButton(this)) {
    setFixedHeight(navigatorHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_previous);
    layout->addStretch(1);
    layout->addWidget(m_next);
    for (QToolButton* button : {m_previous, m_next}) {
        button->setFixedSize(buttonWidth, navigatorHeight - 4);
        button->setAutoRaise(true);
    }
    m_previous->setArrowType(Qt::LeftArrow);
    m_next->setArrowType(Qt::RightArrow);
    connect(m_previous, &QToolButton::clicked, this, [this] { m_view.shiftViewport(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_view.shiftViewport(+1); });
    connect(&m_view, &ViewState::viewportChanged, this, &OverviewNavigator::refresh);
    refresh();
}

void OverviewNavigator::setDarkTheme(bool dark) {
    m_dark = dark;
    update();
}

// Leaves 28 + 6 = 34 pixels on either side for the buttons: a widget 500 wide has a track from x =
// 34 that is 432 wide. Below 68 pixels the width would turn negative, hence the minimum of 1.
// Vertically the track sits (26 - 14) / 2 = 6 pixels from the top.
QRectF OverviewNavigator::trackRect() const {
    const double left = buttonWidth + 6;
    return QRectF(left, (height() - trackHeight) / 2.0, std::max(1.0, width() - 2.0 * left), trackHeight);
}

void OverviewNavigator::refresh() {
    const Viewport& v = m_view.viewport();
    const double total = m_view.totalDuration();
    // A button is enabled only while some of the sequence lies beyond the window on its side.
    m_previous->setEnabled(v.start > 0);
    m_next->setEnabled(v.start + v.duration < total);
    update();
}

void OverviewNavigator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    painter.setPen(QPen(m_dark ? QColor("#394a5b") : QColor("#cdd7df"), 1));
    painter.setBrush(m_dark ? QColor("#152131") : QColor("#eef3f6"));
    // The half-pixel inset centres the 1-pixel pen on whole pixels, which keeps the border sharp
    // and inside the track.
    painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // Written as a negation so that a NaN duration also stops here, leaving just the empty track.
    if (!(m_view.totalDuration() > 0)) {
        return;
    }
    const NavigatorWindow window = navigatorWindow(m_view.viewport(), m_view.totalDuration(), track.width());
    const QRectF rect(track.left() + window.left, track.top(), window.width, track.height());
    painter.setPen(QPen(QColor("#197ca0"), 1));
    painter.setBrush(m_dark ? QColor(25, 124, 160, 120) : QColor(25, 124, 160, 70));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void OverviewNavigator::mousePressEvent(QMouseEvent* event) {
    const QRectF track = trackRect();
    const double total = m_view.totalDuration();
    if (event->button() != Qt::LeftButton || !track.contains(event->position()) || !(total > 0)) {
        return;
    }
    const Viewport& v = m_view.viewport();
    const NavigatorWindow window = navigatorWindow(v, total, track.width());
    const double x = event->position().x() - track.left();
    // A press beside the window moves by one view. Both comparisons are strict, so a press exactly
    // on an edge counts as inside.
    if (x < window.left) {
        m_view.shiftViewport(-1);
    } else if (x > window.left + window.width) {
        // When the view already spans the whole sequence there is nowhere to drag to, and the
        // press is ignored.
        m_view.shiftViewport(+1);
    } else if (v.duration < total) {
        m_dragging = true;
        m_pressX = event->position().x();
        m_startAtPress = v.start;
    }
}

void OverviewNavigator::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        return;
    }
    const Viewport& v = m_view.viewport();
    // The distance is measured from the press and applied to the start held then, not added up
    // move by move, so rounding does not accumulate. As a difference of two x positions it needs
    // no correction for the track's left edge.
    m_view.setViewStart(draggedViewStart(m_startAtPress, event->position().x() - m_pressX,
                                         trackRect().width(), m_view.totalDuration(), v.duration));
}

// The button is not checked: releasing any of them ends the drag.
void OverviewNavigator::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}

} // namespace kolibra
