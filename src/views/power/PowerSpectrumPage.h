#pragma once

#include "shell/Language.h"
#include "shell/WindowArguments.h"
#include "views/power/PowerChart.h"
#include "views/power/PowerSpectrumPayload.h"

#include <QObject>
#include <optional>

namespace kolibra {

class EventBus;
class KvStore;

/**
 * What the power spectrum window shows, without widgets: the last published curve, the loading flag,
 * the FFT size chosen in its selector and the cursor. It starts from the stored result (ignored when
 * computed with another FFT size than the window's) and follows the main window's events; it tells the
 * main window when it opens and closes and which FFT size the user chose.
 */
class PowerSpectrumPage : public QObject {
    Q_OBJECT

public:
    PowerSpectrumPage(const WindowArguments& arguments, EventBus& bus, KvStore& store,
                      QObject* parent = nullptr);
    /** The page ends: the main window hears that the window is gone. */
    ~PowerSpectrumPage() override;

    /** Listens to the main window, then announces the window as open. */
    void start();
    /** The user closes the window. */
    void closeRequested();

    const std::optional<PowerSpectrumPayload>& payload() const { return m_payload; }
    bool isLoading() const { return m_loading; }
    /** The curve to draw: none while loading. */
    const std::vector<PowerSpectrumPoint>& shownPoints() const;
    PowerBand band() const;
    /** The size the selector shows: the one chosen in it, else the payload's. */
    std::optional<int> selectorFftSize() const;
    const std::optional<PowerCursor>& cursor() const { return m_cursor; }

    void chooseFftSize(int size);
    /** Pointer over the chart at a fraction of its width; ignored while loading or without points. */
    void pointAt(double widthFraction);
    void clearCursor();

signals:
    /** The payload, the loading flag, the selector or the cursor changed. */
    void changed();
    void languageChanged(kolibra::Language language);
    void themeChanged(const QString& theme);

private:
    void sendOpen(bool open);

    EventBus& m_bus;
    std::optional<int> m_urlFftSize;
    std::optional<PowerSpectrumPayload> m_payload;
    bool m_loading = false;
    std::optional<int> m_chosenFftSize;
    std::optional<PowerCursor> m_cursor;
    bool m_announcedOpen = false;
};

} // namespace kolibra
