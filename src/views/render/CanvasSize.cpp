/*
 * Turns a layout box into whole canvas pixels, shrinking both sides alike when the area passes the
 * cap.
 */
#include "CanvasSize.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

int floorSide(double value) {
    if (!std::isfinite(value)) {
        return 1;
    }
    // The clamp comes before the cast, because converting a double beyond the int range is
    // undefined.
    return static_cast<int>(std::clamp(std::floor(value), 1.0, 1e9));
}

} // namespace

QSize canvasPixelSize(QSizeF box, double devicePixelRatio, double pixelCap) {
    const double ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    int width = floorSide(box.width() * ratio);
    int height = floorSide(box.height() * ratio);
    const double area = double(width) * double(height);
    if (pixelCap > 0 && area > pixelCap) {
        // 2000 x 1000 under a cap of 1000000 shrinks by 0.7071 to 1414 x 707.
        const double shrink = std::sqrt(pixelCap / area);
        width = floorSide(width * shrink);
        height = floorSide(height * shrink);
    }
    return {width, height};
}

} // namespace kolibra
