/*
 * Keeps the draft being edited apart from the applied settings: opening and closing reset the
 * draft, and apply() corrects it and takes it over.
 */
#include "calls/workspace/CallSettingsModel.h"

namespace kolibra {

CallSettingsModel::CallSettingsModel(KvStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_applied(loadCallSettings(store)), m_draft(m_applied) {}

void CallSettingsModel::openDialog() {
    m_draft = m_applied;
    m_dialogOpen = true;
    emit changed();
}

void CallSettingsModel::closeDialog() {
    m_draft = m_applied;
    m_dialogOpen = false;
    emit changed();
}

void CallSettingsModel::setDraft(const CallSettings& draft) {
    m_draft = draft;
    emit changed();
}

void CallSettingsModel::apply(bool saveAsDefault, int channelCount) {
    m_draft.parameters = usableParameters(m_draft.parameters, channelCount);
    m_applied = m_draft;
    // Applying without saving leaves the dialog open.
    if (saveAsDefault) {
        storeCallSettings(m_store, m_applied);
        m_dialogOpen = false;
    }
    // changed() also follows edits, opening and closing; committed() comes from here alone.
    emit changed();
    emit committed();
}

} // namespace kolibra
