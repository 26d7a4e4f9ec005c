#pragma once

#include "calls/workspace/CallSettings.h"

#include <QObject>

namespace kolibra {

class KvStore;

/**
 * The calls dialog's state: the applied settings the detections run with, the drafts the dialog edits
 * and whether it is open. As with the program's settings, opening starts from fresh drafts, Cancel drops
 * them, "Apply to session" commits them and "Save as default" also stores them and closes the dialog.
 */
class CallSettingsModel : public QObject {
    Q_OBJECT

public:
    /** Starts from the stored settings. */
    explicit CallSettingsModel(KvStore& store, QObject* parent = nullptr);

    const CallSettings& applied() const { return m_applied; }
    const CallSettings& draft() const { return m_draft; }
    bool isDialogOpen() const { return m_dialogOpen; }

    void openDialog();
    void closeDialog();
    /** The dialog's fields edit the drafts only. */
    void setDraft(const CallSettings& draft);
    /**
     * Commits the drafts, made usable for a recording of `channelCount` channels (the dialog then shows
     * what was committed); `committed` follows.
     */
    void apply(bool saveAsDefault, int channelCount);

signals:
    void changed();
    /** The drafts became the applied settings. */
    void committed();

private:
    KvStore& m_store;
    CallSettings m_applied;
    CallSettings m_draft;
    bool m_dialogOpen = false;
};

} // namespace kolibra
