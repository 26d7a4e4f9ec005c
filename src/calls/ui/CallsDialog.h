#pragma once

#include "calls/workspace/CallSettings.h"
#include "shell/ui/OverlayDialog.h"

#include <functional>
#include <vector>

class QFormLayout;

namespace kolibra {

class CallSettingsModel;
class Translator;

/** What the dialog shows of the open recording: its channels and its real sample rate. */
struct CallsDialogFacts {
    /** The lanes' fixed labels, one per channel of the recording. */
    QStringList channelLabels;
    double interpretedSampleRate = 0;
};

/**
 * The calls dialog: the detector's parameters and the auto level. Every field edits the drafts of the
 * calls' settings and follows them; Cancel, "×" and the backdrop ask to drop the drafts, the two commit
 * buttons to apply them (and the detection runs with them), to the session or as defaults.
 */
class CallsDialog : public OverlayDialog {
    Q_OBJECT

public:
    CallsDialog(CallSettingsModel& settings, CallsDialogFacts facts, const Translator& translator,
                QWidget* window);

signals:
    void cancelRequested();
    void applyRequested(bool saveAsDefault);

private:
    using Get = std::function<double(const CallSettings&)>;
    using Set = std::function<void(CallSettings&, double)>;

    void edit(const std::function<void(CallSettings&)>& change);
    void sync();
    QFormLayout* section(const QString& title);
    void addNumber(QFormLayout* form, const char* key, double minimum, double maximum, double step, Get get,
                   Set set);
    void addChannel(QFormLayout* form);
    void addBandReadout(QFormLayout* form);
    void addAutoLevel(QFormLayout* form);

    CallSettingsModel& m_settings;
    CallsDialogFacts m_facts;
    const Translator& m_translator;
    std::vector<std::function<void(const CallSettings&)>> m_syncs;
};

} // namespace kolibra
