/*
 * Runs a MIDI connection while the show is open: it registers an input with the MIDI service,
 * sorts the bytes that arrive and passes show control and timecode to the widgets and the actions.
 * Start, restart and revive work through input_ and finish in updateStatus. The receiver copies
 * each message onto the class queue, where receive classifies it; timecode takes a detour through
 * the tracker, which reports back to receiveTimecode. Filter, flag and remembered values belong to
 * that queue, so settings edited elsewhere are posted to it by pushSettings.
 */
#include "families/midi/model/MIDIConnectionHandler.h"

#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "families/midi/model/MIDILog.h"
#include "families/midi/model/WidgetMIDIHandlers.h"

namespace kestrin {

using Method = MIDIConnection::Method;

namespace {

// Hands value to every handler of the feed Feed bound to the connection, on
// the widget handler queue.
template <class Feed, class Value>
void deliverTo(const std::shared_ptr<ConnectionWidgetFeeds>& feeds, const QUuid& connectionId, Value value) {
    // A handler made without feeds, the default in make, simply has no widgets to tell.
    if (!feeds) return;
    postToFeeds<Feed>(feeds, connectionId, [value = std::move(value)](const auto& handler) { handler->update(value); });
}

} // namespace

const std::shared_ptr<SerialQueue>& MIDIConnectionHandler::queue() {
    // One queue serves all MIDI connections, so a slow job for one of them delays the messages of
    // the others.
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ConnectionKindDescriptor MIDIConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<MIDIConnection>(
        [](const std::shared_ptr<MIDIConnection>& connection, NetworkModel& model, const HandlerContext&) {
            auto inputs = model.service<MIDIActionsInputs>();
            // Without provided inputs the handler gets empty functions, which is why each use
            // tests the function first.
            return make(connection, &model, model.service<MIDIService>(), inputs ? *inputs : MIDIActionsInputs{},
                        model.service<ConnectionWidgetFeeds>());
        });
    kind.queue = queue();
    return kind;
}

std::shared_ptr<MIDIConnectionHandler> MIDIConnectionHandler::make(const std::shared_ptr<MIDIConnection>& connection,
                                                                   NetworkModel* model,
                                                                   std::shared_ptr<MIDIService> service,
                                                                   MIDIActionsInputs inputs,
                                                                   std::shared_ptr<ConnectionWidgetFeeds> feeds) {
    std::shared_ptr<MIDIConnectionHandler> handler(
        new MIDIConnectionHandler(connection, model, std::move(service), std::move(inputs), std::move(feeds)));
    // The tracker can only be made once a shared owner exists, because its callback needs a weak
    // pointer to the handler. A strong one would form a cycle, handler to tracker to callback to
    // handler, and neither would be freed.
    handler->tracker_ = MIDITimecodeTracker::make(queue(), [weak = std::weak_ptr(handler)](const auto& timecode) {
        if (auto h = weak.lock()) h->receiveTimecode(timecode);
    });
    if (connection) {
        // Set directly instead of through the queue: no input is registered yet, so no message can
        // be reading these members.
        handler->filter_ = connection->msc();
        handler->timecodeActionsObserved_ = connection->timecodeActionsObserved();
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
    }
    return handler;
}

// input_ is built from the member service_, since the parameter has been moved from by then. This
// relies on service_ being declared before input_ in the class.
MIDIConnectionHandler::MIDIConnectionHandler(const std::shared_ptr<MIDIConnection>& connection, NetworkModel* model,
                                             std::shared_ptr<MIDIService> service, MIDIActionsInputs inputs,
                                             std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : ConnectionHandlerOf<MIDIConnection>(connection, model), service_(std::move(service)),
      inputs_(std::move(inputs)), feeds_(std::move(feeds)), input_(service_, midiInputTag(*this)) {}

MIDIInputRegistration::Request MIDIConnectionHandler::request(const MIDIConnection& connection) const {
    return {connection.enabled(), connection.midiInput(), connection.info().name()};
}

bool MIDIConnectionHandler::hasInput() const { return managedmidi::has(service_.get(), input_.tag()); }

bool MIDIConnectionHandler::isStopRequired() {
    auto connection = typedConnection();
    // A handler whose connection is gone has nothing left to listen for, so it asks to be stopped.
    return !connection || input_.isStopRequired(connection->enabled());
}

// Outside a network model a handler registers nothing and tells no one.
bool MIDIConnectionHandler::isStartRequired() {
    auto connection = typedConnection();
    return connection && (!networkModel() || input_.isStartRequired(request(*connection)));
}

bool MIDIConnectionHandler::isRestartRequired() {
    auto connection = typedConnection();
    return connection && networkModel() && input_.isRestartRequired(request(*connection));
}

void MIDIConnectionHandler::restart() {
    auto connection = typedConnection();
    if (!connection || !networkModel()) return;
    // Cleared before the new input is opened, so that data arriving through it is not wiped out
    // again.
    setHasReceivedData(false);
    input_.restart(request(*connection), receiver(), identity(), connection->info(), reportFailure(*connection));
    updateStatus(*connection);
}

void MIDIConnectionHandler::start() {
    auto connection = typedConnection();
    if (!connection) return;
    if (networkModel()) input_.start(request(*connection), receiver(), identity(), reportFailure(*connection));
    updateStatus(*connection);
}

void MIDIConnectionHandler::updateStatus(MIDIConnection& connection) {
    if (!connection.enabled()) {
        connection.info().setStatus(ConnectionStatus::disabled());
        return;
    }
    // A position from before the start is not the show's any more.
    queue()->async([weak = weak_from_this()] {
        // The reset is queued like the messages themselves, so it takes its place in their order
        // instead of touching the tracker from the main thread.
        if (auto handler = weak.lock()) handler->tracker_->receiveFullFrame(std::nullopt);
    });
    // When registration failed the status is left alone and no connected event is posted; the
    // failure itself goes through reportFailure.
    if (!networkModel() || !input_.registered(connection.method())) return;
    connection.info().setStatus(ConnectionStatus::listening());
    postEvent(AppEventSeverity::info, AppEventCategory::connection,
              Texts::eventMessageConnectionConnected(connection.info().name()));
}

void MIDIConnectionHandler::stop() { input_.remove(); }

void MIDIConnectionHandler::revive() {
    auto connection = typedConnection();
    if (connection && input_.isReviveRequired(request(*connection))) restart();
}

void MIDIConnectionHandler::pushSettings(const Connection& settings) {
    const auto* edited = dynamic_cast<const MIDIConnection*>(&settings);
    if (!edited) return;
    // The filter and the flag are copied now because the job runs later, when the edited
    // connection may be gone.
    queue()->async([weak = weak_from_this(), filter = edited->msc(), observed = edited->timecodeActionsObserved()] {
        auto handler = weak.lock();
        if (!handler) return;
        const bool filterChanged = handler->filter_ != filter;
        handler->filter_ = filter;
        handler->timecodeActionsObserved_ = observed;
        // refreshWidgets posts a job of its own, which runs after this one and so sees the new
        // filter. A changed timecode flag alone needs no refresh, as it concerns the actions and
        // not the widgets.
        if (filterChanged) handler->refreshWidgets();
    });
}

void MIDIConnectionHandler::refreshWidgets() {
    queue()->async([weak = weak_from_this()] {
        auto handler = weak.lock();
        if (!handler) return;
        // Judges the last received message again. Say the filter was device 5 and a message for
        // device 7 came in: the widgets got nothing, but it was remembered. Once the filter is 7
        // it passes and is shown without being sent again. Forced, because the repeat test would
        // otherwise hold back a message that is already showing.
        if (handler->receivedShowControl_) handler->handleShowControl(*handler->receivedShowControl_, true);
        // Sent even when there is no timecode, so that a widget showing an old position is
        // cleared.
        handler->deliverTimecode(handler->timecode_);
    });
}

MIDIService::Receiver MIDIConnectionHandler::receiver() {
    return [weak = weak_from_this()](std::span<const std::uint8_t> message) {
        // The span only borrows the bytes, so they are copied before the job is queued. The weak
        // pointer keeps a registered input from holding its handler alive.
        queue()->async([weak, bytes = std::vector<std::uint8_t>(message.begin(), message.end())] {
            if (auto handler = weak.lock()) handler->receive(bytes);
        });
    };
}

// The virtual input keeps the id the show stored for it, whatever its name,
// and the show keeps the one it got (a changed one is saved).
MIDIService::UniqueIdPersistence MIDIConnectionHandler::identity() const {
    return MIDIService::UniqueIdPersistence::inConnection(std::weak_ptr(typedConnection()));
}

MIDIInputRegistration::Report MIDIConnectionHandler::reportFailure(const MIDIConnection& connection) const {
    // Read now, so the report names the method that was tried even if the connection is edited
    // before it runs.
    const bool virtualInput = connection.method() == Method::midiInput;
    return MIDIInputRegistration::logAndPost(connection.info().name(), AppEventCategory::connection,
                                             networkModel() != nullptr, [virtualInput](const std::string& error) {
                                                 if (virtualInput)
                                                     Log::midiInputAddFailed(error);
                                                 else
                                                     Log::midiInputConnectionAddFailed(error);
                                             });
}

// On the class queue.
void MIDIConnectionHandler::receive(std::span<const std::uint8_t> bytes) {
    switch (midi::classify(bytes)) {
    case midi::Kind::quarterFrame:
        // A quarter frame carries only a piece of the position, so nothing goes out from here; the
        // tracker assembles the pieces and reports through receiveTimecode.
        if (const auto data = midi::readQuarterFrame(bytes)) tracker_->receiveQuarterFrame(*data);
        return;
    case midi::Kind::fullFrame: {
        const auto timecode = midi::readFullFrame(bytes);
        if (!timecode) return;
        // A full frame that repeats the current position skips the tracker but still reaches the
        // actions. Sent twice, 01:00:00:00 changes the widgets once and calls the actions twice.
        if (!timecode_ || !(*timecode_ == *timecode)) {
            tracker_->receiveFullFrame(*timecode); // reports back, and forwards
        } else if (timecodeActionsObserved_ && inputs_.timecode) {
            inputs_.timecode(*timecode);
        }
        return;
    }
    case midi::Kind::showControl: {
        const auto message = midi::readShowControl(bytes);
        if (!message) return;
        // Repeats are for the processor to drop; the widgets only see changes.
        if (!receivedShowControl_ || !(*receivedShowControl_ == *message)) {
            handleShowControl(*message, false);
            // Remembered even when the filter refused it, since refreshWidgets needs it after a
            // filter change.
            receivedShowControl_ = message;
        }
        // handleShowControl applies the filter for the widgets only, and a repeat does not go
        // through it at all, so the way to the actions needs its own test.
        if (!filter_.passes(message->deviceId, message->commandFormat, message->command)) return;
        if (inputs_.showControl) inputs_.showControl(*message);
        return;
    }
    case midi::Kind::other:
        return;
    }
}

void MIDIConnectionHandler::receiveTimecode(const std::optional<MIDITimecode>& timecode) {
    // The widgets are given a position only when it changed: a stopped
    // stream's last report and a second reset redraw nothing.
    const bool changed = timecode.has_value() != timecode_.has_value() || (timecode && !(*timecode == *timecode_));
    if (changed) {
        deliverTimecode(timecode);
        timecode_ = timecode;
    }
    // Unlike the widgets, the actions hear of every reported position, changed or not, but not of
    // a reset, which has no timecode.
    if (timecode && timecodeActionsObserved_ && inputs_.timecode) inputs_.timecode(*timecode);
}

void MIDIConnectionHandler::handleShowControl(const MIDIShowControl& received, bool force) {
    const MIDIShowControl* message = &received;
    if (!filter_.passes(received.deviceId, received.commandFormat, received.command)) {
        // The widgets keep the last message that passed.
        if (!showControl_) return;
        message = &*showControl_;
    }
    // This also ends the unforced case of a refused message. If A passed and B is then refused,
    // message points at A again, equals showControl_ and goes no further.
    if (!force && showControl_ && *showControl_ == *message) return;
    // message may point at showControl_ itself, so the value is copied before that member is
    // assigned.
    const MIDIShowControl passed = *message;
    showControl_ = passed;
    deliverShowControl(passed);
}

void MIDIConnectionHandler::deliverShowControl(const MIDIShowControl& message) const {
    deliverTo<WidgetMIDIShowControlHandler>(feeds_, connectionId(), message);
}

void MIDIConnectionHandler::deliverTimecode(const std::optional<MIDITimecode>& timecode) const {
    deliverTo<WidgetMIDITimecodeHandler>(feeds_, connectionId(), timecode);
}

std::optional<MIDIShowControl> MIDIConnectionHandler::showControl() const {
    std::optional<MIDIShowControl> result;
    // Waits its turn behind the messages already queued, so the result includes them.
    queue()->sync([&] { result = showControl_; });
    return result;
}

std::optional<MIDITimecode> MIDIConnectionHandler::timecode() const {
    std::optional<MIDITimecode> result;
    queue()->sync([&] { result = timecode_; });
    return result;
}

} // namespace kestrin
