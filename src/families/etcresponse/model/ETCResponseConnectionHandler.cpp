#include "families/etcresponse/model/ETCResponseConnectionHandler.h"

#include "families/etcresponse/model/ETCResponseLog.h"
#include "foundation/MainQueue.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "models/network/cuefeed/UDPListenerReports.h"

#include "families/etcresponse/model/WidgetETCResponseHandlers.h"

#include <exception>
#include <system_error>

namespace kestrin {

namespace {
QString errorText(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return QString::fromStdString(system->code().message());
    return QString::fromStdString(error.what());
}

// A stored port is an integer of any size: never cast one no socket takes.
std::optional<std::uint16_t> socketPort(std::int64_t port) {
    if (port < 0 || port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

MIDITimecode positionOf(const ResponseSMPTETimecodeMessage& smpte) {
    MIDITimecode timecode;
    timecode.h = smpte.h;
    timecode.m = smpte.m;
    timecode.s = smpte.s;
    timecode.f = smpte.f;
    timecode.frameRate = smpte.frameRate;
    timecode.fractions = smpte.fractions;
    return timecode;
}

// The position as the widgets show it, whatever its kind.
std::optional<TimecodeMessage> shown(const std::optional<std::variant<MIDITimecode, ResponseSMPTETimecodeMessage>>& kept) {
    if (!kept) return std::nullopt;
    if (const auto* mtc = std::get_if<MIDITimecode>(&*kept)) return timecodeMessage(*mtc);
    return static_cast<const TimecodeMessage&>(std::get<ResponseSMPTETimecodeMessage>(*kept));
}
} // namespace

const std::shared_ptr<SerialQueue>& ETCResponseConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ConnectionKindDescriptor ETCResponseConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<ETCResponseConnection>(
        [](const std::shared_ptr<ETCResponseConnection>& connection, NetworkModel& model, const HandlerContext&) {
            auto inputs = model.service<ETCResponseActionsInputs>();
            return make(connection, &model, model.service<ConnectionWidgetFeeds>(),
                        inputs ? *inputs : ETCResponseActionsInputs{});
        });
    kind.queue = queue();
    return kind;
}

std::shared_ptr<ETCResponseConnectionHandler> ETCResponseConnectionHandler::make(
    const std::shared_ptr<ETCResponseConnection>& connection, NetworkModel* model,
    std::shared_ptr<ConnectionWidgetFeeds> feeds, ETCResponseActionsInputs inputs) {
    std::shared_ptr<ETCResponseConnectionHandler> handler(
        new ETCResponseConnectionHandler(connection, model, std::move(feeds), std::move(inputs)));
    handler->server_->setDelegate(std::weak_ptr<ResponseServerDelegate>(handler));
    return handler;
}

ETCResponseConnectionHandler::ETCResponseConnectionHandler(const std::shared_ptr<ETCResponseConnection>& connection,
                                                           NetworkModel* model,
                                                           std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                           ETCResponseActionsInputs inputs)
    : ConnectionHandlerOf<ETCResponseConnection>(connection, model), feeds_(std::move(feeds)),
      inputs_(std::move(inputs)) {
    const auto format = connection ? connection->model() : ResponseGateway::smpte;
    const auto terminator = connection ? connection->terminator() : ResponseTerminator::carriageReturn;
    const auto port = connection ? socketPort(connection->port()) : std::nullopt;
    server_ = ResponseServer::make(interfaceName(), port.value_or(0), format, terminator, queue());
    if (!connection) return;
    connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                       : ConnectionStatus::disabled());
    filter_ = connection->msc();
    timecodeActionsObserved_ = connection->timecodeActionsObserved();
    askUDPPortReuse(*server_);
}

ETCResponseConnectionHandler::~ETCResponseConnectionHandler() = default;

std::optional<std::string> ETCResponseConnectionHandler::interfaceName() const {
    return udpListenerInterface(typedConnection().get());
}

bool ETCResponseConnectionHandler::bindsEveryInterface(const ETCResponseConnection& connection) const {
    // A socket bound to one address receives no group traffic.
    return connection.isMulticast() || connection.interface().isEmpty();
}

bool ETCResponseConnectionHandler::isStopRequired() {
    return udpListenerStopRequired(typedConnection().get(), server_->isListening());
}

bool ETCResponseConnectionHandler::isStartRequired() {
    return udpListenerStartRequired(typedConnection().get(), server_->isListening());
}

bool ETCResponseConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    if (!connection) return false;
    if (udpListenerMoved(*server_, interfaceName(), socketPort(connection->port()))) return true;
    // Switching multicast with an interface chosen changes the address the
    // socket must be bound to.
    return server_->isListening() && bindsEveryInterface(*connection) != boundEveryInterface_;
}

void ETCResponseConnectionHandler::restart() {
    const auto connection = typedConnection();
    if (!connection) return;
    setHasReceivedData(false);
    server_->close();
    pointUDPListener(*server_, interfaceName(), socketPort(connection->port()));
    start();
}

void ETCResponseConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    auto& info = connection->info();
    if (!connection->enabled()) {
        info.setStatus(ConnectionStatus::disabled());
        return;
    }
    std::optional<QString> failure;
    const auto port = socketPort(connection->port());
    if (!port) {
        failure = Texts::connectionCommonPortOutOfRangeError(connection->port()).resolved();
    } else {
        if (*port != server_->port()) server_->setPort(*port);
        try {
            server_->listen(connection->isMulticast());
            boundEveryInterface_ = bindsEveryInterface(*connection);
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
    }
    if (failure) {
        const auto status = ConnectionStatus::disconnected(failure, false);
        if (info.status() == status) return;
        info.setStatus(status);
        reportStatus(false, failure, true);
        return;
    }
    info.setStatus(ConnectionStatus::listening());
    reportStatus(true, std::nullopt, true);
    if (!connection->isMulticast()) return;
    try {
        server_->joinMulticastGroup(connection->hostname().toStdString());
        connection->setMulticastReady(true);
    } catch (const std::exception&) {
        // The heartbeat joins again.
        connection->setMulticastReady(false);
    }
}

void ETCResponseConnectionHandler::stop() { server_->close(); }

void ETCResponseConnectionHandler::pushSettings(const Connection& edited) {
    const auto* settings = dynamic_cast<const ETCResponseConnection*>(&edited);
    if (!settings || settings != typedConnection().get()) return;
    joinMulticastGroup(settings->isMulticast() ? std::optional<QString>(settings->hostname()) : std::nullopt);
    server_->setFormat(settings->model());
    server_->setTerminator(settings->terminator());
    setShowControlFilter(settings->msc());
    setTimecodeActionsObserved(settings->timecodeActionsObserved());
}

void ETCResponseConnectionHandler::revive() {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled()) return;
    if (!server_->isListening()) {
        start();
    } else if (connection->isMulticast() && !connection->multicastReady()) {
        joinMulticastGroup(connection->hostname());
    }
}

void ETCResponseConnectionHandler::joinMulticastGroup(const std::optional<QString>& group) {
    const auto connection = typedConnection();
    if (!connection || !server_->isListening()) return;
    const auto joined = server_->joinedMulticastGroups();
    const std::optional<std::string> wanted = group ? std::optional(group->toStdString()) : std::nullopt;
    if (wanted && joined.count(*wanted)) return;
    for (const auto& old : joined) {
        try {
            server_->leaveMulticastGroup(old);
        } catch (const std::exception&) {
            connection->setMulticastReady(false);
            return;
        }
    }
    if (!wanted) {
        // The membership is as asked: none.
        connection->setMulticastReady(true);
        return;
    }
    try {
        server_->joinMulticastGroup(*wanted);
        connection->setMulticastReady(true);
    } catch (const std::exception&) {
        connection->setMulticastReady(false);
    }
}

void ETCResponseConnectionHandler::setShowControlFilter(const ETCResponseConnectionMSC& filter) {
    queue()->async([weak = weak_from_this(), filter] {
        const auto self = weak.lock();
        if (!self || self->filter_ == filter) return;
        self->filter_ = filter;
        self->refreshOnQueue();
    });
}

void ETCResponseConnectionHandler::setTimecodeActionsObserved(bool observed) {
    queue()->async([weak = weak_from_this(), observed] {
        if (const auto self = weak.lock()) self->timecodeActionsObserved_ = observed;
    });
}

void ETCResponseConnectionHandler::refreshWidgets() {
    queue()->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->refreshOnQueue();
    });
}

void ETCResponseConnectionHandler::reportStatus(bool listening, const std::optional<QString>& error, bool post) {
    const auto connection = typedConnection();
    if (!connection) return;
    reportUDPListenerStatus(*connection, listening, error, post && networkModel());
}

void ETCResponseConnectionHandler::serverDidClose(const std::optional<std::error_code>& error) {
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    const std::weak_ptr<ETCResponseConnectionHandler> weak = weak_from_this();
    postToMain(weak, [weak, text] {
        if (const auto self = weak.lock()) self->closedOnMain(text);
    });
}

void ETCResponseConnectionHandler::closedOnMain(const std::optional<QString>& error) {
    const auto connection = typedConnection();
    // A server listening again is a newer socket: the report is of the old one.
    if (!connection || server_->isListening()) return;
    reportUDPListenerClosed(*connection, error, networkModel() != nullptr);
}

// ---- on the class queue ----

void ETCResponseConnectionHandler::setRefusalSummaryInterval(LogRepeatFilter::Clock::duration interval) {
    refusals_.setInterval(interval);
}

void ETCResponseConnectionHandler::receivePacket(const std::optional<ResponsePacket>& packet) {
    if (!packet) {
        receiveTimecode(std::nullopt);
        return;
    }
    if (const auto* message = std::get_if<MIDIShowControl>(&*packet)) {
        if (!receivedShowControl_ || !(*receivedShowControl_ == *message)) {
            applyShowControl(*message, false);
            receivedShowControl_ = *message;
        }
        forwardShowControl(*message);
    } else if (const auto* mtc = std::get_if<MIDITimecode>(&*packet)) {
        receiveTimecode(KeptTimecode(*mtc));
    } else if (const auto* smpte = std::get_if<ResponseSMPTETimecodeMessage>(&*packet)) {
        receiveTimecode(KeptTimecode(*smpte));
    }
}

void ETCResponseConnectionHandler::receiveTimecode(const std::optional<KeptTimecode>& timecode) {
    // A position of one kind never equals one of the other; none always shows.
    const bool repeat = timecode && timecode_ && timecode->index() == timecode_->index() && *timecode == *timecode_;
    if (!repeat) {
        timecode_ = timecode;
        updateTimecodeWidgets(timecode_);
    }
    if (!timecode || !timecodeActionsObserved_) return;
    if (const auto* mtc = std::get_if<MIDITimecode>(&*timecode)) {
        forwardTimecode(*mtc);
    } else {
        forwardTimecode(positionOf(std::get<ResponseSMPTETimecodeMessage>(*timecode)));
    }
}

void ETCResponseConnectionHandler::applyShowControl(const MIDIShowControl& message, bool force) {
    std::optional<MIDIShowControl> candidate = filter_.passes(message) ? std::optional(message) : showControl_;
    if (!candidate) return;
    if (showControl_ && *showControl_ == *candidate && !force) return;
    showControl_ = candidate;
    updateShowControlWidgets(*candidate);
}

void ETCResponseConnectionHandler::refreshOnQueue() {
    if (receivedShowControl_) applyShowControl(*receivedShowControl_, true);
    updateTimecodeWidgets(timecode_);
}

void ETCResponseConnectionHandler::forwardShowControl(const MIDIShowControl& message) {
    // Repeats are the processor's to drop.
    if (!filter_.passes(message) || !networkModel() || !inputs_.showControl) return;
    inputs_.showControl(message);
}

void ETCResponseConnectionHandler::forwardTimecode(const MIDITimecode& timecode) {
    if (networkModel() && inputs_.timecode) inputs_.timecode(timecode);
}

void ETCResponseConnectionHandler::handleError(ResponseParserError error, const asio::ip::udp::endpoint& sender) {
    const std::string text = message(error);
    // A run of one error is told once; the next different one is told again.
    if (errorMessage_ == text) return;
    errorMessage_ = text;
    // By host: a sender that changes its port is still one source. Errors
    // that alternate are still bounded per interval.
    const std::string source = sender.address().to_string();
    const auto verdict = refusals_.note(text, source);
    if (verdict.logInFull) Log::etcResponseParseFailed(text);
    if (verdict.repeats > 0) Log::etcResponseParseFailedRepeated(verdict.repeats, text, verdict.source);
}

void ETCResponseConnectionHandler::updateShowControlWidgets(const MIDIShowControl& message) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    postToFeeds<WidgetETCResponseShowControlHandler>(feeds, connectionId(),
                                                     [message](const auto& handler) { handler->update(message); });
}

void ETCResponseConnectionHandler::updateTimecodeWidgets(const std::optional<KeptTimecode>& kept) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    const auto timecode = shown(kept);
    postToFeeds<WidgetETCResponseTimecodeHandler>(feeds, connectionId(),
                                                  [timecode](const auto& handler) { handler->update(timecode); });
}

std::optional<MIDIShowControl> ETCResponseConnectionHandler::showControl() const {
    std::optional<MIDIShowControl> result;
    queue()->sync([&] { result = showControl_; });
    return result;
}

std::optional<TimecodeMessage> ETCResponseConnectionHandler::timecode() const {
    std::optional<TimecodeMessage> result;
    queue()->sync([&] { result = shown(timecode_); });
    return result;
}

} // namespace kestrin
