/*
 * Reads the program icon's PNG from the Qt resources built into the program, registering them once
 * first; an icon that cannot be opened gives empty bytes.
 */
#include "host/AppIcon.h"

#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initResourcesOnce() {
    static const bool done = [] {
        Q_INIT_RESOURCE(HostResources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace kolibra {

void initHostResources() {
    initResourcesOnce();
}

QByteArray appIconPng() {
    initResourcesOnce();
    QFile icon{QString(kAppIconResource)};
    return icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray();
}

} // namespace kolibra
