#pragma once

#include "views/export/CanvasExport.h"

class QPrinter;

namespace kolibra {

/**
 * Prints the shown graphs and nothing else: each panel composed at the page's full width and painted
 * as an image (so the ramps keep their exact colours), stacked down the pages, never split. Says
 * whether anything was printed.
 */
bool printCanvas(QPrinter& printer, const ExportSource& source);

} // namespace kolibra
