/*
 * Follows whether the desktop prefers a dark theme, from two sources: the settings portal on the
 * session bus and the lightness of the application's palette. The constructor takes the palette at
 * once, subscribes to the portal and asks it for the present value. Later news from either source
 * goes through update, which replaces that source's value, passes the other on unchanged and
 * signals when the overall answer differs.
 */
#include "shell/ui/ColorSchemeWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kolibra {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

ColorSchemeWatcher::ColorSchemeWatcher(QObject* parent) : QObject(parent) {
    // Set directly and not through update, so no signal is sent during construction.
    m_paletteDark = darkFromPalette(QGuiApplication::palette());
    qApp->installEventFilter(this);

    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the palette remains the one source.
    if (!bus.isConnected()) {
        return;
    }
    // Subscribing before the read leaves no gap in which a change could be missed.
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // The call does not block start-up. The watcher is a child of this object, so an answer that
    // comes after its destruction is dropped.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QVariant> reply = *call;
        // An error, for instance when no portal is running, leaves the current values alone.
        if (!reply.isError()) {
            update(darkFromPortalValue(reply.value()), m_paletteDark);
        }
        call->deleteLater();
    });
}

std::optional<bool> ColorSchemeWatcher::darkFromPortalValue(const QVariant& value) {
    // Read answers the value wrapped in one or two variants.
    QVariant inner = value;
    // Takes off one wrapper per turn, so a plain value passes through untouched and any depth is
    // handled.
    while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>()) {
        inner = inner.value<QDBusVariant>().variant();
    }
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    // The portal uses 1 for a dark preference; 0 and 2 both give false. A value that is not a
    // number gave nullopt above, which is kept apart from false.
    return scheme == 1;
}

bool ColorSchemeWatcher::darkFromPalette(const QPalette& palette) {
    // Lightness runs from 0 for black to 255 for white, so a background of 127 counts as dark and
    // one of 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

bool ColorSchemeWatcher::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees the events of other objects too, hence the check of
    // the receiver.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        update(m_portalDark, darkFromPalette(QGuiApplication::palette()));
    }
    return QObject::eventFilter(watched, event);
}

void ColorSchemeWatcher::onSettingChanged(const QString& group, const QString& key,
                                          const QDBusVariant& value) {
    // The portal sends this signal for other settings as well, and they are ignored.
    if (group == appearanceGroup && key == colorSchemeKey) {
        update(darkFromPortalValue(value.variant()), m_paletteDark);
    }
}

void ColorSchemeWatcher::update(std::optional<bool> portalDark, bool paletteDark) {
    // The old answer must be taken before the fields are overwritten. If one source changes but
    // the combined answer does not, listeners hear nothing.
    const bool before = prefersDark();
    m_portalDark = portalDark;
    m_paletteDark = paletteDark;
    if (prefersDark() != before) {
        emit prefersDarkChanged(prefersDark());
    }
}

} // namespace kolibra
