#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace kolibra {

/**
 * The small box at the bottom right of the main window: an error for 6 seconds, otherwise "Loading WAV
 * file..." while a file is loading, otherwise hidden. It floats over its parent, 22 pixels from the edges.
 * An error may carry a detail line below it: the reason the system gave (a damaged chunk, a refused
 * permission), which the localised message alone does not say.
 */
class StatusNotice : public QWidget {
    Q_OBJECT

public:
    static constexpr int errorDisplayMs = 6000;
    static constexpr int edgeMargin = 22;

    explicit StatusNotice(QWidget* parent);

    /** Shows `text` as an error, with `detail` below it when given; an empty text hides both. A new
     * error restarts the delay. */
    void setError(const QString& text, const QString& detail = {});
    void setLoading(bool loading, const QString& loadingText);

    QString error() const { return m_error; }
    QString errorDetail() const { return m_detail; }
    /** What the notice shows now, empty when hidden. */
    QString shownText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void place();

    QString m_error;
    QString m_detail;
    QString m_loadingText;
    bool m_loading = false;
    int m_spin = 0;
    QTimer m_errorTimer;
    QTimer m_spinner;
    QLabel* m_label;
    QLabel* m_detailLabel;
};

} // namespace kolibra
