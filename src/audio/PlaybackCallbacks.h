#pragma once

#include <functional>

namespace kolibra {

/** How a normal player tells the playback controller what it does. Called on the UI thread. */
struct PlaybackCallbacks {
    std::function<void()> onPlay;
    std::function<void()> onPause;
    std::function<void()> onEnded;
    std::function<void(double seconds)> onTimeChange;
};

/** How a heterodyne player tells the playback controller that it starts and stops. */
struct HeterodyneCallbacks {
    std::function<void()> onStart;
    std::function<void()> onStop;
};

} // namespace kolibra
