#pragma once

#include "shell/Translator.h"
#include "views/navigation/Interaction.h"
#include "views/navigation/SelectionState.h"

#include <QString>
#include <optional>
#include <vector>

namespace kolibra {

/** One labelled value of the measurement bar. */
struct ReadoutItem {
    QString label;
    QString value;
    bool operator==(const ReadoutItem&) const = default;
};

/** The measurement bar's content, left to right after the playback position. */
struct MeasurementReadout {
    /** "00:01.250 / 00:05.000". */
    QString position;
    std::vector<ReadoutItem> items;
    bool showClear = false;
};

struct ReadoutInputs {
    double currentTime = 0.0;
    double totalDuration = 0.0;
    /** The interpretation factor S. */
    double factor = 1.0;
    SelectionState selection;
    InteractionState interaction;
    /** The heterodyne frequency in displayed hertz, while heterodyne listening is on. */
    std::optional<double> heterodyneFrequency;
};

MeasurementReadout measurementReadout(const ReadoutInputs& in, const Translator& translator);

/** The lines of the selection tooltip: the hover time, then the selection's bounds and duration. */
struct SelectionTooltipText {
    QString time;
    QString start;
    QString end;
    QString duration;
};
SelectionTooltipText selectionTooltipText(const SelectionTooltip& tooltip,
                                          const std::optional<TemporalSelection>& selection, double factor,
                                          const Translator& translator);

/** "Temps 00:01.23456" and the display frequency of the measurement point, when it has one. */
std::pair<QString, QString> measurementTooltipText(const GraphPoint& start, double factor);

} // namespace kolibra
