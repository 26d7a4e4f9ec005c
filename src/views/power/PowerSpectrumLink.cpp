/*
 * Keeps the published power spectrum in step with the document, view and settings while the power
 * window is open. Their signals lead to inputsMayHaveChanged(), which compares a snapshot of the
 * inputs with the last one and calls compute() on a difference. That starts a PowerSpectrumRun,
 * whose result goes through publish() to the store and the bus. The window answers over the bus
 * with its open state and FFT size. Results are matched to the newest request by number, and a
 * counter merges the loading states of overlapping runs.
 */
#include "views/power/PowerSpectrumLink.h"

#include "audio/AudioDocument.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/SettingsModel.h"
#include "shell/StorageKeys.h"
#include "views/navigation/DisplayFormat.h"
#include "views/navigation/ViewState.h"
#include "views/power/PowerSpectrumPayload.h"
#include "views/power/PowerSpectrumRun.h"
#include "views/power/PowerWindowHost.h"
#include "views/spectral/SpectralEngine.h"

#include <QFuture>
#include <QJsonDocument>

namespace kolibra {

// The snapshot is taken in the initialiser list and reads the document, view, settings and FFT
// override, so m_lastInputs must stay declared after those members.
PowerSpectrumLink::PowerSpectrumLink(AudioDocument& document, ViewState& view, SettingsModel& settings,
                                     SpectralEngine& engine, EventBus& bus, KvStore& store, QObject* parent)
    : QObject(parent), m_document(document), m_view(view), m_settings(settings), m_engine(engine), m_bus(bus),
      m_store(store), m_lastInputs(currentInputs()) {
    connect(&m_document, &AudioDocument::changed, this, &PowerSpectrumLink::inputsMayHaveChanged);
    connect(&m_view, &ViewState::selectionChanged, this, &PowerSpectrumLink::inputsMayHaveChanged);
    connect(&m_view, &ViewState::viewportChanged, this, &PowerSpectrumLink::inputsMayHaveChanged);
    connect(&m_settings, &SettingsModel::changed, this, &PowerSpectrumLink::inputsMayHaveChanged);
    m_bus.listen(event::powerSpectrumWindowState, this, [this](const QJsonValue& payload) {
        // A payload that cannot be read as a window state is ignored.
        if (const auto open = event::readWindowState(payload)) {
            windowStateReceived(*open);
        }
    });
    m_bus.listen(event::powerSpectrumFftSizeChanged, this, [this](const QJsonValue& payload) {
        if (const auto size = event::readFftSize(payload)) {
            fftSizeReceived(*size);
        }
    });
}

PowerSpectrumLink::~PowerSpectrumLink() {
    if (m_run) {
        m_run->cancel();
    }
}

int PowerSpectrumLink::fftSize() const {
    return m_fftOverride.value_or(m_settings.applied().powerSettings.fftSize);
}

PowerSpectrumLink::Inputs PowerSpectrumLink::currentInputs() const {
    const AudioDocumentState& doc = m_document.state();
    const AppliedSettings& s = m_settings.applied();
    Inputs inputs;
    inputs.selection = m_view.selection().temporalSelection;
    inputs.activePath = doc.activeFile ? doc.activeFile->path : QString();
    inputs.audioVersion = doc.audioVersion;
    inputs.windowStart = doc.audioWindowStartSample;
    inputs.duration = doc.duration;
    inputs.factor = m_view.interpretationFactor();
    // The same product that compute() gives the job as its rate. The document's own rate is kept
    // separately below, since it decides which samples an interval covers.
    inputs.interpretedSampleRate = s.soundFormatSampleRate * s.timeExpansionFactor;
    inputs.frequencyMin = m_view.viewport().frequencyMin;
    inputs.frequencyMax = m_view.viewport().frequencyMax;
    inputs.dirty = doc.isDirty;
    inputs.settings = s.powerSettings;
    inputs.fftSize = fftSize();
    inputs.sampleRate = doc.sampleRate;
    // Kept only as an address to compare: another timeline object counts as a change, and nothing
    // is read through it.
    inputs.timeline = doc.timeline.get();
    return inputs;
}

// The connected signals can also fire for changes that do not touch the curve, and the comparison
// filters those out. The snapshot is updated even while the window is closed.
void PowerSpectrumLink::inputsMayHaveChanged() {
    const Inputs inputs = currentInputs();
    if (inputs == m_lastInputs) {
        return;
    }
    m_lastInputs = inputs;
    // While the window is closed nothing is computed: opening it computes at once.
    if (m_open && !m_selecting && m_document.state().hasAudioSamples()) {
        compute();
    }
}

void PowerSpectrumLink::setOpen(bool open) {
    if (m_open != open) {
        m_open = open;
        emit openChanged(open);
    }
}

// Selects one FFT length at `time` and clears the marker. It does not compute: callers take a new
// snapshot and call compute() themselves, so the two dispatches lead to one computation.
void PowerSpectrumLink::select(double time, std::optional<int> channel) {
    const AudioDocumentState& doc = m_document.state();
    const TemporalSelection selection =
        automaticSelection(time, channel, fftSize(), doc.sampleRate, doc.duration);
    // The requested time is kept beside the selection because the selection may have been moved
    // back from the end. When the FFT size changes, fftSizeReceived() starts again from that time.
    m_automatic = AutomaticSelection{time, selection};
    // Makes inputsMayHaveChanged() record the changes signalled during the dispatches without
    // computing for each.
    m_selecting = true;
    m_view.dispatch(selection_action::SetRange{selection});
    m_view.dispatch(selection_action::SetMarker{std::nullopt});
    m_selecting = false;
}

void PowerSpectrumLink::open() {
    if (!m_document.state().hasAudioSamples()) {
        return;
    }
    const SelectionState& selection = m_view.selection();
    // The marker is used only when there is no selection; an existing one is analysed as it is.
    if (!selection.temporalSelection && selection.selectionMarker) {
        select(*selection.selectionMarker, selection.selectionChannel);
    }
    m_lastInputs = currentInputs();
    const AppliedSettings& s = m_settings.applied();
    if (m_host && m_host->bringPowerWindowToFront()) {
        setOpen(true);
        // A window that already exists was given its language and theme earlier, so the current
        // ones are sent again. A new window gets them when it is created.
        m_bus.emitEvent(event::languageChanged, event::languagePayload(s.language));
        m_bus.emitEvent(event::themeChanged, event::themePayload(s.theme));
        compute();
        return;
    }
    setOpen(true);
    // Computing before the window exists makes it start in the loading state: it never shows the curve
    // stored for another file or selection, even for a moment.
    compute();
    if (m_host) {
        m_host->createPowerWindow({WindowKind::PowerSpectrum, s.language, s.theme, s.powerSettings.fftSize});
    }
}

void PowerSpectrumLink::toggle() {
    // Asks the host whether the window exists instead of relying on m_open. Only that flag is
    // lowered here; the override and the running computation are reset when the closed state
    // arrives over the bus.
    if (m_host && m_host->powerWindowExists()) {
        m_host->closePowerWindow();
        setOpen(false);
        return;
    }
    open();
}

bool PowerSpectrumLink::selectAtClick(double time, std::optional<int> channel) {
    if (!m_open) {
        return false;
    }
    select(time, channel);
    m_lastInputs = currentInputs();
    compute();
    return true;
}

void PowerSpectrumLink::windowStateReceived(bool open) {
    if (open) {
        setOpen(true);
        m_lastInputs = currentInputs();
        // The window opened from here is already being served; one opened otherwise is served now.
        if (m_computedInputs != m_lastInputs) {
            compute();
        }
        return;
    }
    setOpen(false);
    m_fftOverride.reset();
    // Makes the number held by a running computation outdated, so its result is not published even
    // if it finishes despite the cancel.
    ++m_request;
    // Otherwise reopening with unchanged inputs would look already served and nothing would be
    // computed.
    m_computedInputs.reset();
    if (m_run) {
        m_run->cancel();
    }
    m_lastInputs = currentInputs();
}

void PowerSpectrumLink::fftSizeReceived(int size) {
    // Set before select(), which takes the selection's length from fftSize().
    m_fftOverride = size;
    const auto& current = m_view.selection().temporalSelection;
    // A selection made here is rebuilt to the new length; one changed since then no longer
    // compares equal and is kept. With no current selection the comparison is false, so the
    // dereference below is not reached.
    if (m_automatic && current == m_automatic->selection) {
        select(m_automatic->marker, current->channel);
    }
    m_lastInputs = currentInputs();
    compute();
}

// Starts a computation for the current inputs in place of the running one. The loading count
// raised here is lowered once for this request: at once when there is no interval, otherwise when
// its run reports finished.
void PowerSpectrumLink::compute() {
    const AudioDocumentState& doc = m_document.state();
    if (!doc.hasAudioSamples()) {
        return;
    }
    const int request = ++m_request;
    m_computedInputs = currentInputs();
    // Raised before the old run is cancelled, so if that run finishes during the cancel the count
    // goes from 2 to 1 and no "not loading" state is sent in between.
    raiseLoading();
    const qint64 windowLength = doc.channels.front().size();
    const auto& selection = m_view.selection().temporalSelection;
    const auto interval =
        analysedInterval(doc.audioWindowStartSample, windowLength, doc.duration, doc.sampleRate, selection);
    if (m_run) {
        m_run->cancel();
    }
    if (!interval) {
        lowerLoading();
        return;
    }
    PowerSpectrumJob job;
    job.firstSample = interval->firstSample;
    job.sampleCount = interval->sampleCount;
    job.channel = selection ? selection->channel : std::nullopt;
    job.fftSize = fftSize();
    job.windowKind = m_settings.applied().powerSettings.windowKind;
    const AppliedSettings& s = m_settings.applied();
    // The interval was found with the document's rate, but the run gets the interpreted one: a
    // format rate of 44,100 with an expansion factor of 10 gives 441,000.
    job.sampleRate = s.soundFormatSampleRate * s.timeExpansionFactor;
    const qint64 windowStart = doc.audioWindowStartSample;
    // Both ends must lie inside the window. For a window of 500 samples from 1,000, 100 samples
    // from 1,400 end exactly at 1,500 and fit; 101 do not.
    if (interval->firstSample >= windowStart &&
        interval->firstSample + interval->sampleCount <= windowStart + windowLength) {
        // The decoded window holds the interval: pieces are views of it, nothing is read or copied.
        job.read = [channels = doc.channels, windowStart](qint64 start, qint64 count) {
            RangeResult piece;
            piece.startSample = start;
            piece.sampleCount = count;
            for (const SampleArray& channel : channels) {
                // Pieces are requested in file samples while the arrays begin at the window start:
                // sample 1,400 of a window from 1,000 is at offset 400.
                piece.channels.push_back(channel.mid(start - windowStart, count));
            }
            return QtFuture::makeReadyFuture(std::move(piece));
        };
    } else {
        job.read = m_document.readAudioRange();
    }
    // Read before the job is moved into the run, for use in the finished handler.
    const int size = job.fftSize;
    auto* run = new PowerSpectrumRun(m_engine, std::move(job), this);
    m_run = run;
    connect(run, &PowerSpectrumRun::finished, this,
            [this, run, request, size,
             interval = *interval](std::optional<std::vector<PowerSpectrumPoint>> points) {
                // An outdated run publishes nothing but still lowers the count it raised.
                // Publishing comes first, so the new curve is stored before loading ends.
                if (points && request == m_request) {
                    publish(interval, size, std::move(*points));
                }
                lowerLoading();
                // The handler runs inside the run's own signal, so deletion waits for the event
                // loop. The QPointer m_run then clears itself.
                run->deleteLater();
            });
    // Started after connecting, so a result delivered at once is not missed.
    run->start();
}

void PowerSpectrumLink::publish(const PowerInterval& interval, int fftSize,
                                std::vector<PowerSpectrumPoint> points) {
    const double factor = m_view.interpretationFactor();
    PowerSpectrumPayload payload;
    payload.values = std::move(points);
    // View limits are scaled by the interpretation factor: 100,000 Hz at a factor of 0.1 becomes
    // 10,000.
    payload.frequencyMin = m_view.viewport().frequencyMin * factor;
    payload.frequencyMax = m_view.viewport().frequencyMax * factor;
    payload.interval = displayTime(interval.start, factor, true) + QStringLiteral(" — ") +
                       displayTime(interval.end, factor, true);
    payload.settings = m_settings.applied().powerSettings;
    // Replaces the settings' size with the one the run used, which differs while the power window
    // has chosen its own.
    payload.settings.fftSize = fftSize;
    const QJsonObject json = toJson(payload);
    // Stored before the event, so a listener that reads the store on receiving it finds this
    // result.
    m_store.setItem(storageKey::powerSpectrum,
                    QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    m_bus.emitEvent(event::powerSpectrumUpdate, json);
}

void PowerSpectrumLink::raiseLoading() {
    // Only the step from 0 to 1 is stored and announced; further overlapping runs just add to the
    // count.
    if (++m_loading == 1) {
        m_store.setItem(storageKey::powerSpectrumLoading, QStringLiteral("true"));
        m_bus.emitEvent(event::powerSpectrumLoadingState, event::loadingPayload(true));
    }
}

void PowerSpectrumLink::lowerLoading() {
    // Keeps the count from going below zero, which would make the next raise miss the value 1.
    if (m_loading == 0) {
        return;
    }
    if (--m_loading == 0) {
        m_store.setItem(storageKey::powerSpectrumLoading, QStringLiteral("false"));
        m_bus.emitEvent(event::powerSpectrumLoadingState, event::loadingPayload(false));
    }
}

} // namespace kolibra
