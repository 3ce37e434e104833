#include "models/actions/MIDIActionsConnectionHandler.h"

#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/actions/ActionsLog.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/network/connections/midi/MSCCommand.h"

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
            return make(connection, &model, model.environment().midiService);
        });
    kind.queue = queue();
    return kind;
}

// A lost input connection comes back once its output is there again; a
// virtual input only needs the service to hold it.
void MIDIActionsConnectionHandler::revive() {
    auto connection = connection_.lock();
    if (!connection) return;
    const bool missing = connection->method() == Method::midiInputConnection ? isStartRequired() : !hasInput();
    if (missing) restart();
}

void MIDIActionsConnectionHandler::pushSettings(const ActionsConnection& edited) {
    auto* connection = dynamic_cast<const MIDIActionsConnection*>(&edited);
    if (!connection) return;
    setObservedDeviceID(connection->msc().deviceId);
    setTimecodeActionsObserved(connection->timecodeActionsObserved());
}

std::shared_ptr<MIDIActionsConnectionHandler> MIDIActionsConnectionHandler::make(
    const std::shared_ptr<MIDIActionsConnection>& connection, NetworkModel* model,
    std::shared_ptr<MIDIService> service, MIDIActionsProcessor::Sink sink,
    std::function<void(const MIDITimecode&)> timecodeSink) {
    if (!sink && model) sink = [&] { auto p = model->service<MIDIActionsProcessor>(); return p ? p->sink() : MIDIActionsProcessor::Sink(); }();
    if (!timecodeSink && model) {
        if (auto p = model->service<TimecodeActionsProcessor>()) timecodeSink = p->timecodeSink();
    }
    std::shared_ptr<MIDIActionsConnectionHandler> handler(
        new MIDIActionsConnectionHandler(connection, model, std::move(service), std::move(sink)));
    handler->timecodeSink_ = std::move(timecodeSink);
    if (!connection) return handler;
    if (!connection->enabled()) {
        // A disabled source must not act on the show, so it gets no input.
        connection->info().setStatus(ConnectionStatus::disabled());
        return handler;
    }
    connection->info().setStatus(ConnectionStatus::initialized());
    const auto status = handler->registerInput(handler->settingsOf(*connection));
    // Started later; only a failure shows now.
    if (status != ConnectionStatus::connected()) connection->info().setStatus(status);
    return handler;
}

MIDIActionsConnectionHandler::MIDIActionsConnectionHandler(const std::shared_ptr<MIDIActionsConnection>& connection,
                                                           NetworkModel* model, std::shared_ptr<MIDIService> service,
                                                           MIDIActionsProcessor::Sink sink)
    : id_(QUuid::createUuid()), networkModel_(model), connection_(connection),
      connectionId_(connection ? connection->id() : QUuid()), service_(std::move(service)), sink_(std::move(sink)),
      observedDeviceId_(connection ? connection->msc().deviceId : MIDIActionsConnectionMSC::allCallDeviceId),
      timecodeActionsObserved_(connection && connection->timecodeActionsObserved()) {}

QString MIDIActionsConnectionHandler::inputTag() const { return id_.toString(QUuid::WithoutBraces).toUpper(); }

MIDIActionsConnection::Method MIDIActionsConnectionHandler::registeredMethod() const {
    {
        std::lock_guard lock(mutex_);
        if (registration_) return registration_->method;
    }
    auto connection = connection_.lock();
    return connection ? connection->method() : Method::midiInput;
}

bool MIDIActionsConnectionHandler::hasInput() const {
    if (!service_) return false;
    return registeredMethod() == Method::midiInput ? service_->hasManagedInput(inputTag())
                                                   : service_->hasManagedInputConnection(inputTag());
}

MIDIActionsConnectionHandler::InputSettings
MIDIActionsConnectionHandler::settingsOf(const MIDIActionsConnection& connection) {
    return {connection.method(), connection.outputEndpoint(), connection.info().name()};
}

ConnectionStatus MIDIActionsConnectionHandler::registerInput(const InputSettings& settings) {
    const Method method = settings.method;
    const QString& endpoint = settings.outputEndpoint;
    const QString& name = settings.name;
    auto failed = [&](const std::string& error) {
        if (method == Method::midiInput)
            Log::midiActionsInputAddFailed(error);
        else
            Log::midiActionsInputConnectionAddFailed(error);
        const QString text = QString::fromStdString(error);
        postEvent(AppEventSeverity::warning, AppEventCategory::actions,
                  Texts::eventMessageConnectionDisconnectedError(name, text));
        return ConnectionStatus::disconnected(text);
    };
    if (!service_) return failed(localized("MIDI_ACTIONS_SERVICE_UNAVAILABLE_ERROR").toStdString());
    if (method == Method::midiInputConnection && !service_->hasOutputEndpoint(endpoint)) {
        // Not an error of ours: the revival connects once the device is there.
        return ConnectionStatus::disconnected(localized("MIDI_ACTIONS_OUTPUT_NOT_FOUND_ERROR"), false);
    }
    std::weak_ptr<MIDIActionsConnectionHandler> weak = weak_from_this();
    MIDIService::Receiver receiver = [weak](std::span<const std::uint8_t> message) {
        auto handler = weak.lock();
        if (!handler) return;
        queue()->async([weak, bytes = std::vector<std::uint8_t>(message.begin(), message.end())] {
            if (auto handler = weak.lock()) handler->receive(bytes);
        });
    };
    const auto error = method == Method::midiInput
                           ? service_->addManagedInput(inputTag(), name, std::move(receiver))
                           : service_->addManagedInputConnection(inputTag(), endpoint, std::move(receiver));
    if (error) return failed(*error);
    {
        std::lock_guard lock(mutex_);
        registration_ = Registration{method, endpoint};
    }
    postEvent(AppEventSeverity::info, AppEventCategory::actions,
              Texts::eventMessageConnectionConnected(name));
    return ConnectionStatus::connected();
}

void MIDIActionsConnectionHandler::removeInput() {
    std::lock_guard registering(registrationMutex_);
    ++generation_;
    if (service_) {
        service_->removeManagedInput(inputTag());
        service_->removeManagedInputConnection(inputTag());
    }
    std::lock_guard lock(mutex_);
    registration_.reset();
}

void MIDIActionsConnectionHandler::postStatus(const ConnectionStatus& status) {
    postToMain(connection_, [weak = connection_, status] {
        if (auto connection = weak.lock()) connection->info().setStatus(status);
    });
}

bool MIDIActionsConnectionHandler::isStopRequired() {
    auto connection = connection_.lock();
    return (!connection || !connection->enabled()) && hasInput();
}

bool MIDIActionsConnectionHandler::isStartRequired() {
    auto connection = connection_.lock();
    if (!connection || !connection->enabled() || !service_) return false;
    const bool present = connection->method() == Method::midiInput
                             ? service_->hasManagedInput(inputTag())
                             : service_->hasManagedInputConnection(inputTag());
    if (present) return false;
    return connection->method() == Method::midiInput || service_->hasOutputEndpoint(connection->outputEndpoint());
}

bool MIDIActionsConnectionHandler::isRestartRequired() {
    auto connection = connection_.lock();
    if (!connection || !connection->enabled()) return false;
    std::lock_guard lock(mutex_);
    if (!registration_) return false;
    if (registration_->method != connection->method()) return true;
    return registration_->method == Method::midiInputConnection &&
           registration_->outputEndpoint != connection->outputEndpoint();
}

void MIDIActionsConnectionHandler::restart() {
    auto connection = connection_.lock();
    if (!connection) return;
    removeInput();
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    std::lock_guard registering(registrationMutex_);
    connection->info().setStatus(registerInput(settingsOf(*connection)));
}

void MIDIActionsConnectionHandler::start() {
    auto connection = connection_.lock();
    if (!connection) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    std::uint64_t generation;
    {
        std::lock_guard registering(registrationMutex_);
        generation = generation_;
    }
    // The settings are read here, on the main thread.
    queue()->async([weak = weak_from_this(), settings = settingsOf(*connection), generation] {
        auto handler = weak.lock();
        if (!handler) return;
        std::lock_guard registering(handler->registrationMutex_);
        if (handler->generation_ != generation) return; // stopped or restarted meanwhile
        if (handler->hasInput()) {
            handler->postStatus(ConnectionStatus::connected());
            return;
        }
        handler->postStatus(handler->registerInput(settings));
    });
}

void MIDIActionsConnectionHandler::stop() { removeInput(); }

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

// On the class queue, in the order the service delivered the messages.
void MIDIActionsConnectionHandler::receive(std::span<const std::uint8_t> bytes) {
    switch (midi::classify(bytes)) {
    case midi::Kind::quarterFrame:
        if (const auto data = midi::readQuarterFrame(bytes)) tracker()->receiveQuarterFrame(*data);
        return;
    case midi::Kind::fullFrame:
        if (const auto timecode = midi::readFullFrame(bytes)) {
            tracker()->receiveFullFrame(*timecode);
            // The tracker's report is forwarded once; the full frame itself
            // needs no second hand-over.
        }
        return;
    case midi::Kind::showControl:
        break;
    case midi::Kind::other:
        return;
    }
    auto message = decodeMSC(bytes);
    if (!message) return;
    const std::uint8_t observed = observedDeviceId_.load();
    const bool forUs = message->deviceId == observed || message->deviceId == MIDIActionsConnectionMSC::allCallDeviceId ||
                       observed == MIDIActionsConnectionMSC::allCallDeviceId;
    if (!forUs || !sink_) return;
    sink_(std::move(*message));
}

const std::shared_ptr<MIDITimecodeTracker>& MIDIActionsConnectionHandler::tracker() {
    if (!tracker_) {
        tracker_ = MIDITimecodeTracker::make(queue(), [weak = weak_from_this()](const std::optional<MIDITimecode>& t) {
            auto handler = weak.lock();
            if (!handler) return;
            handler->timecode_ = t;
            if (t && handler->timecodeActionsObserved_.load() && handler->timecodeSink_) handler->timecodeSink_(*t);
        });
    }
    return tracker_;
}

std::optional<MIDITimecode> MIDIActionsConnectionHandler::timecode() const {
    std::optional<MIDITimecode> result;
    queue()->sync([&] { result = timecode_; });
    return result;
}

} // namespace kestrin
