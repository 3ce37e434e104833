#include "models/actions/OSCActionsConnectionHandler.h"

#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/actions/ActionsLog.h"
#include "models/network/NetworkLog.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"

namespace kestrin {

namespace {

using Method = OSCActionsConnection::Method;

DiscoveryService::DiscoveryProtocol protocolFor(Method method) {
    return method == Method::udp ? DiscoveryService::DiscoveryProtocol::oscUdp("1.0")
                                 : DiscoveryService::DiscoveryProtocol::oscTcp("1.0");
}

// The OSC version a client of the advertised server should speak.
std::optional<std::string> advertisedOSCVersion(const OSCTransportSettings& settings) {
    if (settings.method != Method::tcpServer) return std::nullopt;
    return settings.streamFraming == OSCStreamFraming::slip ? "1.1" : "1.0";
}

std::string endpointText(const asio::ip::tcp::endpoint& peer) {
    return peer.address().to_string() + ":" + std::to_string(peer.port());
}

} // namespace

const std::shared_ptr<SerialQueue>& OSCActionsConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ActionsKindDescriptor OSCActionsConnectionHandler::descriptor() {
    TypedActionsKind<OSCActionsConnection, OSCActionsConnectionHandler> kind;
    kind.make = [](const std::shared_ptr<OSCActionsConnection>& connection, NetworkModel& model,
                   const HandlerContext& context) {
        return make(connection, &model, context.actionsId, model.environment().discovery);
    };
    kind.revive = [](NetworkModel&, OSCActionsConnectionHandler& handler, OSCActionsConnection&) {
        if (!handler.isListening()) handler.start();
    };
    kind.pushSettings = [](OSCActionsConnectionHandler& handler, OSCActionsConnection& connection) {
        handler.applyBundleTimeTagSetting(connection);
    };
    // Nothing needed a restart: only the advertised name may have changed. The
    // port is the one the advertisement holds, never the edited one.
    kind.settingsApplied = [](OSCActionsConnectionHandler& handler, OSCActionsConnection& connection) {
        auto* discovery = handler.discoveryService();
        if (!discovery) return;
        const std::string name = connection.info().name().toStdString();
        const auto port = discovery->port();
        if (port && discovery->connectionName() != name) discovery->update(name, *port);
    };
    kind.queue = queue();
    return kind.build();
}

std::shared_ptr<OSCActionsConnectionHandler> OSCActionsConnectionHandler::make(
    const std::shared_ptr<OSCActionsConnection>& connection, NetworkModel* model,
    std::optional<std::int64_t> actionsId, DiscoveryService::Environment discovery, OSCActionsProcessor::Sink sink) {
    if (!sink && model) sink = [&] { auto p = model->service<OSCActionsProcessor>(); return p ? p->sink() : OSCActionsProcessor::Sink(); }();
    std::shared_ptr<OSCActionsConnectionHandler> handler(
        new OSCActionsConnectionHandler(connection, model, actionsId, std::move(discovery), std::move(sink)));
    if (connection) {
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
        handler->buildTransport(*connection);
    }
    handler->bundleProcessor_->setDelegate(handler->weak_from_this());
    return handler;
}

OSCActionsConnectionHandler::OSCActionsConnectionHandler(const std::shared_ptr<OSCActionsConnection>& connection,
                                                         NetworkModel* model, std::optional<std::int64_t> actionsId,
                                                         DiscoveryService::Environment discovery,
                                                         OSCActionsProcessor::Sink sink)
    : id_(QUuid::createUuid()), networkModel_(model), connection_(connection),
      connectionId_(connection ? connection->id() : QUuid()), actionsId_(actionsId),
      bundleProcessor_(std::make_unique<OSCBundleProcessor>(connection && connection->ignoreBundleTimeTags())),
      discoveryEnvironment_(std::move(discovery)), sink_(std::move(sink)) {}

OSCActionsConnectionHandler::~OSCActionsConnectionHandler() {
    if (discoveryService_) discoveryService_->stop();
}

void OSCActionsConnectionHandler::buildTransport(const OSCActionsConnection& connection) {
    auto next = std::make_shared<OSCConnectionTransport>(connection.transportSettings(), queue(), weak_from_this(),
                                                         weak_from_this(), /*udpOnInterface=*/true);
    std::shared_ptr<OSCConnectionTransport> previous;
    {
        std::lock_guard lock(transportMutex_);
        previous = std::exchange(transport_, next);
    }
    if (previous) previous->close();
    if (connection.method() == Method::tcpClient) {
        if (discoveryService_) discoveryService_->stop();
        discoveryService_.reset();
    } else if (discoveryService_) {
        discoveryService_->stop();
        discoveryService_->setDiscoveryProtocol(protocolFor(connection.method()));
    } else {
        discoveryService_ = std::make_shared<DiscoveryService>(DiscoveryService::AdvertisingMethod::netService,
                                                               protocolFor(connection.method()), connection.id(),
                                                               discoveryEnvironment_);
    }
}

std::shared_ptr<OSCConnectionTransport> OSCActionsConnectionHandler::transport() const {
    std::lock_guard lock(transportMutex_);
    return transport_;
}

std::string OSCActionsConnectionHandler::connectionName() const {
    std::lock_guard lock(transportMutex_);
    return startedName_;
}

void OSCActionsConnectionHandler::postStatus(const ConnectionStatus& status) {
    postToMain([weak = connection_, status] {
        if (auto connection = weak.lock()) connection->info().setStatus(status);
    });
}

OSCActionsConnection::Method OSCActionsConnectionHandler::method() const {
    auto t = transport();
    return t ? t->settings().method : Method::udp;
}
OSCTCPClient* OSCActionsConnectionHandler::tcpClient() const {
    auto t = transport();
    return t ? t->tcpClient() : nullptr;
}
OSCTCPServer* OSCActionsConnectionHandler::tcpServer() const {
    auto t = transport();
    return t ? t->tcpServer() : nullptr;
}
UDPServer* OSCActionsConnectionHandler::udpServer() const {
    auto t = transport();
    return t ? t->udpServer() : nullptr;
}

bool OSCActionsConnectionHandler::isListening() const {
    auto t = transport();
    return t && t->isRunning();
}

bool OSCActionsConnectionHandler::isStopRequired() {
    auto connection = connection_.lock();
    return (!connection || !connection->enabled()) && isListening();
}

bool OSCActionsConnectionHandler::isStartRequired() {
    auto connection = connection_.lock();
    return connection && connection->enabled() && !isListening();
}

bool OSCActionsConnectionHandler::isRestartRequired() {
    auto connection = connection_.lock();
    auto t = transport();
    if (!connection || !t) return false;
    return t->differsFrom(connection->transportSettings());
}

void OSCActionsConnectionHandler::restart() {
    auto connection = connection_.lock();
    if (!connection) return;
    stop();
    buildTransport(*connection);
    start();
}

void OSCActionsConnectionHandler::start() {
    auto connection = connection_.lock();
    auto t = transport();
    if (!connection || !t) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    const std::string name = connection->info().name().toStdString();
    {
        std::lock_guard lock(transportMutex_);
        startedName_ = name;
    }
    auto discovery = discoveryService_;
    const std::string interfaceName = connection->interface().toStdString();
    const auto actionsId = actionsId_;
    auto self = weak_from_this();
    queue()->async([self, t, discovery, name, interfaceName, actionsId] {
        auto handler = self.lock();
        if (!handler || t != handler->transport()) return;
        try {
            t->start();
        } catch (const OSCConnectionTransport::PortOutOfRange&) {
            handler->postStatus(
                ConnectionStatus::disconnected(localized("NETWORK_MODEL_PORT_OUT_OF_RANGE_ERROR")));
            return;
        } catch (const std::exception& error) {
            Log::oscActionsListeningStopped(name, handler->connectionId_, error.what());
            handler->postStatus(ConnectionStatus::disconnected(QString::fromStdString(error.what())));
            return;
        }
        if (!t->isServer()) return; // the status follows the connection
        if (discovery) {
            discovery->start(name, t->boundPort().value_or(static_cast<std::uint16_t>(t->settings().port)),
                             actionsId, advertisedOSCVersion(t->settings()), interfaceName);
        }
        if (t->udpServer()) Log::oscActionsListening(name, handler->connectionId_);
        handler->postStatus(ConnectionStatus::listening());
    });
}

void OSCActionsConnectionHandler::stop() {
    if (discoveryService_) discoveryService_->stop();
    auto t = transport();
    if (!t) return;
    if (t->udpServer() && t->isRunning()) Log::oscActionsListeningStopped(connectionName(), connectionId_);
    t->close();
}

// Receive path, on the class queue.

void OSCActionsConnectionHandler::didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                                             const asio::ip::udp::endpoint&) {
    std::optional<OSCPacket> packet;
    try {
        packet = decodeOSCPacket(datagram);
    } catch (const OSCParseError& error) {
        Log::oscParseFailed(error.what());
        return;
    }
    hasReceivedData_.store(true);
    receiveOSCPacket(std::move(*packet));
}

void OSCActionsConnectionHandler::didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint&) {
    hasReceivedData_.store(true);
    receiveOSCPacket(std::move(packet));
}

void OSCActionsConnectionHandler::didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint&) {
    Log::oscParseFailed(error.what());
}

void OSCActionsConnectionHandler::handleOSCMessage(const OSCMessage& message) {
    const auto now = std::chrono::steady_clock::now();
    if (lastMessage_ && lastMessage_->addressPattern == message.address &&
        now - lastMessage_->received < repeatInterval) {
        return;
    }
    lastMessage_ = LastMessage{message.address, now};
    if (sink_) sink_(message);
}

void OSCActionsConnectionHandler::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    if (!error) return;
    Log::oscActionsListeningStopped(connectionName(), connectionId_, error->message());
    postStatus(ConnectionStatus::disconnected(QString::fromStdString(error->message())));
}

void OSCActionsConnectionHandler::didConnect(const asio::ip::tcp::endpoint& peer) {
    auto t = transport();
    if (!t) return;
    const std::string name = connectionName();
    const QString title = QString::fromStdString(name);
    if (t->isServer()) {
        const std::string client = endpointText(peer);
        Log::oscActionsClientConnected(client, name, connectionId_);
        postEvent(AppEventSeverity::info, AppEventCategory::actions,
                  Texts::eventMessageConnectionClientConnected(title, QString::fromStdString(client)));
        return;
    }
    clientConnected_ = true;
    Log::oscActionsConnected(t->settings().hostname.toStdString(), name, connectionId_);
    postEvent(AppEventSeverity::info, AppEventCategory::actions,
              Texts::eventMessageConnectionConnected(title));
    postStatus(ConnectionStatus::connected());
}

void OSCActionsConnectionHandler::didDisconnect(const asio::ip::tcp::endpoint& peer,
                                                const std::optional<std::error_code>& error) {
    auto t = transport();
    if (!t) return;
    const std::string name = connectionName();
    const QString title = QString::fromStdString(name);
    if (t->isServer()) {
        const std::string client = endpointText(peer);
        Log::oscActionsClientDisconnected(client, name, connectionId_);
        postEvent(AppEventSeverity::info, AppEventCategory::actions,
                  Texts::eventMessageConnectionClientDisconnected(title, QString::fromStdString(client)));
        return;
    }
    std::optional<QString> errorText;
    if (error) errorText = QString::fromStdString(error->message());
    const auto status = ConnectionStatus::disconnected(errorText);
    postStatus(status);
    // A peer that is not there yet fails every revival; only a lost
    // connection is worth the operator's attention.
    if (!std::exchange(clientConnected_, false)) return;
    if (errorText) {
        Log::oscActionsDisconnected(t->settings().hostname.toStdString(), status, connectionId_, error->message());
        postEvent(AppEventSeverity::warning, AppEventCategory::actions,
                  Texts::eventMessageConnectionDisconnectedError(title, *errorText));
    } else {
        Log::oscActionsDisconnected(t->settings().hostname.toStdString(), status, connectionId_);
        postEvent(AppEventSeverity::info, AppEventCategory::actions,
                  Texts::eventMessageConnectionDisconnected(title));
    }
}

} // namespace kestrin
