#pragma once

#include "shell/Translator.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kolibra {

class ViewState;

/** The line below the navigator: playback position, cursor readouts, selection and measurement. */
class MeasurementBar : public QWidget {
    Q_OBJECT

public:
    MeasurementBar(ViewState& view, const Translator& translator, QWidget* parent = nullptr);

    /** The readouts as shown, for tests and accessibility. */
    QString text() const;

private:
    void refresh();

    ViewState& m_view;
    const Translator& m_translator;
    QLabel* m_label;
    QPushButton* m_clear;
};

} // namespace kolibra
