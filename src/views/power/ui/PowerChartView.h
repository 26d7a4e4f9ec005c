#pragma once

#include <QWidget>

namespace kolibra {

class PowerSpectrumPage;

/**
 * The power spectrum chart with its axes: dB labels on the left, frequency labels below, and the cursor
 * (dashed line, point) while the pointer is over the chart.
 */
class PowerChartView : public QWidget {
    Q_OBJECT

public:
    PowerChartView(PowerSpectrumPage& page, QWidget* parent = nullptr);

    void setDarkTheme(bool dark);
    /** The chart inside the axes, in this widget's coordinates. */
    QRect chartRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PowerSpectrumPage& m_page;
    bool m_dark = false;
};

} // namespace kolibra
