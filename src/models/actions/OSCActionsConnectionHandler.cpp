#include "models/actions/OSCActionsConnectionHandler.h"

#include "models/device/LocalizedStringResource.h"
#include "models/device/Log.h"
#include "models/device/MainQueue.h"
#include "models/network/NetworkModel.h"

namespace kestrin {

namespace {

using Method = OSCActionsConnection::Method;

bool servable(std::int64_t port) { return port >= 0 && port <= 65535; }

DiscoveryService::DiscoveryProtocol protocolFor(Method method) {
    return method == Method::udp ? DiscoveryService::DiscoveryProtocol::oscUdp("1.0")
                                 : DiscoveryService::DiscoveryProtocol::oscTcp("1.0");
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
        if (handler.udpServer() && !handler.isListening()) handler.start();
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
    return kind.build();
}

std::shared_ptr<OSCActionsConnectionHandler> OSCActionsConnectionHandler::make(
    const std::shared_ptr<OSCActionsConnection>& connection, NetworkModel* model,
    std::optional<std::int64_t> actionsId, DiscoveryService::Environment discovery) {
    std::shared_ptr<OSCActionsConnectionHandler> handler(
        new OSCActionsConnectionHandler(connection, model, actionsId, std::move(discovery)));
    if (connection) {
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
        handler->buildTransport(*connection);
    }
    return handler;
}

OSCActionsConnectionHandler::OSCActionsConnectionHandler(const std::shared_ptr<OSCActionsConnection>& connection,
                                                         NetworkModel* model, std::optional<std::int64_t> actionsId,
                                                         DiscoveryService::Environment discovery)
    : id_(QUuid::createUuid()), networkModel_(model), connection_(connection),
      connectionId_(connection ? connection->id() : QUuid()), actionsId_(actionsId),
      discoveryEnvironment_(std::move(discovery)) {}

OSCActionsConnectionHandler::~OSCActionsConnectionHandler() {
    if (discoveryService_) discoveryService_->stop();
}

void OSCActionsConnectionHandler::buildTransport(const OSCActionsConnection& connection) {
    built_ = Built{connection.method(), connection.interface(), connection.port()};
    if (udpServer_) udpServer_->close();
    udpServer_.reset();
    if (connection.method() == Method::udp && servable(connection.port())) {
        std::optional<std::string> interfaceName;
        if (!connection.interface().isEmpty()) interfaceName = connection.interface().toStdString();
        udpServer_ = std::make_shared<UDPServer>(interfaceName, static_cast<std::uint16_t>(connection.port()),
                                                 weak_from_this(), queue());
        try {
            udpServer_->enablePortReuse();
        } catch (const std::exception&) {
            // A port that cannot be shared shows up when the server starts.
        }
    }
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

void OSCActionsConnectionHandler::postStatus(const ConnectionStatus& status) {
    postToMain([weak = connection_, status] {
        if (auto connection = weak.lock()) connection->info().setStatus(status);
    });
}

bool OSCActionsConnectionHandler::isListening() const { return udpServer_ && udpServer_->isListening(); }

bool OSCActionsConnectionHandler::isStopRequired() {
    auto connection = connection_.lock();
    return (!connection || !connection->enabled()) && isListening();
}

bool OSCActionsConnectionHandler::isStartRequired() {
    auto connection = connection_.lock();
    return connection && connection->enabled() && udpServer_ && !isListening();
}

bool OSCActionsConnectionHandler::isRestartRequired() {
    auto connection = connection_.lock();
    if (!connection) return false;
    return !(built_ == Built{connection->method(), connection->interface(), connection->port()});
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
    if (!connection) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    if (!servable(connection->port())) {
        connection->info().setStatus(ConnectionStatus::disconnected(localized("NETWORK_MODEL_PORT_OUT_OF_RANGE_ERROR")));
        return;
    }
    if (!udpServer_) {
        // The OSC stream transports are not part of this build.
        connection->info().setStatus(ConnectionStatus::disconnected(localized("NETWORK_MODEL_OSC_TCP_UNAVAILABLE_ERROR")));
        return;
    }
    auto server = udpServer_;
    auto discovery = discoveryService_;
    const std::string name = connection->info().name().toStdString();
    const std::string interfaceName = connection->interface().toStdString();
    const auto actionsId = actionsId_;
    auto self = weak_from_this();
    queue()->async([self, server, discovery, name, interfaceName, actionsId] {
        auto handler = self.lock();
        if (!handler) return;
        try {
            server->listen(false);
        } catch (const std::exception& error) {
            Log::oscActionsInfo(std::string("Failed to start the OSC actions UDP server: ") + error.what());
            handler->postStatus(ConnectionStatus::disconnected(QString::fromStdString(error.what())));
            return;
        }
        if (discovery) {
            discovery->start(name, server->boundPort().value_or(server->port()), actionsId, std::nullopt,
                             interfaceName);
        }
        handler->postStatus(ConnectionStatus::listening());
    });
}

void OSCActionsConnectionHandler::stop() {
    if (discoveryService_) discoveryService_->stop();
    if (udpServer_) udpServer_->close();
}

void OSCActionsConnectionHandler::didReceive(UDPServer&, std::span<const std::uint8_t>,
                                             const asio::ip::udp::endpoint&) {
    hasReceivedData_.store(true);
}

void OSCActionsConnectionHandler::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    if (error) postStatus(ConnectionStatus::disconnected(QString::fromStdString(error->message())));
}

} // namespace kestrin
