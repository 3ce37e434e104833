#pragma once

// The bodies of OSCVariableConnectionHandler. Only a family's own source
// includes this, to instantiate them once for its Family:
//   template class OSCVariableConnectionHandler<XFamily>;
#include "models/network/connections/OSCVariableConnectionHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"

namespace kestrin {

template <class Family>
const std::shared_ptr<SerialQueue>& OSCVariableConnectionHandler<Family>::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

template <class Family>
ConnectionKindDescriptor OSCVariableConnectionHandler<Family>::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<VariableConnection>(
        [](const std::shared_ptr<VariableConnection>& connection, NetworkModel& model, const HandlerContext&) {
            return make(connection, &model);
        });
    kind.queue = queue();
    return kind;
}

template <class Family>
void OSCVariableConnectionHandler<Family>::pushSettings(const Connection& edited) {
    auto* connection = dynamic_cast<const VariableConnection*>(&edited);
    if (!connection) return;
    applyBundleTimeTagSetting(*connection);
    setVariables(connection->variables());
}

template <class Family>
void OSCVariableConnectionHandler<Family>::revive() {
    if (!isTransportRunning()) start();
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
    handler->attachTransportHandler(handler);
    if (connection) {
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
        handler->addressVariableArguments_ = emptyTable(connection->variables());
        handler->buildTransport(connection->transportSettings());
    }
    return handler;
}

template <class Family>
OSCVariableConnectionHandler<Family>::OSCVariableConnectionHandler(const std::shared_ptr<VariableConnection>& connection,
                                                       NetworkModel* model)
    : ConnectionHandlerOf<VariableConnection>(connection, model),
      OSCTransportHandler(queue(), connection && connection->ignoreBundleTimeTags(), /*udpOnInterface=*/false) {}

template <class Family>
void OSCVariableConnectionHandler<Family>::postConnectionStatus(const ConnectionStatus& status) {
    const std::weak_ptr<VariableConnection> weak = this->typedConnection();
    postToMain(weak, [weak, status] {
        if (auto connection = weak.lock()) connection->info().setStatus(status);
    });
}

template <class Family>
bool OSCVariableConnectionHandler<Family>::isStopRequired() {
    auto connection = this->typedConnection();
    return (!connection || !connection->enabled()) && this->isTransportRunning();
}

template <class Family>
bool OSCVariableConnectionHandler<Family>::isStartRequired() {
    auto connection = this->typedConnection();
    return connection && connection->enabled() && !this->isTransportRunning();
}

template <class Family>
bool OSCVariableConnectionHandler<Family>::isRestartRequired() {
    auto connection = this->typedConnection();
    return connection && this->transportDiffersFrom(connection->transportSettings());
}

template <class Family>
void OSCVariableConnectionHandler<Family>::restart() {
    auto connection = this->typedConnection();
    if (!connection) return;
    stop();
    this->buildTransport(connection->transportSettings());
    start();
}

template <class Family>
void OSCVariableConnectionHandler<Family>::start() {
    auto connection = this->typedConnection();
    if (!connection || !this->transport()) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    this->startTransport();
}

template <class Family>
void OSCVariableConnectionHandler<Family>::stop() {
    this->stopTransport();
}

template <class Family>
void OSCVariableConnectionHandler<Family>::transportDidFailToStart(const std::exception& error) {
    this->setErrorMessage(QString::fromStdString(error.what()));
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

// On the class queue.

template <class Family>
void OSCVariableConnectionHandler<Family>::handleOSCMessage(const OSCMessage& message) {
    // Matching against the address variables is the family's; keep the message.
    std::lock_guard lock(mutex_);
    lastMessage_ = message;
}

} // namespace kestrin
