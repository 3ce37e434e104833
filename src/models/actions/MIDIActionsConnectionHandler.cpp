#include "models/actions/MIDIActionsConnectionHandler.h"

#include "foundation/EventStore.h"
#include "models/actions/ActionsLog.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "models/network/midi/MSCCommand.h"

namespace kestrin {

namespace {
using Method = MIDIActionsConnection::Method;
} // namespace

const std::shared_ptr<SerialQueue>& MIDIActionsConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ActionsKindDescriptor MIDIActionsConnectionHandler::descriptor() {
    auto kind = ActionsKindDescriptor::forClass<MIDIActionsConnection>(
        [](const std::shared_ptr<MIDIActionsConnection>& connection, NetworkModel& model, const HandlerContext&) {
            return make(connection, &model, model.service<MIDIService>());
        });
    kind.queue = queue();
    return kind;
}

QString MIDIActionsConnectionHandler::destinationName(const QString& sourceName) {
    return sourceName + QLatin1String(destinationSuffix);
}

std::shared_ptr<MIDIActionsConnectionHandler> MIDIActionsConnectionHandler::make(
    const std::shared_ptr<MIDIActionsConnection>& connection, NetworkModel* model,
    std::shared_ptr<MIDIService> service, MIDIActionsProcessor::Sink sink,
    std::function<void(const MIDITimecode&)> timecodeSink) {
    if (!sink && model) {
        if (auto p = model->service<MIDIActionsProcessor>()) sink = p->sink();
    }
    if (!timecodeSink && model) {
        if (auto p = model->service<TimecodeActionsProcessor>()) timecodeSink = p->timecodeSink();
    }
    std::shared_ptr<MIDIActionsConnectionHandler> handler(
        new MIDIActionsConnectionHandler(connection, model, std::move(service), std::move(sink)));
    handler->timecodeSink_ = std::move(timecodeSink);
    handler->tracker_ = MIDITimecodeTracker::make(queue(), [weak = std::weak_ptr(handler)](const auto& timecode) {
        // None after a reset: the timecode actions notice the end themselves.
        auto h = weak.lock();
        if (h && timecode) h->forwardTimecode(*timecode);
    });
    if (!connection) return handler;
    connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                       : ConnectionStatus::disabled());
    // The input is registered by the start (or restart) that follows: the
    // network model starts the MIDI service only after it made its first
    // handlers, and one attempt per start keeps a failure to one report.
    return handler;
}

MIDIActionsConnectionHandler::MIDIActionsConnectionHandler(const std::shared_ptr<MIDIActionsConnection>& connection,
                                                           NetworkModel* model, std::shared_ptr<MIDIService> service,
                                                           MIDIActionsProcessor::Sink sink)
    : id_(QUuid::createUuid()), networkModel_(model), connection_(connection),
      connectionId_(connection ? connection->id() : QUuid()), service_(std::move(service)), sink_(std::move(sink)),
      observedDeviceId_(connection ? connection->msc().deviceId : MIDIActionsConnectionMSC::allDeviceId),
      timecodeActionsObserved_(connection && connection->timecodeActionsObserved()),
      input_(service_, id_.toString(QUuid::WithoutBraces).toUpper()) {}

QString MIDIActionsConnectionHandler::inputTag() const { return input_.tag(); }

MIDIInputRegistration::Request MIDIActionsConnectionHandler::request(const MIDIActionsConnection& connection) const {
    return {connection.enabled(), connection.midiInput(), destinationName(connection.info().name())};
}

bool MIDIActionsConnectionHandler::hasInput() const {
    auto connection = connection_.lock();
    return connection && input_.registered(connection->method());
}

void MIDIActionsConnectionHandler::revive() {
    auto connection = connection_.lock();
    if (connection && input_.isReviveRequired(request(*connection))) restart();
}

void MIDIActionsConnectionHandler::pushSettings(const ActionsConnection& edited) {
    auto* connection = dynamic_cast<const MIDIActionsConnection*>(&edited);
    if (!connection) return;
    setObservedDeviceID(connection->msc().deviceId);
    setTimecodeActionsObserved(connection->timecodeActionsObserved());
}

MIDIService::Receiver MIDIActionsConnectionHandler::receiver() {
    return [weak = weak_from_this()](std::span<const std::uint8_t> message) {
        queue()->async([weak, bytes = std::vector<std::uint8_t>(message.begin(), message.end())] {
            if (auto handler = weak.lock()) handler->receive(bytes);
        });
    };
}

MIDIInputRegistration::Report MIDIActionsConnectionHandler::reportFailure(const MIDIActionsConnection& connection) const {
    const bool virtualInput = connection.method() == Method::midiInput;
    return MIDIInputRegistration::logAndPost(connection.info().name(), AppEventCategory::actions,
                                             networkModel_ != nullptr, [virtualInput](const std::string& error) {
                                                 if (virtualInput)
                                                     Log::midiActionsInputAddFailed(error);
                                                 else
                                                     Log::midiActionsInputConnectionAddFailed(error);
                                             });
}

void MIDIActionsConnectionHandler::reportConnected(const MIDIActionsConnection& connection) const {
    if (!networkModel_) return;
    postEvent(AppEventSeverity::info, AppEventCategory::actions,
              Texts::eventMessageConnectionConnected(connection.info().name()));
}

bool MIDIActionsConnectionHandler::isStopRequired() {
    auto connection = connection_.lock();
    return !connection || input_.isStopRequired(connection->enabled());
}

// Outside a network model a handler registers nothing and tells no one.
bool MIDIActionsConnectionHandler::isStartRequired() {
    auto connection = connection_.lock();
    return connection && (!networkModel_ || input_.isStartRequired(request(*connection)));
}

bool MIDIActionsConnectionHandler::isRestartRequired() {
    auto connection = connection_.lock();
    return connection && networkModel_ && input_.isRestartRequired(request(*connection));
}

// The virtual input keeps the id the show stored for it, whatever its name,
// and the show keeps the one it got (a changed one is saved).
void MIDIActionsConnectionHandler::restart() {
    auto connection = connection_.lock();
    if (!connection || !networkModel_) return;
    input_.restart(request(*connection), receiver(),
                   MIDIService::UniqueIdPersistence::inConnection(std::weak_ptr(connection)), connection->info(),
                   reportFailure(*connection));
    updateStatus(*connection);
}

void MIDIActionsConnectionHandler::start() {
    auto connection = connection_.lock();
    if (!connection) return;
    if (networkModel_)
        input_.start(request(*connection), receiver(),
                     MIDIService::UniqueIdPersistence::inConnection(std::weak_ptr(connection)),
                     reportFailure(*connection));
    updateStatus(*connection);
}

void MIDIActionsConnectionHandler::updateStatus(MIDIActionsConnection& connection) {
    if (!connection.enabled()) {
        connection.info().setStatus(ConnectionStatus::disabled());
        return;
    }
    // A position from before the start is not the show's any more.
    queue()->async([weak = weak_from_this()] {
        if (auto handler = weak.lock()) handler->tracker_->receiveFullFrame(std::nullopt);
    });
    if (!networkModel_ || !input_.registered(connection.method())) return;
    connection.info().setStatus(ConnectionStatus::listening());
    reportConnected(connection);
}

void MIDIActionsConnectionHandler::stop() { input_.remove(); }

void MIDIActionsConnectionHandler::setObservedDeviceID(std::uint8_t deviceId) {
    queue()->async([weak = weak_from_this(), deviceId] {
        if (auto handler = weak.lock()) handler->observedDeviceId_.store(deviceId);
    });
}

void MIDIActionsConnectionHandler::setTimecodeActionsObserved(bool observed) {
    queue()->async([weak = weak_from_this(), observed] {
        if (auto handler = weak.lock()) handler->timecodeActionsObserved_.store(observed);
    });
}

std::optional<MIDIShowControl> MIDIActionsConnectionHandler::decodeMSC(std::span<const std::uint8_t> m) {
    return midi::readShowControl(m);
}

void MIDIActionsConnectionHandler::forwardTimecode(const MIDITimecode& timecode) const {
    if (timecodeActionsObserved_.load() && timecodeSink_) timecodeSink_(timecode);
}

// On the class queue, in the order the service delivered the messages.
void MIDIActionsConnectionHandler::receive(std::span<const std::uint8_t> bytes) {
    switch (midi::classify(bytes)) {
    case midi::Kind::quarterFrame:
        if (const auto data = midi::readQuarterFrame(bytes)) tracker_->receiveQuarterFrame(*data);
        return;
    case midi::Kind::fullFrame:
        if (const auto timecode = midi::readFullFrame(bytes)) {
            // A new position goes through the tracker, which reports it
            // back and so forwards it; a repeat would only unsettle the
            // tracker's quarter frames, and is forwarded as it is: the
            // timecode actions judge from it that the clock still runs.
            if (!timecode_ || !(*timecode_ == *timecode)) {
                timecode_ = timecode;
                tracker_->receiveFullFrame(*timecode);
            } else {
                forwardTimecode(*timecode);
            }
        }
        return;
    case midi::Kind::showControl:
        break;
    case midi::Kind::other:
        return;
    }
    auto message = decodeMSC(bytes);
    if (!message) return;
    if (!MIDIActionsConnectionMSC{observedDeviceId_.load()}.passes(message->deviceId) || !sink_) return;
    sink_(std::move(*message));
}

std::optional<MIDITimecode> MIDIActionsConnectionHandler::timecode() const {
    std::optional<MIDITimecode> result;
    queue()->sync([&] { result = timecode_; });
    return result;
}

} // namespace kestrin
