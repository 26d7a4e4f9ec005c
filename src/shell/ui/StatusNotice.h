#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace kolibra {

/**
 * The small box at the bottom right of the main window: an error for 6 seconds, otherwise "Loading WAV
 * file..." while a file is loading, otherwise hidden. It floats over its parent, 22 pixels from the edges.
 */
class StatusNotice : public QWidget {
    Q_OBJECT

public:
    static constexpr int errorDisplayMs = 6000;
    static constexpr int edgeMargin = 22;

    explicit StatusNotice(QWidget* parent);

    /** Shows `text` as an error; an empty text hides it. A new error restarts the delay. */
    void setError(const QString& text);
    void setLoading(bool loading, const QString& loadingText);

    QString error() const { return m_error; }
    /** What the notice shows now, empty when hidden. */
    QString shownText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void place();

    QString m_error;
    QString m_loadingText;
    bool m_loading = false;
    int m_spin = 0;
    QTimer m_errorTimer;
    QTimer m_spinner;
    QLabel* m_label;
};

} // namespace kolibra
