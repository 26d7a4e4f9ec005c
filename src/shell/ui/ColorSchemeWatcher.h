#pragma once

#include <QObject>
#include <QVariant>
#include <optional>

class QDBusVariant;
class QPalette;

namespace kolibra {

/**
 * Follows the system's light or dark preference for the "auto" theme: the desktop portal's
 * appearance setting when there is one, else the lightness of the application palette (so windows
 * style themselves with their own palette, never the application's).
 */
class ColorSchemeWatcher : public QObject {
    Q_OBJECT

public:
    explicit ColorSchemeWatcher(QObject* parent = nullptr);

    bool prefersDark() const { return m_portalDark.value_or(m_paletteDark); }

    /** The portal's "color-scheme" value: 1 is dark, 0 (no preference) and 2 are light. */
    static std::optional<bool> darkFromPortalValue(const QVariant& value);
    /** A palette whose window colour is darker than mid-grey is a dark one. */
    static bool darkFromPalette(const QPalette& palette);

signals:
    void prefersDarkChanged(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void update(std::optional<bool> portalDark, bool paletteDark);

    std::optional<bool> m_portalDark;
    bool m_paletteDark = false;
};

} // namespace kolibra
