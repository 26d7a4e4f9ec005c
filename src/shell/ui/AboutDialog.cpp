/*
 * Builds the About dialog once and then keeps its update section in step with an UpdateStatus it
 * does not own. The check button starts a check there; the outcome comes back through the changed
 * signal, and refresh rewrites the button, status line and release rows from the current state.
 * Release notes and downloads are not handled here but passed on as signals.
 */
#include "shell/ui/AboutDialog.h"

#include "shell/Translator.h"
#include "shell/UpdateStatus.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kolibra {
namespace {

constexpr int kPanelWidth = 460;

// Returns the label it was given, so that a label can be created, named and added to a layout in
// one expression.
QLabel* named(QLabel* label, const char* name) {
    label->setObjectName(QLatin1StringView(name));
    return label;
}

// The form has no parent yet: the caller must add it to a layout or set it on a widget, which then
// owns it.
QFormLayout* listLayout() {
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(6);
    form->setLabelAlignment(Qt::AlignLeft);
    return form;
}

void addListRow(QFormLayout* form, const QString& label, QWidget* value) {
    form->addRow(named(new QLabel(label), "rowLabel"), value);
}

} // namespace

// The dialog keeps references to the update status and the translator, so both must outlive it.
// The widgets created in the initialiser list start without a parent and get one when their
// layouts are attached to the body.
AboutDialog::AboutDialog(UpdateStatus& updates, const QString& appVersion, const QIcon& icon,
                         const Translator& translator, QWidget* window)
    : OverlayDialog(window, kPanelWidth), m_updates(updates), m_translator(translator),
      m_check(new QPushButton), m_status(named(new QLabel, "updateStatus")), m_release(new QWidget),
      m_latestVersion(new QLabel) {
    setObjectName(QStringLiteral("aboutDialog"));
    setTitles({}, translator.t(u"menu.help.version"), translator.t(u"common.close"));
    setFooterShown(false);

    auto* product = new QHBoxLayout;
    product->setSpacing(14);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icon.pixmap(64, 64));
    iconLabel->setFixedSize(64, 64);
    product->addWidget(iconLabel);
    auto* names = new QVBoxLayout;
    // The equal stretches above and below the two names centre them vertically beside the icon.
    names->addStretch(1);
    names->addWidget(named(new QLabel(QStringLiteral("Kolibra")), "productName"));
    names->addWidget(named(new QLabel(translator.t(u"modal.about.productSubtitle")), "hint"));
    names->addStretch(1);
    product->addLayout(names, 1);
    body()->addLayout(product);

    QFormLayout* list = listLayout();
    addListRow(list, translator.t(u"modal.about.installedVersion"), new QLabel(appVersion));
    addListRow(list, translator.t(u"modal.about.releaseState"),
               new QLabel(translator.t(u"modal.about.stableRelease")));
    addListRow(list, translator.t(u"modal.about.publisher"), new QLabel(QStringLiteral("Verdanta")));
    addListRow(list, translator.t(u"modal.about.author"), new QLabel(author.toString()));
    addListRow(list, translator.t(u"modal.about.date"), new QLabel(QStringLiteral("2026")));
    body()->addLayout(list);

    auto* buttons = new QHBoxLayout;
    m_check->setObjectName(QStringLiteral("checkUpdateButton"));
    auto* notes = new QPushButton(translator.t(u"modal.about.patchNotes"));
    notes->setObjectName(QStringLiteral("releaseNotesButton"));
    for (QPushButton* button : {m_check, notes}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    body()->addSpacing(6);
    body()->addLayout(buttons);
    m_status->setWordWrap(true);
    body()->addWidget(m_status);

    QFormLayout* release = listLayout();
    // This form is the top layout of its own widget and would get the style's default margins,
    // which would set its rows in from those of the product list.
    release->setContentsMargins(0, 0, 0, 0);
    // Giving the release rows a widget of their own lets refresh show or hide them all with one
    // call.
    m_release->setLayout(release);
    addListRow(release, translator.t(u"modal.about.latestVersion"), m_latestVersion);
    auto* download = new QPushButton(translator.t(u"modal.about.download"));
    download->setObjectName(QStringLiteral("linkButton"));
    download->setCursor(Qt::PointingHandCursor);
    addListRow(release, translator.t(u"modal.about.downloadLink"), download);
    body()->addWidget(m_release);
    body()->addStretch(1);

    connect(m_check, &QPushButton::clicked, &m_updates, &UpdateStatus::checkFromAbout);
    connect(notes, &QPushButton::clicked, this, &AboutDialog::releaseNotesRequested);
    connect(download, &QPushButton::clicked, this, [this] {
        // The record is looked up at the click, not when the button is made, so the address
        // belongs to the update known at that moment. Without a record the click does nothing.
        if (const auto& record = m_updates.availableUpdate()) {
            emit downloadRequested(record->downloadUrl);
        }
    });
    connect(&m_updates, &UpdateStatus::changed, this, &AboutDialog::refresh);
    // The signal reports later changes only; this call shows the state the update status already
    // has, for instance a check that is still running.
    refresh();
}

QString AboutDialog::statusText() const {
    return m_status->text();
}

// Rewrites the whole update section from the current phase, so it can be called at any time and in
// any order of phases.
void AboutDialog::refresh() {
    const UpdatePhase phase = m_updates.aboutPhase();
    const bool checking = phase == UpdatePhase::Checking;
    // While a check runs the button is disabled and shows the short checking text, so it cannot be
    // clicked to start a second one.
    m_check->setEnabled(!checking);
    m_check->setText(checking ? m_translator.t(u"modal.about.updateCheckingShort")
                              : m_translator.t(u"modal.about.checkUpdate"));
    m_status->setText(updateStatusText(phase, m_updates.availableUpdate(), m_translator));
    m_status->setVisible(phase != UpdatePhase::Idle);
    // Both conditions are needed, because the version is read through the record two lines below.
    // In the Available phase without a record, the release rows stay hidden and the version is
    // cleared.
    const bool available = phase == UpdatePhase::Available && m_updates.availableUpdate();
    m_release->setVisible(available);
    m_latestVersion->setText(available ? m_updates.availableUpdate()->version : QString());
    // Comes last, when the texts and the visible rows, and with them the space the content needs,
    // are settled.
    place();
}

} // namespace kolibra
