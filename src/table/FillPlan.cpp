/*
 * Sizes the block a fill drag covers, growing the source in one direction only, and maps positions
 * beyond the source back onto it by repetition.
 */
#include "table/FillPlan.h"

#include <algorithm>

namespace kolibra {
namespace {

// Zero inside the span, otherwise the steps to the nearer edge.
int distanceOutside(int position, int first, int last) {
    if (position < first) {
        return first - position;
    }
    return position > last ? position - last : 0;
}

} // namespace

std::optional<FillPlan> planFill(const DisplayRange& source, int targetRow, int targetColumn) {
    const int vertical = distanceOutside(targetRow, source.firstRow, source.lastRow);
    const int horizontal = distanceOutside(targetColumn, source.firstColumn, source.lastColumn);
    if (vertical == 0 && horizontal == 0) {
        return std::nullopt;
    }
    // From rows 2 to 4, a target 3 rows below and 1 column aside gives 3 >= 1: rows become 2 to 7,
    // columns stay.
    FillPlan plan{source, source, vertical >= horizontal};
    if (plan.vertical) {
        plan.area.firstRow = std::min(targetRow, source.firstRow);
        plan.area.lastRow = std::max(targetRow, source.lastRow);
    } else {
        plan.area.firstColumn = std::min(targetColumn, source.firstColumn);
        plan.area.lastColumn = std::max(targetColumn, source.lastColumn);
    }
    return plan;
}

int fillSourcePosition(int position, int sourceFirst, int sourceLast) {
    const int span = sourceLast - sourceFirst + 1;
    // The second modulo mends C++'s negative remainder before the source: for source 2 to 4,
    // position 1 gives (-1 + 3) % 3 = 2, so 4.
    const int offset = ((position - sourceFirst) % span + span) % span;
    return sourceFirst + offset;
}

} // namespace kolibra
