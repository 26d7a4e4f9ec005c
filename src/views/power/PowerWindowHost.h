#pragma once

#include "shell/WindowArguments.h"

namespace kolibra {

/** The power spectrum window as the main window's side sees it: made, found, raised and closed by label. */
class PowerWindowHost {
public:
    virtual ~PowerWindowHost() = default;
    virtual bool powerWindowExists() const = 0;
    /** Raises and focuses the window; false when there is none. */
    virtual bool bringPowerWindowToFront() = 0;
    virtual void createPowerWindow(const WindowArguments& arguments) = 0;
    virtual void closePowerWindow() = 0;
};

} // namespace kolibra
