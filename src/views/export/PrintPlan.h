#pragma once

#include <vector>

namespace kolibra {

/** Where one graph panel goes when printed: its page, its top on that page and its height. */
struct PrintPlacement {
    int page = 0;
    double top = 0;
    double height = 0;

    bool operator==(const PrintPlacement&) const = default;
};

/**
 * Panels stacked down the pages with `gap` between them, never split: a panel that does not fit in
 * what is left of a page starts the next one. A panel taller than a whole page is shrunk to the page.
 */
std::vector<PrintPlacement> planPrintPages(const std::vector<double>& panelHeights, double pageHeight,
                                           double gap);

} // namespace kolibra
