#pragma once

#include "shell/Language.h"
#include "shell/WindowArguments.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace kolibra {

class ColorSchemeWatcher;
class EventBus;
class KvStore;
class PowerChartView;
class PowerSpectrumPage;
class SpinnerNotice;

/**
 * The power spectrum window: a header with the FFT selector, the tags and the cursor readout, the chart,
 * and a footer with the analysed interval and the loading notice. It shows what the main window
 * publishes and only asks it for another FFT size.
 */
class PowerSpectrumWindow : public QWidget {
    Q_OBJECT

public:
    PowerSpectrumWindow(const WindowArguments& arguments, EventBus& bus, KvStore& store,
                        QWidget* parent = nullptr);
    ~PowerSpectrumWindow() override;

    PowerSpectrumPage& page() { return *m_page; }
    bool isDark() const { return m_dark; }
    /** "Computing curve...", shown while the main window computes. */
    SpinnerNotice& loadingNotice() { return *m_loading; }
    PowerChartView& chart() { return *m_chart; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLanguage(Language language);
    void applyTheme(const QString& theme);
    void showPage();
    void placeLoadingNotice();

    PowerSpectrumPage* m_page;
    ColorSchemeWatcher* m_colorScheme;
    Language m_language;
    QString m_theme;
    bool m_dark = false;
    QLabel* m_title;
    QLabel* m_fftCaption;
    QComboBox* m_fftSelector;
    QLabel* m_windowTag;
    QLabel* m_scaleTag;
    QLabel* m_readout;
    PowerChartView* m_chart;
    QLabel* m_footer;
    SpinnerNotice* m_loading;
};

} // namespace kolibra
