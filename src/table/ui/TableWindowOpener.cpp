/*
 * Keeps one table window per registry label: a repeated request raises the existing window and
 * updates its look over the event bus, and otherwise a new one is created.
 */
#include "table/ui/TableWindowOpener.h"

#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/WindowArguments.h"
#include "shell/ui/WindowRegistry.h"
#include "table/ui/TableWindow.h"

namespace kolibra {

void TableWindowOpener::open(Language language, const QString& theme) {
    if (m_windows.bringToFront(windowTraits(WindowKind::AnalysisTable).label)) {
        // The existing window was built from earlier arguments, so the current language and theme
        // are sent to it as events.
        m_bus.emitEvent(event::languageChanged, event::languagePayload(language));
        m_bus.emitEvent(event::themeChanged, event::themePayload(theme));
        return;
    }
    // The arguments travel as the window's address, as they would to a window in another process.
    const WindowArguments arguments =
        parseWindowUrl(windowUrl({WindowKind::AnalysisTable, language, theme, std::nullopt}));
    // An address that yields no language falls back to the caller's.
    m_windows.create(WindowKind::AnalysisTable, arguments.language.value_or(language), [&](QWidget* parent) {
        return new TableWindow(arguments, m_bus, m_store, m_files, m_recordings, parent);
    });
}

} // namespace kolibra
