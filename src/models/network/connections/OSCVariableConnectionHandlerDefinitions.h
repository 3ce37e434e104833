#pragma once

// The bodies of OSCVariableConnectionHandler. Only a family's own source
// includes this, to instantiate them once for its Family:
//   template class OSCVariableConnectionHandler<XFamily>;
#include "models/network/connections/OSCVariableConnectionHandler.h"

#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "models/network/connections/OSCVariableLog.h"
#include "models/network/cuefeed/CueFeedLog.h"

#include <algorithm>
#include <string_view>

namespace kestrin {

namespace oscvariable {
// The application's own root: such messages also go to the OSC actions.
inline constexpr std::string_view actionsRoot = "/kestrin";

inline std::size_t argumentBytes(const std::vector<OSCArgument>& arguments) {
    std::size_t bytes = 0;
    for (const auto& argument : arguments) bytes += argument.encodedSize();
    return bytes;
}
} // namespace oscvariable

template <class Family>
const std::shared_ptr<SerialQueue>& OSCVariableConnectionHandler<Family>::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

template <class Family>
ConnectionKindDescriptor OSCVariableConnectionHandler<Family>::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<VariableConnection>(
        [](const std::shared_ptr<VariableConnection>& connection, NetworkModel& model, const HandlerContext&) {
            const auto actions = model.service<ActionsInputs>();
            return make(connection, &model, model.service<ConnectionWidgetFeeds>(), actions ? *actions : ActionsInputs{});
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
    // A method changed and not applied yet has no transport to revive.
    const auto connection = this->typedConnection();
    const auto t = this->transport();
    if (!connection || !t || t->settings().method != connection->method()) return;
    if (!t->isRunning()) start();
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
    const std::shared_ptr<VariableConnection>& connection, NetworkModel* model,
    std::shared_ptr<ConnectionWidgetFeeds> feeds, ActionsInputs actions) {
    auto handler = std::make_shared<OSCVariableConnectionHandler>(connection, model, std::move(feeds), std::move(actions));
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
                                                                   NetworkModel* model,
                                                                   std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                                   ActionsInputs actions)
    : ConnectionHandlerOf<VariableConnection>(connection, model),
      OSCTransportHandler(queue(), connection && connection->ignoreBundleTimeTags(), /*udpOnInterface=*/false,
                          Family::tcpClientOnInterface),
      feeds_(std::move(feeds)), actions_(std::move(actions)) {}

// ---- status, on the main thread ----

template <class Family>
void OSCVariableConnectionHandler<Family>::postConnectionStatus(const ConnectionStatus& status) {
    const std::weak_ptr<OSCVariableConnectionHandler> weak = this->weak_from_this();
    postToMain(weak, [weak, status] {
        if (const auto self = weak.lock()) self->statusOnMain(status);
    });
}

template <class Family>
void OSCVariableConnectionHandler<Family>::statusOnMain(const ConnectionStatus& posted) {
    const auto connection = this->typedConnection();
    if (!connection) return;
    // The transport posts its failures with the shared default; the family
    // says whether its status shows their text.
    const ConnectionStatus status = posted.statusCase() == ConnectionStatus::Case::disconnected
                                        ? ConnectionStatus::disconnected(posted.error(), Family::disconnectedShowsError)
                                        : posted;
    const bool same = connection->info().status() == status;
    const auto statusCase = status.statusCase();
    const bool up = statusCase == ConnectionStatus::Case::listening || statusCase == ConnectionStatus::Case::connected;
    if (up) {
        // Every start of a server is reported; a client only when it was not connected.
        if (same && statusCase == ConnectionStatus::Case::connected) return;
        connection->info().setStatus(status);
        reportStatus(*connection, true, std::nullopt, true);
        return;
    }
    // A failure the status already carries is not reported again, nor one
    // of a socket before the transport that runs now.
    if (same || this->isTransportRunning()) return;
    if (!status.error()) {
        // A disabled connection's transport closing is no news.
        if (!connection->enabled()) return;
        connection->info().setStatus(status);
        reportStatus(*connection, false, std::nullopt, true);
        return;
    }
    if (connection->enabled()) connection->info().setStatus(status);
    reportStatus(*connection, false, status.error(), connection->enabled());
}

template <class Family>
void OSCVariableConnectionHandler<Family>::reportStatus(const VariableConnection& connection, bool up,
                                                        const std::optional<QString>& error, bool notify) {
    const std::string kind = localized(Family::titleKey).toStdString();
    const std::string host = connection.hostname().toStdString();
    const auto status = statusText(connection.info().status());
    const auto method = connection.method();
    if (up) {
        if (method == OSCTransportMethod::tcpClient)
            Log::oscVariableConnectedTCP(kind, host, status, connection.id());
        else if (method == OSCTransportMethod::udp || Family::logsTCPServerListening)
            Log::udpListeningStarted(kind, status, connection.id());
    } else if (error) {
        Log::udpDisconnectedWithError(kind, error->toStdString(), status, host, connection.id());
    } else if (method == OSCTransportMethod::udp) {
        Log::udpListeningStopped(kind, status, connection.id());
    } else {
        Log::oscVariableDisconnectedTCP(kind, host, status, connection.id());
    }
    if (!notify || !this->networkModel()) return;
    const QString shown = connection.info().name();
    if (up)
        postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionConnected(shown));
    else if (error)
        postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                  Texts::eventMessageConnectionDisconnectedError(shown, *error));
    else
        postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionDisconnected(shown));
}

template <class Family>
void OSCVariableConnectionHandler<Family>::reportTCPConnection(bool connected, const std::string& host) {
    const auto connection = this->typedConnection();
    if (!connection) return;
    Log::oscVariableClient(localized(Family::titleKey).toStdString(), host, connected,
                           statusText(connection->info().status()), connection->id());
    if (!this->networkModel()) return;
    const QString peer = QString::fromStdString(host);
    const QString name = connection->info().name();
    postEvent(AppEventSeverity::info, AppEventCategory::connection,
              connected ? Texts::eventMessageConnectionClientConnected(peer, name)
                        : Texts::eventMessageConnectionClientDisconnected(peer, name));
}

template <class Family>
void OSCVariableConnectionHandler<Family>::clientDidConnect(const asio::ip::tcp::endpoint& peer) {
    const std::weak_ptr<OSCVariableConnectionHandler> weak = this->weak_from_this();
    postToMain(weak, [weak, host = peer.address().to_string()] {
        if (const auto self = weak.lock()) self->reportTCPConnection(true, host);
    });
}

template <class Family>
void OSCVariableConnectionHandler<Family>::clientDidDisconnect(const asio::ip::tcp::endpoint& peer) {
    const std::weak_ptr<OSCVariableConnectionHandler> weak = this->weak_from_this();
    postToMain(weak, [weak, host = peer.address().to_string()] {
        if (const auto self = weak.lock()) self->reportTCPConnection(false, host);
    });
}

template <class Family>
void OSCVariableConnectionHandler<Family>::clientConnectionsCoalesced(const std::string& sender,
                                                                      std::uint64_t connections) {
    const std::weak_ptr<OSCVariableConnectionHandler> weak = this->weak_from_this();
    postToMain(weak, [weak, sender, connections] {
        if (const auto self = weak.lock()) self->reportTCPConnections(sender, connections);
    });
}

template <class Family>
void OSCVariableConnectionHandler<Family>::reportTCPConnections(const std::string& host, std::uint64_t connections) {
    const auto connection = this->typedConnection();
    if (!connection) return;
    const QString name = connection->info().name();
    Log::oscVariableClientsCoalesced(localized(Family::titleKey).toStdString(), host, connections, name.toStdString(),
                                     connection->id());
    if (!this->networkModel()) return;
    const auto count = static_cast<std::int64_t>(connections);
    postEvent(AppEventSeverity::info, AppEventCategory::connection,
              host.empty() ? Texts::eventMessageConnectionOtherClientsConnectionsCoalesced(name, count)
                           : Texts::eventMessageConnectionClientConnectionsCoalesced(name, QString::fromStdString(host),
                                                                                    count));
}

template <class Family>
bool OSCVariableConnectionHandler<Family>::isStopRequired() {
    auto connection = this->typedConnection();
    if (!connection) return true;
    return !connection->enabled() && this->isTransportRunning();
}

template <class Family>
bool OSCVariableConnectionHandler<Family>::isStartRequired() {
    auto connection = this->typedConnection();
    if (!connection) return false;
    // Only the transport of the method now set counts; a disabled
    // connection needs it made as well, left stopped.
    const auto t = this->transport();
    if (!t || t->settings().method != connection->method()) return true;
    return connection->enabled() && !t->isRunning();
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
    this->setHasReceivedData(false);
    // Replaced, not stopped first: the transport before says nothing of its close.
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

// ---- the variable table ----

template <class Family>
void OSCVariableConnectionHandler<Family>::setVariables(const std::vector<OSCAddressVariable>& variables) {
    queue()->async([self = this->weak_from_this(), variables] {
        auto handler = self.lock();
        if (!handler) return;
        std::lock_guard lock(handler->mutex_);
        auto& table = handler->addressVariableArguments_;
        for (auto it = table.begin(); it != table.end();) {
            // Equal only with the same id, address and parts.
            if (std::find(variables.begin(), variables.end(), it->first) == variables.end())
                it = table.erase(it);
            else
                ++it;
        }
        for (const auto& variable : variables) table.try_emplace(variable);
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

template <class Family>
OSCVariableTable OSCVariableConnectionHandler<Family>::tableById() const {
    OSCVariableTable table;
    for (const auto& [variable, values] : addressVariableArguments_) table[variable.id()] = values;
    return table;
}

template <class Family>
void OSCVariableConnectionHandler<Family>::refreshWidgets() {
    queue()->async([weak = this->weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        std::set<std::int64_t> all;
        {
            std::lock_guard lock(self->mutex_);
            for (const auto& entry : self->addressVariableArguments_) all.insert(entry.first.id());
        }
        self->updateWidgets(all);
    });
}

// On the class queue.

template <class Family>
void OSCVariableConnectionHandler<Family>::handleOSCMessage(const OSCMessage& message) {
    if (message.address.empty()) return;
    const std::size_t bytes = oscvariable::argumentBytes(message.arguments);
    if (bytes > maximumArgumentBytes) {
        // Kept nowhere: a sender cannot make the table, the widgets or the
        // log grow with its text.
        const std::string sender = this->currentSender().empty() ? std::string("a bundle") : this->currentSender();
        const auto verdict = oversized_.note("too large", sender);
        const std::string kind = localized(Family::titleKey).toStdString();
        if (verdict.logInFull) Log::oscVariableMessageDropped(kind, message.address, bytes, sender);
        if (verdict.repeats > 0) Log::oscVariableMessagesDroppedRepeated(kind, verdict.repeats, verdict.source);
        return;
    }
    std::set<std::int64_t> changed;
    {
        std::lock_guard lock(mutex_);
        for (auto& [variable, values] : addressVariableArguments_) {
            auto matched = Family::match(variable, message);
            if (!matched || *matched == values) continue;
            values = std::move(*matched);
            changed.insert(variable.id());
        }
    }
    updateWidgets(changed);
    if (std::string_view(message.address).starts_with(oscvariable::actionsRoot) && this->networkModel() &&
        actions_.oscActions)
        actions_.oscActions(message);
    // Last, so that a reader who sees it knows the message was handled whole.
    std::lock_guard lock(mutex_);
    lastMessage_ = message;
}

template <class Family>
void OSCVariableConnectionHandler<Family>::updateWidgets(const std::set<std::int64_t>& changed) {
    if (changed.empty() || !feeds_ || !this->networkModel()) return;
    OSCVariableTable table;
    {
        std::lock_guard lock(mutex_);
        table = tableById();
    }
    {
        std::lock_guard lock(*pendingMutex_);
        pending_->changed.insert(changed.begin(), changed.end());
        pending_->table = std::move(table);
        if (pending_->posted) return;
        pending_->posted = true;
    }
    feeds_->queue()->async([feeds = feeds_, connectionId = this->connectionId(), mutex = pendingMutex_,
                            pending = pending_] {
        std::set<std::int64_t> ids;
        OSCVariableTable values;
        {
            std::lock_guard lock(*mutex);
            ids.swap(pending->changed);
            values.swap(pending->table);
            pending->posted = false;
        }
        forEachFeed<WidgetFeed>(*feeds, connectionId, [&](const auto& handler) {
            const auto used = handler->referencedVariables();
            if (std::any_of(used.begin(), used.end(), [&](std::int64_t id) { return ids.contains(id); }))
                handler->update(values);
        });
    });
}

} // namespace kestrin
