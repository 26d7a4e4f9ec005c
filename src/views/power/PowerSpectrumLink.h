#pragma once

#include "shell/Settings.h"
#include "views/navigation/SelectionState.h"
#include "views/power/PowerInterval.h"
#include "views/spectral/PowerSpectrum.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace kolibra {

class AudioDocument;
class EventBus;
class KvStore;
class PowerSpectrumRun;
class PowerWindowHost;
class SettingsModel;
class SpectralEngine;
class ViewState;

/**
 * The main window's side of the power spectrum: it picks the analysed interval, has the curve computed
 * and publishes it as "power-spectrum-update" and under `kolibra-power-spectrum`. It computes only while
 * the power window is open, and at once when it opens, before the window reads the stored result: a
 * closed window costs nothing, however long the selection, and an opened one never shows a stale curve. A
 * newer computation cancels the running one; only the latest request publishes.
 */
class PowerSpectrumLink : public QObject {
    Q_OBJECT

public:
    PowerSpectrumLink(AudioDocument& document, ViewState& view, SettingsModel& settings,
                      SpectralEngine& engine, EventBus& bus, KvStore& store, QObject* parent = nullptr);
    ~PowerSpectrumLink() override;

    void setWindowHost(PowerWindowHost* host) { m_host = host; }

    /** `powerSpectrumOpen`: whether the power window is open, as last known. */
    bool isOpen() const { return m_open; }
    std::optional<int> fftOverride() const { return m_fftOverride; }
    int loadingCount() const { return m_loading; }
    /** The FFT size in use: the one chosen in the power window, else the settings'. */
    int fftSize() const;

    /** Graphs > Power spectrum: selects, then raises or creates the window. */
    void open();
    /** Closes the window when it exists, otherwise opens it. */
    void toggle();
    /**
     * A click in navigate mode at `time` on `channel`: while the window is open it selects one FFT length
     * there and says true; otherwise it leaves the click to the view.
     */
    bool selectAtClick(double time, std::optional<int> channel);

signals:
    void openChanged(bool open);

private:
    /** Everything whose change calls for a new curve. */
    struct Inputs {
        std::optional<TemporalSelection> selection;
        QString activePath;
        qint64 audioVersion = 0;
        qint64 windowStart = 0;
        double duration = 0;
        double factor = 1;
        double interpretedSampleRate = 0;
        double frequencyMin = 0;
        double frequencyMax = 0;
        bool dirty = false;
        PowerSettings settings;
        int fftSize = 0;
        double sampleRate = 0;
        const void* timeline = nullptr;

        bool operator==(const Inputs&) const = default;
    };
    struct AutomaticSelection {
        double marker = 0;
        TemporalSelection selection;
    };

    Inputs currentInputs() const;
    void inputsMayHaveChanged();
    void setOpen(bool open);
    void select(double time, std::optional<int> channel);
    void compute();
    void publish(const PowerInterval& interval, int fftSize, std::vector<PowerSpectrumPoint> points);
    void raiseLoading();
    void lowerLoading();
    void windowStateReceived(bool open);
    void fftSizeReceived(int size);

    AudioDocument& m_document;
    ViewState& m_view;
    SettingsModel& m_settings;
    SpectralEngine& m_engine;
    EventBus& m_bus;
    KvStore& m_store;
    PowerWindowHost* m_host = nullptr;

    bool m_open = false;
    std::optional<int> m_fftOverride;
    std::optional<AutomaticSelection> m_automatic;
    int m_loading = 0;
    int m_request = 0;
    Inputs m_lastInputs;
    /** What the latest computation was started for, until the window closes. */
    std::optional<Inputs> m_computedInputs;
    bool m_selecting = false;
    QPointer<PowerSpectrumRun> m_run;
};

} // namespace kolibra
