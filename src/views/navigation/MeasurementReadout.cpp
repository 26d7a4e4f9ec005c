/*
 * Builds the texts of the measurement bar and of the graph tooltips from the playback, selection
 * and pointer state. Nothing is stored: each call formats its inputs afresh, passing file values
 * and the interpretation factor to the display functions. In the bar, cursor and frequency come
 * first, then the heterodyne when it is on, then either the selection's values or those of a
 * running measurement.
 */
#include "views/navigation/MeasurementReadout.h"

#include "views/navigation/DisplayFormat.h"

#include <cmath>

namespace kolibra {

namespace {

const QString dash = QStringLiteral("—");

} // namespace

MeasurementReadout measurementReadout(const ReadoutInputs& in, const Translator& tr) {
    MeasurementReadout out;
    const double s = in.factor;
    out.position = displayTime(in.currentTime, s) + QStringLiteral(" / ") + displayTime(in.totalDuration, s);

    const auto& hover = in.interaction.hoverPoint;
    out.items.push_back(
        {tr.t(u"workspace.measurement.cursor"), hover ? displayTime(hover->time, s, true) : dash});
    out.items.push_back(
        {tr.t(u"workspace.measurement.frequency"), hover ? displayFrequency(hover->frequency, s) : dash});
    // This value is already in displayed hertz, and displayFrequency multiplies by the factor, so
    // it is divided first. With a factor of 10, 40,000 becomes 4,000 and reads "40.00 kHz" again.
    if (in.heterodyneFrequency) {
        out.items.push_back(
            {tr.t(u"workspace.measurement.heterodyne"), displayFrequency(*in.heterodyneFrequency / s, s)});
    }
    const auto& selection = in.selection.temporalSelection;
    const auto& start = in.interaction.measurementStart;
    // A selection takes precedence over a running measurement, so the two never both add a time
    // difference.
    if (selection) {
        out.items.push_back({tr.t(u"workspace.selection.range"),
                             displayTime(selection->start, s, true) + QLatin1Char(' ') +
                                 tr.t(u"workspace.selection.rangeSeparator") + QLatin1Char(' ') +
                                 displayTime(selection->end, s, true)});
        if (selection->hasBand()) {
            out.items.push_back({tr.t(u"workspace.measurement.deltaTime"),
                                 displayDurationMs(selection->end - selection->start, s)});
            // Scaling a difference equals taking the difference of scaled values, so the band's
            // width can go through the same formatter as a frequency.
            out.items.push_back({tr.t(u"workspace.measurement.bandwidth"),
                                 displayFrequency(*selection->frequencyMax - *selection->frequencyMin, s)});
        } else {
            out.items.push_back({tr.t(u"workspace.selection.duration"),
                                 displayDurationMs(selection->end - selection->start, s)});
        }
    } else if (start && !in.interaction.measurementEnd && hover) {
        // The pointer may be on either side of the start point, so the distance is taken without
        // its sign.
        out.items.push_back({tr.t(u"workspace.measurement.deltaTime"),
                             displayDurationMs(std::abs(hover->time - start->time), s)});
        // Points on a waveform carry no frequency; if either end lacks one, the item stays in the
        // bar with a dash.
        const bool bothHaveFrequency = hover->frequency && start->frequency;
        out.items.push_back({tr.t(u"workspace.measurement.bandwidth"),
                             bothHaveFrequency
                                 ? displayFrequency(std::abs(*hover->frequency - *start->frequency), s)
                                 : dash});
    }
    out.showClear = start.has_value();
    return out;
}

SelectionTooltipText selectionTooltipText(const SelectionTooltip& tooltip,
                                          const std::optional<TemporalSelection>& selection, double factor,
                                          const Translator& tr) {
    SelectionTooltipText text;
    text.time = displayTime(tooltip.point.time, factor, true);
    // Without a selection only the time line is filled, and the other three strings stay empty.
    if (selection) {
        text.start =
            tr.t(u"tooltip.selection.start") + QLatin1Char(' ') + displayTime(selection->start, factor, true);
        text.end =
            tr.t(u"tooltip.selection.end") + QLatin1Char(' ') + displayTime(selection->end, factor, true);
        text.duration = displayDurationMs(selection->end - selection->start, factor);
    }
    return text;
}

std::pair<QString, QString> measurementTooltipText(const GraphPoint& start, double factor) {
    return {QStringLiteral("Temps ") + displayTime(start.time, factor, true),
            start.frequency ? displayFrequency(start.frequency, factor) : QString()};
}

} // namespace kolibra
