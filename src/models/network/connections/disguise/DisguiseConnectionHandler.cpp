#include "models/network/connections/disguise/DisguiseConnectionHandler.h"

#include "models/device/LocalizedStringResource.h"
#include "models/device/Log.h"
#include "models/device/MainQueue.h"

namespace kestrin {

const std::shared_ptr<SerialQueue>& DisguiseConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ConnectionKindDescriptor DisguiseConnectionHandler::descriptor() {
    TypedConnectionKind<DisguiseConnection, DisguiseConnectionHandler> kind;
    kind.make = [](const std::shared_ptr<DisguiseConnection>& connection, NetworkModel& model,
                   const HandlerContext&) { return make(connection, &model); };
    kind.pushSettings = [](DisguiseConnectionHandler& handler, DisguiseConnection& connection) {
        handler.applyBundleTimeTagSetting(connection);
        handler.setVariables(connection.variables());
    };
    kind.revive = [](NetworkModel&, DisguiseConnectionHandler& handler, DisguiseConnection&) {
        if (!handler.isTransportRunning()) handler.start();
    };
    kind.queue = queue();
    return kind.build();
}

DisguiseConnectionHandler::AddressVariableArguments DisguiseConnectionHandler::emptyTable(
    const std::vector<OSCAddressVariable>& variables) {
    AddressVariableArguments table;
    for (const auto& variable : variables) table.emplace(variable, Arguments{});
    return table;
}

std::shared_ptr<DisguiseConnectionHandler> DisguiseConnectionHandler::make(
    const std::shared_ptr<DisguiseConnection>& connection, NetworkModel* model) {
    auto handler = std::make_shared<DisguiseConnectionHandler>(connection, model);
    if (connection) {
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
        handler->addressVariableArguments_ = emptyTable(connection->variables());
        handler->buildTransport(*connection);
    }
    handler->bundleProcessor_->setDelegate(handler->weak_from_this());
    return handler;
}

DisguiseConnectionHandler::DisguiseConnectionHandler(const std::shared_ptr<DisguiseConnection>& connection,
                                                       NetworkModel* model)
    : ConnectionHandlerOf(connection, model),
      bundleProcessor_(std::make_unique<OSCBundleProcessor>(connection && connection->ignoreBundleTimeTags())) {}

void DisguiseConnectionHandler::buildTransport(const DisguiseConnection& connection) {
    auto next = std::make_shared<OSCConnectionTransport>(connection.transportSettings(), queue(), weak_from_this(),
                                                         weak_from_this(), /*udpOnInterface=*/false);
    std::shared_ptr<OSCConnectionTransport> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(transport_, next);
    }
    if (previous) previous->close();
}

std::shared_ptr<OSCConnectionTransport> DisguiseConnectionHandler::transport() const {
    std::lock_guard lock(mutex_);
    return transport_;
}

OSCTCPClient* DisguiseConnectionHandler::tcpClient() const {
    auto t = transport();
    return t ? t->tcpClient() : nullptr;
}
OSCTCPServer* DisguiseConnectionHandler::tcpServer() const {
    auto t = transport();
    return t ? t->tcpServer() : nullptr;
}
UDPServer* DisguiseConnectionHandler::udpServer() const {
    auto t = transport();
    return t ? t->udpServer() : nullptr;
}
bool DisguiseConnectionHandler::isTransportRunning() const {
    auto t = transport();
    return t && t->isRunning();
}

void DisguiseConnectionHandler::postStatus(const ConnectionStatus& status) {
    postToMain([weak = std::weak_ptr<DisguiseConnection>(typedConnection()), status] {
        if (auto connection = weak.lock()) connection->info().setStatus(status);
    });
}

bool DisguiseConnectionHandler::isStopRequired() {
    auto connection = typedConnection();
    return (!connection || !connection->enabled()) && isTransportRunning();
}

bool DisguiseConnectionHandler::isStartRequired() {
    auto connection = typedConnection();
    return connection && connection->enabled() && !isTransportRunning();
}

bool DisguiseConnectionHandler::isRestartRequired() {
    auto connection = typedConnection();
    auto t = transport();
    return connection && t && t->differsFrom(connection->transportSettings());
}

void DisguiseConnectionHandler::restart() {
    auto connection = typedConnection();
    if (!connection) return;
    stop();
    buildTransport(*connection);
    start();
}

void DisguiseConnectionHandler::start() {
    auto connection = typedConnection();
    auto t = transport();
    if (!connection || !t) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    queue()->async([self = weak_from_this(), t] {
        auto handler = self.lock();
        if (!handler || t != handler->transport()) return;
        try {
            t->start();
        } catch (const OSCConnectionTransport::PortOutOfRange&) {
            handler->postStatus(
                ConnectionStatus::disconnected(localized("NETWORK_MODEL_PORT_OUT_OF_RANGE_ERROR")));
            return;
        } catch (const std::exception& error) {
            const auto text = QString::fromStdString(error.what());
            handler->setErrorMessage(text);
            handler->postStatus(ConnectionStatus::disconnected(text));
            return;
        }
        if (t->isServer()) handler->postStatus(ConnectionStatus::listening());
    });
}

void DisguiseConnectionHandler::stop() {
    if (auto t = transport()) t->close();
}

void DisguiseConnectionHandler::refreshWidgets() {
    // The disguise widgets are not part of this build; nothing to send yet.
}

void DisguiseConnectionHandler::setVariables(const std::vector<OSCAddressVariable>& variables) {
    queue()->async([self = weak_from_this(), table = emptyTable(variables)]() mutable {
        auto handler = self.lock();
        if (!handler) return;
        std::lock_guard lock(handler->mutex_);
        handler->addressVariableArguments_ = std::move(table);
    });
}

DisguiseConnectionHandler::AddressVariableArguments DisguiseConnectionHandler::addressVariableArguments() const {
    std::lock_guard lock(mutex_);
    return addressVariableArguments_;
}

std::optional<OSCMessage> DisguiseConnectionHandler::lastMessage() const {
    std::lock_guard lock(mutex_);
    return lastMessage_;
}

// Receive path, on the class queue.

void DisguiseConnectionHandler::didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                                            const asio::ip::udp::endpoint&) {
    std::optional<OSCPacket> packet;
    try {
        packet = decodeOSCPacket(datagram);
    } catch (const OSCParseError& error) {
        Log::oscParseFailed(error.what());
        return;
    }
    setHasReceivedData(true);
    receiveOSCPacket(std::move(*packet));
}

void DisguiseConnectionHandler::didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint&) {
    setHasReceivedData(true);
    receiveOSCPacket(std::move(packet));
}

void DisguiseConnectionHandler::didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint&) {
    Log::oscParseFailed(error.what());
}

void DisguiseConnectionHandler::handleOSCMessage(const OSCMessage& message) {
    // Matching against the address variables is the family's; keep the message.
    std::lock_guard lock(mutex_);
    lastMessage_ = message;
}

void DisguiseConnectionHandler::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    if (error) postStatus(ConnectionStatus::disconnected(QString::fromStdString(error->message())));
}

void DisguiseConnectionHandler::didConnect(const asio::ip::tcp::endpoint&) {
    auto t = transport();
    if (t && !t->isServer()) postStatus(ConnectionStatus::connected());
}

void DisguiseConnectionHandler::didDisconnect(const asio::ip::tcp::endpoint&,
                                               const std::optional<std::error_code>& error) {
    auto t = transport();
    if (!t || t->isServer()) return;
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    postStatus(ConnectionStatus::disconnected(text));
}

} // namespace kestrin
