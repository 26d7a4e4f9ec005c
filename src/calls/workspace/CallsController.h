#pragma once

#include "calls/CallParameters.h"
#include "calls/workspace/CallSettingsModel.h"
#include "calls/workspace/CallsState.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace kolibra {

class ActionDispatcher;
class CallDetectionRun;
class EventBus;
class KvStore;
class TableFileAccess;
class Workspace;
struct DerivedState;

/** What the calls reach beyond the open sequence: CSV saving, the table window and the bus to it. */
struct CallsOutlets {
    TableFileAccess& tableFiles;
    EventBus& bus;
    /** Opens the analysis table window, or brings it to the front. */
    std::function<void()> openTableWindow;
};

/**
 * The calls of the workspace's open sequence: runs their detection in the background with the dialog's
 * settings, keeps what it found for that sequence only (another file or an edit drops it, and cancels a
 * run), sets the display levels from the noise floor, selects calls in the view, and exports them. It
 * holds no widget: the window draws its state and forwards commands to it.
 */
class CallsController : public QObject {
    Q_OBJECT

public:
    CallsController(Workspace& workspace, KvStore& store, CallsOutlets outlets, QObject* parent = nullptr);
    ~CallsController() override;

    const CallsState& state() const { return m_state; }
    CallSettingsModel& settings() { return m_settings; }
    /** Binds the calls' commands; their enabling follows this state (extendDerivedState). */
    void bindOperations(ActionDispatcher& dispatcher);
    void extendDerivedState(DerivedState& state) const;

    /** Finds the calls of the whole sequence with the applied settings. */
    void detect();
    /** Sets the spectrogram threshold and contrast from the noise floor, measuring it first if needed. */
    void autoLevel();
    /** Selects call `index` (its time range on its channel) and brings it into view. */
    void selectCall(int index);
    /** Selects the next (`direction` > 0) or previous call: from the selected call, else from the
     * selection, the marker or the view's start. */
    void stepCall(int direction);
    /** The call the view's selection is, if any. */
    std::optional<int> selectedCall() const;
    /** Writes the calls' table where the user chooses. */
    void exportCalls();
    /** Opens the calls' table in the analysis table window. */
    void openInTable();
    /**
     * The next file that opens gets its calls detected when they were detected in the open one: a
     * reviewer stepping through recordings keeps seeing the calls boxed.
     */
    void keepDetectingOnNextOpen();
    void showBoxes(bool shown);
    void showList(bool shown);

signals:
    /** The state changed by the action of that type. */
    void changed(const QString& type);
    /** A message for the status notice, by localisation key, with the unlocalised reason. */
    void errorShown(const QString& key, const QString& detail);

private:
    void dispatch(const CallsAction& action);
    void followSequence();
    void startRun(RunPurpose purpose);
    void dropRun();
    void finishRun(const CallDetectionResult& result);
    void applyLevels(const NoiseFloor& floor);
    /** The name proposed for the table of calls: the recording's, ending in "_calls.csv". */
    QString tableName() const;
    QString tableText() const;

    Workspace& m_workspace;
    CallsOutlets m_outlets;
    CallSettingsModel m_settings;
    CallsState m_state;
    QPointer<CallDetectionRun> m_run;
    CallDetectionParameters m_runParameters;
    /** Detection was asked for the open file (the opening may have dropped its result already). */
    bool m_detectionAsked = false;
    /** The next file that opens has its calls detected. */
    bool m_detectOnOpen = false;
    /** Runs are numbered; the signals of any but the newest are ignored. */
    quint64 m_ticket = 0;
};

} // namespace kolibra
