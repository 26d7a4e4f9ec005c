/*
 * Shows a rounded button while an update is known and hides it otherwise. The constructor
 * subscribes refresh to the update status and runs it once itself, so the badge is right before
 * any change arrives.
 */
#include "shell/ui/UpdateBadge.h"

#include "shell/ExternalLinks.h"
#include "shell/Translator.h"
#include "shell/UpdateStatus.h"

namespace kolibra {

UpdateBadge::UpdateBadge(UpdateStatus& updates, ExternalLinks& links, const Translator& translator,
                         QWidget* parent)
    : QPushButton(parent), m_updates(updates), m_translator(translator) {
    setObjectName(QStringLiteral("updateBadge"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QPushButton#updateBadge { color: white; background: #277e9c; border: none;"
                                 " border-radius: 10px; padding: 2px 10px; font-weight: 600; }"));
    // The record is read at the click, not when the badge was shown. `links` is captured by
    // reference, so it must outlive the badge.
    connect(this, &QPushButton::clicked, this, [this, &links] {
        if (const auto& record = m_updates.availableUpdate()) {
            links.openUpdateDownload(record->downloadUrl);
        }
    });
    connect(&m_updates, &UpdateStatus::changed, this, &UpdateBadge::refresh);
    refresh();
}

// Also translates the texts anew, so a call after a language change updates them.
void UpdateBadge::refresh() {
    const auto& record = m_updates.availableUpdate();
    setText(m_translator.t(u"update.badge"));
    setToolTip(record ? m_translator.t(u"modal.about.updateAvailable", {{"version", record->version}})
                      : QString());
    setAccessibleName(text());
    setVisible(record.has_value());
}

} // namespace kolibra
