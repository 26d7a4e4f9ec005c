/*
 * Holds the state behind the power spectrum window and exchanges it with the main window over the
 * event bus. The constructor seeds the curve and the loading flag from the store; start() then
 * subscribes and announces the window. Each accepted update or loading event changes the state and
 * emits changed(), after which the view reads everything back through the getters. The user's
 * input goes through chooseFftSize(), pointAt() and clearCursor(), of which only the first sends
 * anything to the bus.
 */
#include "views/power/PowerSpectrumPage.h"

#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/StorageKeys.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kolibra {

PowerSpectrumPage::PowerSpectrumPage(const WindowArguments& arguments, EventBus& bus, KvStore& store,
                                     QObject* parent)
    : QObject(parent), m_bus(bus), m_urlFftSize(arguments.fftSize) {
    if (const auto stored = store.getItem(storageKey::powerSpectrum)) {
        auto payload = parsePowerSpectrumPayload(*stored);
        // A curve of another transform size than the window's would be shown under the wrong selector.
        if (payload && (!m_urlFftSize || payload->settings.fftSize == *m_urlFftSize)) {
            m_payload = std::move(payload);
        }
    }
    if (const auto loading = store.getItem(storageKey::powerSpectrumLoading)) {
        // The stored text is a bare JSON value, so brackets turn it into a document: `true` is
        // parsed as `[true]`. Text that does not parse, holds several values or is not a boolean
        // leaves the page not loading.
        const QJsonDocument document = QJsonDocument::fromJson('[' + loading->toUtf8() + ']');
        m_loading = document.isArray() && document.array().size() == 1 && document.array().first().toBool();
    }
}

PowerSpectrumPage::~PowerSpectrumPage() {
    // A page that was never started has announced nothing, so it has nothing to take back.
    if (m_announcedOpen) {
        sendOpen(false);
    }
}

void PowerSpectrumPage::start() {
    m_bus.listen(event::powerSpectrumUpdate, this, [this](const QJsonValue& json) {
        if (auto payload = readPowerSpectrumPayload(json)) {
            m_payload = std::move(payload);
            m_loading = false;
            emit changed();
        }
    });
    m_bus.listen(event::powerSpectrumLoadingState, this, [this](const QJsonValue& json) {
        if (const auto loading = event::readLoading(json)) {
            m_loading = *loading;
            // The curve is hidden while loading, so a cursor on it must go too. The payload stays,
            // and the old curve returns if loading ends without an update.
            if (m_loading) {
                m_cursor.reset();
            }
            emit changed();
        }
    });
    m_bus.listen(event::languageChanged, this, [this](const QJsonValue& json) {
        if (const auto language = event::readLanguage(json)) {
            emit languageChanged(*language);
        }
    });
    m_bus.listen(event::themeChanged, this, [this](const QJsonValue& json) {
        if (const auto theme = event::readTheme(json)) {
            emit themeChanged(*theme);
        }
    });
    // The listeners are in place before this announcement, so an event sent in reply to it is not
    // missed.
    m_announcedOpen = true;
    sendOpen(true);
}

void PowerSpectrumPage::closeRequested() {
    sendOpen(false);
}

void PowerSpectrumPage::sendOpen(bool open) {
    m_bus.emitEvent(event::powerSpectrumWindowState, event::windowStatePayload(open));
}

const std::vector<PowerSpectrumPoint>& PowerSpectrumPage::shownPoints() const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::vector<PowerSpectrumPoint> none;
    return m_payload && !m_loading ? m_payload->values : none;
}

PowerBand PowerSpectrumPage::band() const {
    return m_payload ? powerBand(m_payload->frequencyMin, m_payload->frequencyMax)
                     : powerBand(std::nullopt, std::nullopt);
}

std::optional<int> PowerSpectrumPage::selectorFftSize() const {
    // The choice wins over the payload for the rest of the page's life: after choosing 1024 over a
    // 512 curve, the selector shows 1024 even before the new curve arrives.
    if (m_chosenFftSize) {
        return m_chosenFftSize;
    }
    return m_payload ? std::optional(m_payload->settings.fftSize) : std::nullopt;
}

void PowerSpectrumPage::chooseFftSize(int size) {
    m_chosenFftSize = size;
    m_cursor.reset();
    m_bus.emitEvent(event::powerSpectrumFftSizeChanged, event::fftSizePayload(size));
    emit changed();
}

void PowerSpectrumPage::pointAt(double widthFraction) {
    if (m_loading || shownPoints().empty()) {
        return;
    }
    m_cursor = powerCursorAt(widthFraction, shownPoints(), band());
    emit changed();
}

void PowerSpectrumPage::clearCursor() {
    // Emitting only when a cursor was there spares a repaint for each mouse move outside the
    // chart.
    if (m_cursor) {
        m_cursor.reset();
        emit changed();
    }
}

} // namespace kolibra
