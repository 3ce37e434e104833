#include "models/network/connections/OSCVariableConnectionHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkLog.h"
#include "models/network/connections/customosc/CustomOSCConnectionHandler.h"
#include "models/network/connections/disguise/DisguiseConnectionHandler.h"

namespace kestrin {

template <class Family>
const std::shared_ptr<SerialQueue>& OSCVariableConnectionHandler<Family>::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

template <class Family>
ConnectionKindDescriptor OSCVariableConnectionHandler<Family>::descriptor() {
    TypedConnectionKind<VariableConnection, OSCVariableConnectionHandler> kind;
    kind.make = [](const std::shared_ptr<VariableConnection>& connection, NetworkModel& model,
                   const HandlerContext&) { return make(connection, &model); };
    kind.pushSettings = [](OSCVariableConnectionHandler& handler, VariableConnection& connection) {
        handler.applyBundleTimeTagSetting(connection);
        handler.setVariables(connection.variables());
    };
    kind.revive = [](NetworkModel&, OSCVariableConnectionHandler& handler, VariableConnection&) {
        if (!handler.isTransportRunning()) handler.start();
    };
    kind.queue = queue();
    return kind.build();
}

template <class Family>
typename OSCVariableConnectionHandler<Family>::AddressVariableArguments OSCVariableConnectionHandler<Family>::emptyTable(
    const std::vector<OSCAddressVariable>& variables) {
    AddressVariableArguments table;
    for (const auto& variable : variables) table.emplace(variable, Arguments{});
    return table;
}

template <class Family>
std::shared_ptr<OSCVariableConnectionHandler<Family>> OSCVariableConnectionHandler<Family>::make(
    const std::shared_ptr<VariableConnection>& connection, NetworkModel* model) {
    auto handler = std::make_shared<OSCVariableConnectionHandler>(connection, model);
    if (connection) {
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
        handler->addressVariableArguments_ = emptyTable(connection->variables());
        handler->buildTransport(*connection);
    }
    handler->bundleProcessor_->setDelegate(handler->weak_from_this());
    return handler;
}

template <class Family>
OSCVariableConnectionHandler<Family>::OSCVariableConnectionHandler(const std::shared_ptr<VariableConnection>& connection,
                                                       NetworkModel* model)
    : ConnectionHandlerOf<VariableConnection>(connection, model),
      bundleProcessor_(std::make_unique<OSCBundleProcessor>(connection && connection->ignoreBundleTimeTags())) {}

template <class Family>
void OSCVariableConnectionHandler<Family>::buildTransport(const VariableConnection& connection) {
    auto next = std::make_shared<OSCConnectionTransport>(connection.transportSettings(), queue(), this->weak_from_this(),
                                                         this->weak_from_this(), /*udpOnInterface=*/false);
    std::shared_ptr<OSCConnectionTransport> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(transport_, next);
    }
    if (previous) previous->close();
}

template <class Family>
std::shared_ptr<OSCConnectionTransport> OSCVariableConnectionHandler<Family>::transport() const {
    std::lock_guard lock(mutex_);
    return transport_;
}

template <class Family>
OSCTCPClient* OSCVariableConnectionHandler<Family>::tcpClient() const {
    auto t = transport();
    return t ? t->tcpClient() : nullptr;
}
template <class Family>
OSCTCPServer* OSCVariableConnectionHandler<Family>::tcpServer() const {
    auto t = transport();
    return t ? t->tcpServer() : nullptr;
}
template <class Family>
UDPServer* OSCVariableConnectionHandler<Family>::udpServer() const {
    auto t = transport();
    return t ? t->udpServer() : nullptr;
}
template <class Family>
bool OSCVariableConnectionHandler<Family>::isTransportRunning() const {
    auto t = transport();
    return t && t->isRunning();
}

template <class Family>
void OSCVariableConnectionHandler<Family>::postStatus(const ConnectionStatus& status) {
    postToMain([weak = std::weak_ptr<VariableConnection>(this->typedConnection()), status] {
        if (auto connection = weak.lock()) connection->info().setStatus(status);
    });
}

template <class Family>
bool OSCVariableConnectionHandler<Family>::isStopRequired() {
    auto connection = this->typedConnection();
    return (!connection || !connection->enabled()) && isTransportRunning();
}

template <class Family>
bool OSCVariableConnectionHandler<Family>::isStartRequired() {
    auto connection = this->typedConnection();
    return connection && connection->enabled() && !isTransportRunning();
}

template <class Family>
bool OSCVariableConnectionHandler<Family>::isRestartRequired() {
    auto connection = this->typedConnection();
    auto t = transport();
    return connection && t && t->differsFrom(connection->transportSettings());
}

template <class Family>
void OSCVariableConnectionHandler<Family>::restart() {
    auto connection = this->typedConnection();
    if (!connection) return;
    stop();
    buildTransport(*connection);
    start();
}

template <class Family>
void OSCVariableConnectionHandler<Family>::start() {
    auto connection = this->typedConnection();
    auto t = transport();
    if (!connection || !t) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    queue()->async([self = this->weak_from_this(), t] {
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

template <class Family>
void OSCVariableConnectionHandler<Family>::stop() {
    if (auto t = transport()) t->close();
}

template <class Family>
void OSCVariableConnectionHandler<Family>::refreshWidgets() {
    // Neither family's widgets are part of this build; nothing to send yet.
}

template <class Family>
void OSCVariableConnectionHandler<Family>::setVariables(const std::vector<OSCAddressVariable>& variables) {
    queue()->async([self = this->weak_from_this(), table = emptyTable(variables)]() mutable {
        auto handler = self.lock();
        if (!handler) return;
        std::lock_guard lock(handler->mutex_);
        handler->addressVariableArguments_ = std::move(table);
    });
}

template <class Family>
typename OSCVariableConnectionHandler<Family>::AddressVariableArguments OSCVariableConnectionHandler<Family>::addressVariableArguments() const {
    std::lock_guard lock(mutex_);
    return addressVariableArguments_;
}

template <class Family>
std::optional<OSCMessage> OSCVariableConnectionHandler<Family>::lastMessage() const {
    std::lock_guard lock(mutex_);
    return lastMessage_;
}

// Receive path, on the class queue.

template <class Family>
void OSCVariableConnectionHandler<Family>::didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                                            const asio::ip::udp::endpoint&) {
    std::optional<OSCPacket> packet;
    try {
        packet = decodeOSCPacket(datagram);
    } catch (const OSCParseError& error) {
        Log::oscParseFailed(error.what());
        return;
    }
    this->setHasReceivedData(true);
    receiveOSCPacket(std::move(*packet));
}

template <class Family>
void OSCVariableConnectionHandler<Family>::didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint&) {
    this->setHasReceivedData(true);
    receiveOSCPacket(std::move(packet));
}

template <class Family>
void OSCVariableConnectionHandler<Family>::didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint&) {
    Log::oscParseFailed(error.what());
}

template <class Family>
void OSCVariableConnectionHandler<Family>::handleOSCMessage(const OSCMessage& message) {
    // Matching against the address variables is the family's; keep the message.
    std::lock_guard lock(mutex_);
    lastMessage_ = message;
}

template <class Family>
void OSCVariableConnectionHandler<Family>::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    if (error) postStatus(ConnectionStatus::disconnected(QString::fromStdString(error->message())));
}

template <class Family>
void OSCVariableConnectionHandler<Family>::didConnect(const asio::ip::tcp::endpoint&) {
    auto t = transport();
    if (t && !t->isServer()) postStatus(ConnectionStatus::connected());
}

template <class Family>
void OSCVariableConnectionHandler<Family>::didDisconnect(const asio::ip::tcp::endpoint&,
                                               const std::optional<std::error_code>& error) {
    auto t = transport();
    if (!t || t->isServer()) return;
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    postStatus(ConnectionStatus::disconnected(text));
}

template class OSCVariableConnectionHandler<CustomOSCFamily>;
template class OSCVariableConnectionHandler<DisguiseFamily>;

} // namespace kestrin
