#pragma once

#include <QByteArray>
#include <QString>

namespace kolibra {

/** Resource path of the program icon, a 128 × 128 PNG with an alpha channel. */
inline constexpr QLatin1StringView kAppIconResource{":/kolibra/icons/kolibra-128.png"};

/** The PNG bytes of the program icon stored inside the program. */
QByteArray appIconPng();

/** Makes the host's embedded files reachable; a static library's resources need it once. */
void initHostResources();

} // namespace kolibra
