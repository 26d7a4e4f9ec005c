#pragma once

#include <QString>
#include <array>

namespace kolibra {

/** The rates of the Sounds menu's "Playback rate" submenu, slowest first. */
constexpr std::array<double, 7> playbackRates = {0.1, 0.25, 0.5, 1.0, 2.0, 4.0, 10.0};

/** "1/10" … "1/2" below 1 (the nearest whole inverse), else the whole number. */
QString playbackRateLabel(double rate);

/** The index in playbackRates one step in `direction` from the rate nearest `rate`, clamped at both ends. */
std::size_t steppedRateIndex(double rate, int direction);

} // namespace kolibra
