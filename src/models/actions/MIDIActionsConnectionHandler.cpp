#include "models/actions/MIDIActionsConnectionHandler.h"

#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/actions/ActionsLog.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"

namespace kestrin {

namespace {

using Method = MIDIActionsConnection::Method;

constexpr std::uint8_t sysExStart = 0xF0;
constexpr std::uint8_t sysExEnd = 0xF7;
constexpr std::uint8_t universalRealTime = 0x7F;
constexpr std::uint8_t showControlSubId = 0x02;

// Command bytes 0x01-0x0B and 0x10-0x1E, in the order of the enumeration.
std::optional<MSCCommand> commandFor(std::uint8_t byte) {
    if (byte >= 0x01 && byte <= 0x0B)
        return static_cast<MSCCommand>(static_cast<int>(MSCCommand::go) + (byte - 0x01));
    if (byte >= 0x10 && byte <= 0x1E)
        return static_cast<MSCCommand>(static_cast<int>(MSCCommand::goJamClock) + (byte - 0x10));
    return std::nullopt;
}

// The commands whose data begins with a cue number.
bool carriesCueNumber(MSCCommand command) {
    switch (command) {
    case MSCCommand::go:
    case MSCCommand::stop:
    case MSCCommand::resume:
    case MSCCommand::load:
    case MSCCommand::goOff:
    case MSCCommand::goJamClock:
        return true;
    default:
        return false;
    }
}

} // namespace

const std::shared_ptr<SerialQueue>& MIDIActionsConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ActionsKindDescriptor MIDIActionsConnectionHandler::descriptor() {
    TypedActionsKind<MIDIActionsConnection, MIDIActionsConnectionHandler> kind;
    kind.make = [](const std::shared_ptr<MIDIActionsConnection>& connection, NetworkModel& model,
                   const HandlerContext&) {
        return make(connection, &model, model.environment().midiService);
    };
    // A lost input connection comes back once its output is there again; a
    // virtual input only needs the service to hold it.
    kind.revive = [](NetworkModel&, MIDIActionsConnectionHandler& handler, MIDIActionsConnection& connection) {
        const bool missing = connection.method() == Method::midiInputConnection ? handler.isStartRequired()
                                                                                 : !handler.hasInput();
        if (missing) handler.restart();
    };
    kind.pushSettings = [](MIDIActionsConnectionHandler& handler, MIDIActionsConnection& connection) {
        handler.setObservedDeviceID(connection.msc().deviceId);
        handler.setTimecodeActionsObserved(connection.timecodeActionsObserved());
    };
    kind.queue = queue();
    return kind.build();
}

std::shared_ptr<MIDIActionsConnectionHandler> MIDIActionsConnectionHandler::make(
    const std::shared_ptr<MIDIActionsConnection>& connection, NetworkModel* model,
    std::shared_ptr<MIDIService> service, MIDIActionsProcessor::Sink sink) {
    if (!sink && model) sink = [&] { auto p = model->service<MIDIActionsProcessor>(); return p ? p->sink() : MIDIActionsProcessor::Sink(); }();
    std::shared_ptr<MIDIActionsConnectionHandler> handler(
        new MIDIActionsConnectionHandler(connection, model, std::move(service), std::move(sink)));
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
    postToMain([weak = connection_, status] {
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

std::optional<MIDIActionsMSCMessage> MIDIActionsConnectionHandler::decodeMSC(std::span<const std::uint8_t> m) {
    // F0 7F <device> 02 <format> <command> <data...> F7
    if (m.size() < 7 || m[0] != sysExStart || m[1] != universalRealTime || m[3] != showControlSubId ||
        m.back() != sysExEnd) {
        return std::nullopt;
    }
    const auto command = commandFor(m[5]);
    if (!command) return std::nullopt;
    MIDIActionsMSCMessage message;
    message.deviceId = m[2];
    message.command = *command;
    if (!carriesCueNumber(*command)) return message;
    QString cue;
    for (std::size_t i = 6; i + 1 < m.size() && m[i] != 0x00; ++i) {
        const char c = static_cast<char>(m[i]);
        // Cue numbers are ASCII digits and decimal points only.
        if ((c < '0' || c > '9') && c != '.') return std::nullopt;
        cue.append(QLatin1Char(c));
    }
    if (!cue.isEmpty()) message.cueNumber = cue;
    return message;
}

void MIDIActionsConnectionHandler::receive(std::span<const std::uint8_t> bytes) {
    auto message = decodeMSC(bytes);
    if (!message) return;
    const std::uint8_t observed = observedDeviceId_.load();
    const bool forUs = message->deviceId == observed || message->deviceId == MIDIActionsConnectionMSC::allCallDeviceId ||
                       observed == MIDIActionsConnectionMSC::allCallDeviceId;
    if (!forUs || !sink_) return;
    sink_(std::move(*message));
}

} // namespace kestrin
