#pragma once

#include <optional>

namespace kolibra {

/** A block of cells in display coordinates: positions in the displayed rows and the visible columns. */
struct DisplayRange {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;

    bool contains(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool operator==(const DisplayRange&) const = default;
};

/** What a fill drag writes: the cells of `area` outside `source` repeat the source, in one direction. */
struct FillPlan {
    DisplayRange source;
    DisplayRange area; // includes the source
    bool vertical = true;

    bool operator==(const FillPlan&) const = default;
};

/**
 * The plan for a drag from `source` to the cell at display row `targetRow` and column `targetColumn`:
 * vertical when the target is at least as far away in rows as in columns, none when it lies inside the
 * source's span in both directions.
 */
std::optional<FillPlan> planFill(const DisplayRange& source, int targetRow, int targetColumn);

/** The source position (row in a vertical fill, column in a horizontal one) that a filled position copies. */
int fillSourcePosition(int position, int sourceFirst, int sourceLast);

} // namespace kolibra
