#pragma once

#include "views/power/PowerWindowHost.h"

namespace kolibra {

class EventBus;
class KvStore;
class WindowRegistry;

/** Makes, raises and closes the power spectrum window through the window registry. */
class PowerWindowOpener : public PowerWindowHost {
public:
    PowerWindowOpener(WindowRegistry& windows, EventBus& bus, KvStore& store)
        : m_windows(windows), m_bus(bus), m_store(store) {}

    bool powerWindowExists() const override;
    bool bringPowerWindowToFront() override;
    void createPowerWindow(const WindowArguments& arguments) override;
    void closePowerWindow() override;

private:
    WindowRegistry& m_windows;
    EventBus& m_bus;
    KvStore& m_store;
};

} // namespace kolibra
