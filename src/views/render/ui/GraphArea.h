#pragma once

#include <QSizeF>
#include <QWidget>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kolibra {

class OscillogramPanel;
class SpectrogramPanel;
struct GraphPanelChrome;

/**
 * The graph area: one channel pair per lane, stacked 8 pixels apart and equally high; a pair holds
 * the oscillogram above the spectrogram (heights 1 : 2) or the one panel shown. While the sequence
 * has no samples it shows the blank spectrogram panel instead. Panels never shrink below a readable
 * height: with many lanes the area grows taller than its window and scrolls there.
 */
class GraphArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLaneSpacing = 8;
    /** Least heights of a lane's panels, in the same 1 : 2 ratio as the panels themselves. */
    static constexpr int kMinimumOscillogramHeight = 60;
    static constexpr int kMinimumSpectrogramHeight = 120;

    explicit GraphArea(QWidget* parent = nullptr);

    /** One lane per visible channel entry; panels are kept and reused while their lane exists. */
    void setLanes(int laneCount, bool showWaveform, bool showSpectrogram);

    /** Replaces the lanes by the blank spectrogram panel with its placeholder text. */
    void showBlank(const GraphPanelChrome& chrome, const QString& placeholder);

    int laneCount() const { return static_cast<int>(m_lanes.size()); }
    bool isBlank() const { return m_blankShown; }

    /** The lane's panels; null when that graph is hidden or the lane does not exist. */
    SpectrogramPanel* spectrogramPanel(int lane) const;
    OscillogramPanel* oscillogramPanel(int lane) const;
    SpectrogramPanel* blankPanel() const { return m_blank; }

    /**
     * The box the time axes and frequency ticks follow, in layout pixels: the first lane's spectrogram
     * box (or the blank panel's), or the first oscillogram's when only oscillograms are shown; none
     * without lanes.
     */
    std::optional<QSizeF> axisBox() const;

signals:
    /** The box of axisBox() changed size, in layout pixels. */
    void spectrogramBoxResized(QSizeF size);

private:
    struct Lane {
        QWidget* container = nullptr;
        OscillogramPanel* oscillogram = nullptr;
        SpectrogramPanel* spectrogram = nullptr;
    };

    void rebuild();
    void watchFirstSpectrogram();

    QVBoxLayout* m_layout;
    std::vector<Lane> m_lanes;
    SpectrogramPanel* m_blank = nullptr;
    bool m_blankShown = false;
    bool m_showWaveform = false;
    bool m_showSpectrogram = true;
};

} // namespace kolibra
