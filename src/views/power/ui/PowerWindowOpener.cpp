#include "views/power/ui/PowerWindowOpener.h"

#include "shell/ui/WindowRegistry.h"
#include "views/power/ui/PowerSpectrumWindow.h"

namespace kolibra {

namespace {
const QString& label() {
    return windowTraits(WindowKind::PowerSpectrum).label;
}
} // namespace

bool PowerWindowOpener::powerWindowExists() const {
    return m_windows.exists(label());
}

bool PowerWindowOpener::bringPowerWindowToFront() {
    return m_windows.bringToFront(label());
}

void PowerWindowOpener::createPowerWindow(const WindowArguments& arguments) {
    // The arguments travel as the window's address, as they would to a window in another process.
    const WindowArguments parsed = parseWindowUrl(windowUrl(arguments));
    m_windows.create(
        WindowKind::PowerSpectrum, parsed.language.value_or(defaultLanguage),
        [&](QWidget* parent) { return new PowerSpectrumWindow(parsed, m_bus, m_store, parent); });
}

void PowerWindowOpener::closePowerWindow() {
    m_windows.destroy(label());
}

} // namespace kolibra
