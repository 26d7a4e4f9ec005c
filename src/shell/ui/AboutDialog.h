#pragma once

#include "shell/ui/OverlayDialog.h"

#include <QIcon>

class QFormLayout;
class QLabel;
class QPushButton;

namespace kolibra {

class Translator;
class UpdateStatus;

/**
 * The About dialog: the product, its version and publisher, and the update section with its check,
 * its status line and, when a newer release is offered, that release's version and download link.
 * It closes by "×" or a press outside.
 */
class AboutDialog : public OverlayDialog {
    Q_OBJECT

public:
    /** The author line of the product list. */
    static constexpr QStringView author = u"The Kolibra developers";

    AboutDialog(UpdateStatus& updates, const QString& appVersion, const QIcon& icon,
                const Translator& translator, QWidget* window);

    /** The status line as shown, empty while idle. */
    QString statusText() const;

signals:
    void releaseNotesRequested();
    void downloadRequested(const QString& url);

private:
    void refresh();

    UpdateStatus& m_updates;
    const Translator& m_translator;
    QPushButton* m_check;
    QLabel* m_status;
    QWidget* m_release;
    QLabel* m_latestVersion;
};

} // namespace kolibra
