#pragma once

#include "calls/workspace/CallGeometry.h"

#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace kolibra {

/**
 * Draws one lane's call boxes over its spectrogram box: an outline per call with a light halo, readable
 * on light and dark palettes alike, the selected call's thicker and in another colour, and each call's
 * number (index + 1) above its box where it does not run into the previous one.
 */
void paintCallBoxes(QPainter& painter, const QRectF& box, const std::vector<CallBox>& boxes,
                    std::optional<int> selected);

} // namespace kolibra
