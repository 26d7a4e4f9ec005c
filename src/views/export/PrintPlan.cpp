/*
 * Places panels in one pass, tracking the current page and the bottom of its last panel.
 */
#include "views/export/PrintPlan.h"

#include <algorithm>

namespace kolibra {

std::vector<PrintPlacement> planPrintPages(const std::vector<double>& panelHeights, double pageHeight,
                                           double gap) {
    std::vector<PrintPlacement> plan;
    int page = 0;
    double top = 0;
    bool pageEmpty = true;
    for (double wanted : panelHeights) {
        const double height = std::min(std::max(0.0, wanted), pageHeight);
        // With pages 100 high, a gap of 10 and heights 40, 50 and 30, the second panel runs from
        // 50 to 100 and just fits; the third would start at 110 and opens page 1.
        const double at = pageEmpty ? 0 : top + gap;
        if (!pageEmpty && at + height > pageHeight) {
            ++page;
            plan.push_back({page, 0, height});
            top = height;
        } else {
            plan.push_back({page, at, height});
            top = at + height;
        }
        pageEmpty = false;
    }
    return plan;
}

} // namespace kolibra
