/*
 * Runs the live input of a linear-timecode connection: it opens the chosen source through one of
 * three capture frameworks, feeds the audio to a decoder and passes changed positions to the
 * widgets and, if asked, to the timecode actions. start() queues a reset, drops the old
 * registrations, opens the input and only then registers as a timecode reader; a failure on the
 * way closes the inputs again. The isStartRequired() and isRestartRequired() questions compare the
 * stored settings with what is really open, and revive() acts on the first. Main-thread state,
 * class-queue state and the few fields shared under locks are kept apart, so a new field needs a
 * home in one of them.
 */
#include "families/ltc/model/LTCConnectionHandler.h"

#include "families/ltc/model/LTCAudioReceiver.h"
#include "families/ltc/model/LTCConnectionServices.h"
#include "families/ltc/model/LTCLog.h"
#include "families/ltc/model/WidgetLTCHandlers.h"
#include "foundation/EventStore.h"
#include "foundation/Log.h"
#include "foundation/LogText.h"
#include "foundation/SerialQueue.h"
#include "models/capture/AVFModel.h"
#include "models/capture/decklink/DeckLinkModel.h"
#include "models/capture/ndi/NDIModel.h"
#include "models/network/ConnectionKind.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

namespace kestrin {

using namespace logtext;

namespace {
std::string kindTitle() { return title(ConnectionKind::linearTimecode).resolvedEnglish().toStdString(); }


// The input's failures, which carry no text of their own.
QString noDeviceFound() { return localized("CONNECTION_LTC_AUDIO_INPUT_NOT_FOUND_ERROR"); }
// Used when the framework's model turns out not to be the NDI one.
QString cannotAddInput() { return localized("CONNECTION_LTC_AUDIO_INPUT_CANNOT_OPEN_ERROR"); }
// Stands for whichever error kept the NDI receiver from being made; the error itself is not told
// apart.
QString failedToChangeDevice() { return localized("CONNECTION_LTC_AUDIO_INPUT_CANNOT_SWITCH_ERROR"); }
// Texts for a capture card's refusal; errors without a case of their own share the last one.
QString describe(CaptureDeviceError error) {
    switch (error) {
    case CaptureDeviceError::invalidFramework: return localized("CONNECTION_LTC_AUDIO_INPUT_NOT_A_CARD_ERROR");
    case CaptureDeviceError::failedToChangeDevice: return localized("CONNECTION_LTC_AUDIO_INPUT_CARD_REFUSED_ERROR");
    default: return localized("CONNECTION_LTC_AUDIO_INPUT_CARD_UNUSABLE_ERROR");
    }
}

// Only a difference in these fields counts as a new format, and so makes noteFormat() log it and
// reset the decoder.
bool sameFormat(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b) {
    return a.sampleRate == b.sampleRate && a.formatID == b.formatID && a.formatFlags == b.formatFlags &&
           a.bytesPerFrame == b.bytesPerFrame && a.channelsPerFrame == b.channelsPerFrame &&
           a.bitsPerChannel == b.bitsPerChannel;
}

// Zero stands for freewheeling switched off. Setting and comparing both go through here, so
// changing the stored number from 10 to 25 while freewheeling is off gives 0 on both sides and
// asks for no restart.
std::uint64_t framesToFreewheel(const LTCConnection& connection) {
    return connection.freewheel() ? connection.numberFramesToFreewheel() : 0;
}

// A stored channel beyond what a channel index holds is beyond every
// source's channels all the same.
int boundedChannel(std::int64_t channel) { return int(std::clamp<std::int64_t>(channel, INT_MIN, INT_MAX)); }

// Channels count from 1 in the settings and from 0 in the decoder; the
// lowest setting has no channel before it.
int decoderChannel(std::int64_t channel) {
    // Channel 1 becomes 0 and channel 0 becomes -1. A stored 5000000000 is first clamped to
    // 2147483647 and gives 2147483646. INT_MIN is returned as it is, since subtracting 1 from it
    // would overflow.
    const int bounded = boundedChannel(channel);
    return bounded == INT_MIN ? INT_MIN : bounded - 1;
}
} // namespace

// One queue for the whole class, made at the first call: the audio work of separate connections
// takes turns on it.
const std::shared_ptr<SerialQueue>& LTCConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ConnectionKindDescriptor LTCConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<LTCConnection>(
        [](const std::shared_ptr<LTCConnection>& connection, NetworkModel& model, const HandlerContext&) {
            // Either service may come back null; the handler checks for that before it uses them.
            return make(connection, &model, model.service<LTCConnectionServices>(),
                        model.service<ConnectionWidgetFeeds>());
        });
    // The same queue the handlers decode on.
    kind.queue = queue();
    return kind;
}

// Builds the handler in two steps, because the decoder and the receiver need a weak pointer to it,
// which exists only once a shared_ptr owns it. The other methods use decoder_ and receiver_
// without a null check, so a handler must come from here.
std::shared_ptr<LTCConnectionHandler> LTCConnectionHandler::make(const std::shared_ptr<LTCConnection>& connection,
                                                                 NetworkModel* model,
                                                                 std::shared_ptr<LTCConnectionServices> services,
                                                                 std::shared_ptr<ConnectionWidgetFeeds> feeds) {
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<LTCConnectionHandler> handler(
        new LTCConnectionHandler(connection, model, std::move(services), std::move(feeds)));
    // The handler owns the decoder and the decoder owns these callbacks; a shared pointer in them
    // would be a cycle that keeps the handler alive for good.
    const std::weak_ptr<LTCConnectionHandler> weak = handler;
    handler->decoder_ = std::make_unique<LTCDecoder>(
        [weak](const LTCDecodedFrame& frame) {
            if (auto h = weak.lock()) h->receiveTimecode(frame);
        },
        [weak](const std::string& error) {
            if (auto h = weak.lock()) h->receiveDecodeError(error);
        });
    handler->receiver_ = std::make_unique<LTCAudioReceiver>(std::weak_ptr<AudioCaptureProcessor>(handler), queue());
    if (connection) {
        // The decoder gets its settings before the first start, so isRestartRequired() has real
        // values to compare with and the gate is in place without waiting for pushSettings().
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
        handler->timecodeActionsObserved_ = connection->timecodeActionsObserved();
        handler->decoder_->setAudioChannel(decoderChannel(connection->audioChannel()));
        handler->decoder_->setNumberFramesToFreewheel(framesToFreewheel(*connection));
        handler->decoder_->setGateValueInDecibels(connection->gateValueInDecibels());
    }
    return handler;
}

LTCConnectionHandler::LTCConnectionHandler(const std::shared_ptr<LTCConnection>& connection, NetworkModel* model,
                                           std::shared_ptr<LTCConnectionServices> services,
                                           std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : ConnectionHandlerOf<LTCConnection>(connection, model), services_(std::move(services)),
      feeds_(std::move(feeds)) {
    // No lock is needed yet, as no other thread knows the object.
    if (connection) inputDevice_ = connection->audioCaptureDevice();
}

// Members go in reverse order of declaration, so without this reset the locks and the
// observed-device fields, declared after the receiver, would be destroyed before it.
LTCConnectionHandler::~LTCConnectionHandler() {
    // The session's delivery ends before the decoder goes.
    receiver_.reset();
}

// A connection that is gone counts as one to stop.
bool LTCConnectionHandler::isStopRequired() {
    const auto connection = typedConnection();
    return !connection || !connection->enabled();
}

// True when the input is absent, has been lost or should be read another way. The answer comes
// from the models and the receiver rather than from a flag, so an input that ended by itself is
// noticed too.
bool LTCConnectionHandler::isStartRequired() {
    const auto connection = typedConnection();
    if (!connection || !services_ || !connection->enabled()) return false;
    const AudioCaptureDevice device = connection->audioCaptureDevice();
    switch (device.framework) {
    case CaptureFramework::avFoundation: {
        auto* model = services_->frameworkModel(CaptureFramework::avFoundation);
        auto* cameras = dynamic_cast<AVFModel*>(model);
        // Three states are told apart: reading the recording's capture, reading nothing, and
        // reading through a session of its own. The last one asks for a start when the recording
        // now records the same source.
        if (tappedDeviceId_) {
            // The recording moved to another source, or stopped.
            if (!cameras || !cameras->recordsAudioOf(*tappedDeviceId_)) return true;
        } else if (!receiver_->isRunning()) {
            return true;
        } else if (cameras && cameras->recordsAudioOf(device.uniqueId)) {
            // The recording took the source since: read it from there, not twice.
            return true;
        }
        // An input that still looks open counts as lost once its source is no longer listed. The
        // start that follows then fails with the not-found text and waits for the list to change.
        return !model || !model->discoveredAudioDevice(device);
    }
    case CaptureFramework::blackmagic:
        return !isObservingDeckLink();
    case CaptureFramework::ndi:
        // Without a receiver the second question is not asked, so the missing clock does not begin
        // to run.
        return !ndiReceiver_ || isNDISourceMissing();
    }
    return false;
}

// Not a plain query: it starts and clears the clock. A sender first missed at 0 s gives false then
// and at 11 s, and true from 12 s on; seen again at 11 s, it gets a full 12 s at the next miss. A
// missing connection or model counts as not seen.
bool LTCConnectionHandler::isNDISourceMissing() {
    const auto connection = typedConnection();
    auto* model = services_ ? services_->frameworkModel(CaptureFramework::ndi) : nullptr;
    if (connection && model && model->discoveredAudioDevice(connection->audioCaptureDevice())) {
        ndiSourceMissingSince_.reset();
        return false;
    }
    const auto now = clock_();
    if (!ndiSourceMissingSince_) ndiSourceMissingSince_ = now;
    return now - *ndiSourceMissingSince_ >= ndiSourceMissingLimit;
}

std::optional<NDISource> LTCConnectionHandler::ndiSource() const {
    std::lock_guard lock(ndiSourceMutex_);
    return ndiSource_;
}

// Compares the settings with what the decoder and the open input hold. The gate is left out
// because pushSettings() applies it to the running decoder. Having no open input counts as a
// difference.
bool LTCConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    if (!connection || !services_) return false;
    if (decoder_->numberFramesToFreewheel() != framesToFreewheel(*connection)) return true;
    if (decoderChannel(connection->audioChannel()) != decoder_->audioChannel()) return true;
    const AudioCaptureDevice device = connection->audioCaptureDevice();
    switch (device.framework) {
    case CaptureFramework::avFoundation: {
        // The recording's capture and an own session are not open together, so whichever id is set
        // names the source being read.
        const auto open = tappedDeviceId_ ? tappedDeviceId_ : receiver_->deviceId();
        return !open || *open != device.uniqueId;
    }
    case CaptureFramework::blackmagic: {
        const auto observed = observedDeckLinkDeviceId();
        return !observed || *observed != device.uniqueId;
    }
    case CaptureFramework::ndi: {
        const auto source = ndiSource();
        return !source || source->uniqueId != device.uniqueId;
    }
    }
    return false;
}

// start() does not pass the channel or the freewheel count to the decoder, so an edit of either
// takes effect through here. The old input needs no stop() first: start() closes it.
void LTCConnectionHandler::restart() {
    if (const auto connection = typedConnection()) {
        decoder_->setAudioChannel(decoderChannel(connection->audioChannel()));
        decoder_->setNumberFramesToFreewheel(framesToFreewheel(*connection));
    }
    start();
}

// The observed fields belong to the class queue, so the reset runs there and not on the caller's
// thread. The weak pointer lets a handler go while its reset is still queued.
void LTCConnectionHandler::resetInputLater() {
    queue()->async([weak = weak_from_this()] {
        auto handler = weak.lock();
        if (!handler) return;
        handler->decoder_->reset();
        handler->clearObservedDevice();
    });
}

void LTCConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    // Only the status is set here; closing an open input is the work of stop(), which
    // isStopRequired() asks for.
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    // Set once and kept over retries, so the grace in mayStillAppear() runs from the very first
    // attempt.
    if (!firstStart_) firstStart_ = clock_();
    // Queued before the new input opens: on the serial queue the reset then runs ahead of that
    // input's first buffers and cannot wipe out what they decoded.
    resetInputLater();
    // Done before the new registration, and for the card model too, since the device may have
    // moved from a capture card to another framework.
    removeTimecodeObservers();
    const AudioCaptureDevice device = connection->audioCaptureDevice();
    {
        // Written before the input opens, so noteChannelCount() credits the first buffers to the
        // new device.
        std::lock_guard lock(inputDeviceMutex_);
        inputDevice_ = device;
    }
    auto error = startAudioInput(device);
    // Tried only with the input open. For a capture card this is the step that opens it, so its
    // refusals arrive here.
    if (!error) error = registerTimecodeObserver(device, boundedChannel(connection->audioChannel()));
    if (!error) {
        hasListened_ = true;
        // A source read on its own may be taken by the recording in a moment.
        if (receiver_->isRunning()) startWhenSourcesChange();
        connection->info().setStatus(ConnectionStatus::listening());
        reportStatus(true, {});
        return;
    }
    // Also undoes an input that opened well when the registration after it failed.
    closeInputs();
    // The failure is recognised by its text, so this message must stay different from the other
    // failure texts.
    if (*error == noDeviceFound()) {
        // Taken up when it appears, not at the next revival.
        startWhenSourcesChange();
        // Within the grace the status stays as it was and nothing is logged or posted.
        if (mayStillAppear(device)) return;
    }
    // The set-up stays as the operator made it: a refusal now may pass on the next revival.
    const auto failed = ConnectionStatus::disconnected(*error);
    // Revivals repeat a failing start; the same failure is reported once, and a different text is
    // reported again.
    if (connection->info().status() == failed) return;
    connection->info().setStatus(failed);
    reportStatus(false, *error);
}

// Only for a sound-server source before the first success. With a first start at 0 s, a retry at 9
// s still waits and one at 10 s is a failure. A source lost after listening is reported at once.
bool LTCConnectionHandler::mayStillAppear(const AudioCaptureDevice& device) const {
    if (hasListened_ || device.framework != CaptureFramework::avFoundation || !firstStart_) return false;
    return clock_() - *firstStart_ < sourceListingGrace;
}

void LTCConnectionHandler::startWhenSourcesChange() {
    // One pending wait at a time. The result is stored because false means that no call will come,
    // which leaves the next start free to ask again.
    if (waitingForSources_ || !services_) return;
    waitingForSources_ = services_->whenAudioSourcesChange([weak = weak_from_this()] {
        const auto handler = weak.lock();
        if (!handler) return;
        // Cleared before revive(), because the start it may lead to can need a new wait.
        handler->waitingForSources_ = false;
        handler->revive();
    });
}

// Returns no value on success. The device is looked up before the old input is closed; when the
// lookup fails, start() does the closing.
std::optional<QString> LTCConnectionHandler::startAudioInput(const AudioCaptureDevice& device) {
    if (!services_) return noDeviceFound();
    RecordingFrameworkModel* model = services_->frameworkModel(device.framework);
    if (!model) return noDeviceFound();
    const auto found = model->discoveredAudioDevice(device);
    if (!found) return noDeviceFound();
    // Everything old goes first, so at most one of the recording's capture, the own session and
    // the NDI receiver is in use afterwards.
    closeInputs();
    if (const auto* source = found->avFoundation()) {
        // The sound server is asked for the source once: a source the recording
        // records is read from the recording's capture.
        if (auto* cameras = dynamic_cast<AVFModel*>(model); cameras && cameras->recordsAudioOf(source->uniqueID)) {
            // The class queue is handed over so that this audio arrives where an own session's
            // audio does, and the decoder sees one thread for both.
            cameras->addTimecodeReader(source->uniqueID, std::weak_ptr<AudioCaptureProcessor>(shared_from_this()),
                                       queue());
            tappedDeviceId_ = source->uniqueID;
        } else if (const auto refused = receiver_->start(*source, [services = services_] {
                       return services->makeCaptureSession();
                   })) {
            // The receiver's own text becomes the failure shown to the operator.
            return QString::fromStdString(*refused);
        }
    } else if (found->deckLink()) {
        // The card is opened with the registration.
    } else if (const auto* sender = found->ndi()) {
        if (auto refused = startNDIInput(model, *sender)) return refused;
    }
    return std::nullopt;
}

std::optional<QString> LTCConnectionHandler::startNDIInput(RecordingFrameworkModel* model, const NDISource& source) {
    auto* senders = dynamic_cast<NDIModel*>(model);
    if (!senders) return cannotAddInput();
    auto made = senders->makeAudioReceiver(source);
    if (std::holds_alternative<CaptureDeviceError>(made)) return failedToChangeDevice();
    ndiReceiver_ = std::get<std::shared_ptr<NDIReceiver>>(std::move(made));
    ndiReceiver_->setDelegate(std::weak_ptr<NDIReceiverDelegate>(shared_from_this()));
    {
        // Set before the receiver starts: receiveNDIAudio() drops buffers whose sender does not
        // match this source, and would drop the first ones.
        std::lock_guard lock(ndiSourceMutex_);
        ndiSource_ = source;
    }
    ndiReceiver_->startIfNeeded();
    return std::nullopt;
}

// With the source cleared, buffers of this sender still waiting on the class queue are dropped
// there. Clearing the missing clock gives the next receiver a full limit of its own.
void LTCConnectionHandler::closeNDIInput() {
    if (ndiReceiver_) ndiReceiver_->disconnect();
    ndiReceiver_.reset();
    {
        std::lock_guard lock(ndiSourceMutex_);
        ndiSource_.reset();
    }
    ndiSourceMissingSince_.reset();
}

// Other frameworks register the device as stored. A capture card is first observed through its
// model, and the reader is then registered with what the card reports.
std::optional<QString> LTCConnectionHandler::registerTimecodeObserver(const AudioCaptureDevice& device, int channel) {
    if (!services_) return std::nullopt;
    auto* cards = dynamic_cast<DeckLinkModel*>(services_->frameworkModel(device.framework));
    if (!cards) {
        services_->registerTimecodeObserver(shared_from_this(), device, channel);
        return std::nullopt;
    }
    const auto found = cards->discoveredAudioDevice(device);
    if (!found) return noDeviceFound();
    // Passed as no value when the settings hold no options, so default-filled ones are not taken
    // for a choice.
    const auto options = device.hasOptions ? std::optional(device.options) : std::nullopt;
    const auto observed = cards->observeDeckLinkTimecodeAudio(*found, shared_from_this(), options);
    // A refusal keeps the operator's choice: a card busy now may open on the next revival.
    if (const auto* error = std::get_if<CaptureDeviceError>(&observed)) return describe(*error);
    const auto& card = std::get<DeckLinkTimecodeObservation>(observed);
    // Carries the connection and channel count the card really runs with: a device stored without
    // options, on a card that reports 8 channels, is registered with options that say 8.
    const AudioCaptureDevice updated{device.framework, card.identifier, true, {card.connection, card.channelsPerFrame}};
    services_->registerCaptureCardTimecodeObserver(shared_from_this(), updated, channel);
    return std::nullopt;
}

// Two registers hold this handler: the card model knows it by its address, the recording by its
// id. Both must be cleared.
void LTCConnectionHandler::removeTimecodeObservers() {
    if (!services_) return;
    stopObservingDeckLink();
    services_->removeTimecodeObservers(id());
}

// Null without services, without a model or with a model of another type; the callers take that as
// no card being observed.
DeckLinkModel* LTCConnectionHandler::deckLinkModel() const {
    return services_ ? dynamic_cast<DeckLinkModel*>(services_->frameworkModel(CaptureFramework::blackmagic)) : nullptr;
}

void LTCConnectionHandler::stopObservingDeckLink() {
    if (auto* cards = deckLinkModel()) cards->stopObservingDeckLink(this);
}

bool LTCConnectionHandler::isObservingDeckLink() const {
    const auto* cards = deckLinkModel();
    return cards && cards->isObservingDeckLink(this);
}

std::optional<QString> LTCConnectionHandler::observedDeckLinkDeviceId() const {
    const auto* cards = deckLinkModel();
    return cards ? cards->observedDeckLinkDeviceId(this) : std::nullopt;
}

// Also called with nothing open, before each opening and after a failed start. A capture card is
// not closed here but in removeTimecodeObservers().
void LTCConnectionHandler::closeInputs() {
    receiver_->stop();
    closeNDIInput();
    // The id doubles as the mark that a reader was added, so it is cleared only after the removal.
    if (tappedDeviceId_ && services_) {
        if (auto* cameras = dynamic_cast<AVFModel*>(services_->frameworkModel(CaptureFramework::avFoundation)))
            cameras->removeTimecodeReader(this);
    }
    tappedDeviceId_.reset();
}

// The inputs close before the reset is queued, so buffers already waiting on the queue run first
// and their traces are cleared after them.
void LTCConnectionHandler::stop() {
    closeInputs();
    resetInputLater();
    removeTimecodeObservers();
}

// Goes through restart() rather than start(), so a channel edited while the input was down is
// picked up as well.
void LTCConnectionHandler::revive() {
    if (isStartRequired()) restart();
}

// Channel and freewheel edits are not applied here; isRestartRequired() finds them by comparison.
void LTCConnectionHandler::pushSettings(const Connection& settings) {
    const auto* edited = dynamic_cast<const LTCConnection*>(&settings);
    if (!edited) return;
    // The gate reaches the running decoder without a restart.
    decoder_->setGateValueInDecibels(edited->gateValueInDecibels());
    setTimecodeActionsObserved(edited->timecodeActionsObserved());
}

// Atomic because receiveTimecode() reads it on the class queue or the freewheel thread.
void LTCConnectionHandler::setTimecodeActionsObserved(bool observed) { timecodeActionsObserved_.store(observed); }

// Writes both a log line, with the connection's id and the English kind title, and an event with
// the connection's name for the operator.
void LTCConnectionHandler::reportStatus(bool success, const QString& error) {
    const auto connection = typedConnection();
    if (!connection) return;
    const QString name = connection->info().name();
    if (success) {
        Log::networkInfo(fmt::format("Listening for {} for connection {} ({})", kindTitle(), e(name.toStdString()),
                                     uuidText(connection->id())));
        postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionConnected(name));
        return;
    }
    Log::networkError(fmt::format("Stopped listening for {} with error {} for connection {} ({})", kindTitle(),
                                  e(error.toStdString()), e(name.toStdString()), uuidText(connection->id())));
    postEvent(AppEventSeverity::warning, AppEventCategory::connection,
              Texts::eventMessageConnectionDisconnectedError(name, error));
}

// ---- On the class queue ----

void LTCConnectionHandler::receiveAudio(const AudioSampleBufferRef& buffer) {
    // A buffer without a format cannot be described or compared, so it is dropped whole.
    if (!buffer || !buffer->format) return;
    const auto& format = *buffer->format;
    // A count of 0 is not passed on as an observation.
    if (format.channelsPerFrame != 0) noteChannelCount(format.channelsPerFrame);
    // Must come before the decoding: a changed format resets the decoder, which would otherwise
    // mix the new samples with state from the old format.
    noteFormat(format);
    decoder_->processSampleBuffer(*buffer);
}

void LTCConnectionHandler::receiveNDIAudio(const NDIReceiver& receiver, const AudioSampleBufferRef& buffer) {
    // The sender's id is taken now, on the receiver's queue; the task keeps no reference to the
    // receiver, which may be gone when it runs.
    queue()->async([weak = weak_from_this(), sender = receiver.source().uniqueId, buffer] {
        auto handler = weak.lock();
        if (!handler) return;
        {
            // A receiver replaced or closed since is no longer heard.
            std::lock_guard lock(handler->ndiSourceMutex_);
            if (!handler->ndiSource_ || handler->ndiSource_->uniqueId != sender) return;
        }
        // Outside the lock, so the main thread can change the source while a buffer is being
        // decoded.
        handler->receiveAudio(buffer);
    });
}

// Reports a count only when it changes for the device: 2, 2, 8 gives two reports, 2 and 8.
void LTCConnectionHandler::noteChannelCount(std::uint32_t count) {
    if (!services_) return;
    // The connection is the main thread's: the device the input was started on stands for it here.
    AudioCaptureDevice device;
    {
        std::lock_guard lock(inputDeviceMutex_);
        if (!inputDevice_) return;
        device = *inputDevice_;
    }
    // On a new device the old one's count is withdrawn and the last count forgotten, so an equal
    // count is still reported for the new device.
    if (!observedDevice_ || !sameCaptureDevice(*observedDevice_, device)) {
        clearObservedDevice();
        observedDevice_ = device;
    }
    if (lastObservedChannelCount_ == count) return;
    lastObservedChannelCount_ = count;
    services_->reportObservedAudioChannelCount(static_cast<std::int64_t>(count), device);
}

// Reporting no count withdraws the earlier one, and is skipped when no device was noted.
// Forgetting the format makes the next buffer's format count as a first one.
void LTCConnectionHandler::clearObservedDevice() {
    if (observedDevice_ && services_) services_->reportObservedAudioChannelCount(std::nullopt, *observedDevice_);
    observedDevice_.reset();
    lastObservedChannelCount_.reset();
    lastObservedFormat_.reset();
}

void LTCConnectionHandler::noteFormat(const AudioStreamBasicDescription& format) {
    if (lastObservedFormat_ && sameFormat(*lastObservedFormat_, format)) return;
    const bool hadFormat = lastObservedFormat_.has_value();
    lastObservedFormat_ = format;
    Log::ltcInfo(fmt::format("Receiving audio as {} for connection {}", format.summary().toStdString(),
                             uuidText(connectionId())));
    // A first format needs no reset; a change, such as 48000 to 44100 Hz in mid-stream, does.
    if (hadFormat) decoder_->reset();
}

// ---- On the class queue or the freewheel thread ----

void LTCConnectionHandler::receiveTimecode(const LTCDecodedFrame& frame) {
    const LinearTimecodeMessage message = linearTimecodeMessage(frame);
    {
        // Held for the comparison and the store only, so the widgets and the actions are not
        // called under it. A position equal to the last one ends here, and a standing timecode is
        // passed on once.
        std::lock_guard lock(messageMutex_);
        if (timecodeMessage_ && *timecodeMessage_ == message) return;
        timecodeMessage_ = message;
    }
    pushTimecode(message);
    if (timecodeActionsObserved_.load() && services_) services_->forwardTimecode(message);
}

void LTCConnectionHandler::receiveDecodeError(const std::string& description) {
    // An empty description gets a fixed text, so it can be logged and compared like the others.
    const std::string text = description.empty() ? std::string("Unknown error") : description;
    {
        std::lock_guard lock(errorTextMutex_);
        // Only a repeat of the latest text is held back: errors A, A, B, A give three log lines.
        if (errorText_ == text) return;
        errorText_ = text;
    }
    Log::ltcError(e(text));
}

std::optional<LinearTimecodeMessage> LTCConnectionHandler::timecodeMessage() const {
    std::lock_guard lock(messageMutex_);
    return timecodeMessage_;
}

std::optional<QString> LTCConnectionHandler::openDeviceId() const { return receiver_->deviceId(); }

// Before the first decoded position this passes no value, and the widgets are updated with that.
void LTCConnectionHandler::refreshWidgets() { pushTimecode(timecodeMessage()); }

void LTCConnectionHandler::pushTimecode(const std::optional<LinearTimecodeMessage>& message) {
    if (!feeds_) return;
    // The message is captured by value, so the closure does not depend on the caller's reference.
    postToFeeds<WidgetLTCHandler>(feeds_, connectionId(), [message](const auto& handler) { handler->update(message); });
}

} // namespace kestrin
