/*
 * Prints each panel of the export source as an image, stacked down as many pages as needed.
 * Heights are first worked out for the full page width, then planPrintPages assigns each panel a
 * page, a top and a height, and the last loop composes and paints the panels in that order. The
 * plan is read by panel index, so heights, natural sizes and plan must stay in step with
 * source.panels.
 */
#include "views/export/ui/CanvasPrinter.h"

#include "views/export/ExportComposer.h"
#include "views/export/ExportLayout.h"
#include "views/export/PrintPlan.h"

#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace kolibra {

namespace {

// Panels are composed at twice their screen size at most: sharp on paper, small in a PDF.
constexpr double pictureScale = 2;
constexpr double panelGapPoints = 8;

} // namespace

bool printCanvas(QPrinter& printer, const ExportSource& source) {
    if (source.panels.empty()) {
        return false;
    }
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // A point is 1/72 inch: at 600 dpi the factor is about 8.33, so the 8 point gap becomes about
    // 67 device pixels.
    const double pointsToDevice = printer.resolution() / 72.0;
    std::vector<double> heights;
    std::vector<QSize> natural;
    for (const ExportPanel& panel : source.panels) {
        natural.push_back(*naturalExportSize({panel}));
        // Scales to the page width with the proportions kept: an 800 by 200 panel on a page 4800
        // wide gets a height of 1200.
        heights.push_back(page.width() * natural.back().height() / natural.back().width());
    }
    const std::vector<PrintPlacement> plan =
        planPrintPages(heights, page.height(), panelGapPoints * pointsToDevice);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    int currentPage = 0;
    for (std::size_t i = 0; i < source.panels.size(); ++i) {
        if (plan[i].page != currentPage) {
            printer.newPage();
            currentPage = plan[i].page;
        }
        const QSize pixels(int(std::lround(natural[i].width() * pictureScale)),
                           int(std::lround(natural[i].height() * pictureScale)));
        const QImage picture = composeCanvasExport({source.panels[i]}, source.frame, pixels, true);
        // The width follows from the planned height, so the proportions hold even where that
        // height differs from the one asked for.
        const double width = plan[i].height * natural[i].width() / natural[i].height();
        painter.drawImage(QRectF(0, plan[i].top, width, plan[i].height), picture);
    }
    painter.end();
    return true;
}

} // namespace kolibra
