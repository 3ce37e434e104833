#include "families/cuelight/model/CueLightConnectionHandler.h"

#include "families/cuelight/model/WidgetCueLightHandler.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkLog.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "models/network/connections/OSCVariableLog.h"
#include "models/network/cuefeed/CueFeedLog.h"

#include <algorithm>
#include <utility>

namespace kestrin {

namespace {

std::set<std::string> interfaceSet(const QString& interface) {
    if (interface.isEmpty()) return {};
    return {interface.toStdString()};
}

OSCTransportMethod transportMethod(CueLightConnection::Method method) {
    switch (method) {
    case CueLightConnection::Method::oscTcpClient: return OSCTransportMethod::tcpClient;
    case CueLightConnection::Method::oscTcpServer: return OSCTransportMethod::tcpServer;
    default: return OSCTransportMethod::udp;
    }
}

std::string kindTitle() { return localized("CONNECTION_CUELIGHT_TITLE").toStdString(); }

} // namespace

const std::shared_ptr<SerialQueue>& CueLightConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ConnectionKindDescriptor CueLightConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<CueLightConnection>(
        [](const std::shared_ptr<CueLightConnection>& connection, NetworkModel& model, const HandlerContext&) {
            return make(connection, &model, model.service<ConnectionWidgetFeeds>());
        });
    kind.queue = queue();
    return kind;
}

std::shared_ptr<CueLightConnectionHandler> CueLightConnectionHandler::make(
    const std::shared_ptr<CueLightConnection>& connection, NetworkModel* model,
    std::shared_ptr<ConnectionWidgetFeeds> feeds, std::uint16_t sacnPort) {
    auto handler = std::make_shared<CueLightConnectionHandler>(connection, model, std::move(feeds), sacnPort);
    handler->attachTransportHandler(handler);
    if (connection) {
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
        handler->interface_ = connection->interface();
        {
            std::lock_guard lock(handler->mutex_);
            handler->lights_ = cuelightlevels::table(connection->resolvedAddresses());
        }
        handler->buildForMethod(*connection);
    }
    return handler;
}

CueLightConnectionHandler::CueLightConnectionHandler(const std::shared_ptr<CueLightConnection>& connection,
                                                     NetworkModel* model, std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                     std::uint16_t sacnPort)
    : ConnectionHandlerOf<CueLightConnection>(connection, model),
      OSCTransportHandler(queue(), connection && connection->ignoreBundleTimeTags(), /*udpOnInterface=*/false),
      feeds_(std::move(feeds)), sacnPort_(sacnPort) {}

CueLightConnectionHandler::~CueLightConnectionHandler() {
    // A released receiver must not keep its socket and group membership.
    dropReceivers();
}

// ---- transports, main thread ----

OSCTransportSettings CueLightConnectionHandler::transportSettings(const CueLightConnection& connection) const {
    OSCTransportSettings settings;
    settings.method = transportMethod(connection.method());
    settings.port = connection.port();
    settings.streamFraming = connection.streamFraming();
    if (connection.method() == Method::oscTcpClient) settings.hostname = connection.hostname();
    if (connection.method() == Method::oscTcpServer) settings.interface = connection.interface();
    return settings;
}

std::shared_ptr<SACNReceiver> CueLightConnectionHandler::makeReceiver(std::uint16_t universe) const {
    return SACNReceiver::make(interfaceSet(interface_), universe, queue(), sacnPort_);
}

void CueLightConnectionHandler::dropReceivers() {
    Receivers previous;
    {
        std::lock_guard lock(mutex_);
        if (receivers_) previous = std::exchange(*receivers_, {});
        receivers_.reset();
    }
    for (const auto& [universe, receiver] : previous) receiver->stop();
}

void CueLightConnectionHandler::buildForMethod(const CueLightConnection& connection) {
    method_ = connection.method();
    if (CueLightConnection::isOSC(method_)) {
        dropReceivers();
        buildTransport(transportSettings(connection));
        return;
    }
    dropTransport();
    dropReceivers();
    Receivers table;
    // A universe outside 1 to 63999 makes no receiver and is left out.
    for (const auto universe : cuelightlevels::universes(connection.resolvedAddresses()))
        if (auto receiver = makeReceiver(universe)) table.emplace(universe, std::move(receiver));
    std::lock_guard lock(mutex_);
    receivers_ = std::move(table);
}

bool CueLightConnectionHandler::hasReceiverTable() const {
    std::lock_guard lock(mutex_);
    return receivers_.has_value();
}

std::set<std::uint16_t> CueLightConnectionHandler::receiverUniverses() const {
    std::lock_guard lock(mutex_);
    std::set<std::uint16_t> out;
    if (receivers_)
        for (const auto& entry : *receivers_) out.insert(entry.first);
    return out;
}

bool CueLightConnectionHandler::anyReceiverListening() const {
    std::lock_guard lock(mutex_);
    if (!receivers_) return false;
    return std::any_of(receivers_->begin(), receivers_->end(), [](const auto& e) { return e.second->isListening(); });
}

bool CueLightConnectionHandler::anyReceiverIdle() const {
    std::lock_guard lock(mutex_);
    return receivers_ && std::any_of(receivers_->begin(), receivers_->end(),
                                     [](const auto& e) { return !e.second->isListening(); });
}

bool CueLightConnectionHandler::isStopRequired() {
    const auto connection = typedConnection();
    if (!connection) return true;
    if (connection->enabled()) return false;
    if (connection->method() == Method::sACN) return method_ == Method::sACN && anyReceiverListening();
    return method_ == connection->method() && isTransportRunning();
}

bool CueLightConnectionHandler::isStartRequired() {
    const auto connection = typedConnection();
    if (!connection) return false;
    if (connection->method() != method_) return true;
    if (method_ == Method::sACN) {
        if (!hasReceiverTable()) return true;
        return connection->enabled() && anyReceiverIdle();
    }
    if (!transport()) return true;
    return connection->enabled() && !isTransportRunning();
}

bool CueLightConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    if (!connection || connection->method() == Method::sACN) return false;
    if (method_ != connection->method() || !transport()) return true;
    return transportDiffersFrom(transportSettings(*connection));
}

void CueLightConnectionHandler::restart() {
    const auto connection = typedConnection();
    if (!connection) return;
    connection->setUniversesReady({});
    setHasReceivedData(false);
    interface_ = connection->interface();
    // The transport is replaced, not stopped first: the one before says nothing.
    buildForMethod(*connection);
    start();
}

void CueLightConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    if (CueLightConnection::isOSC(method_)) {
        // Servers report listening once bound, the client once connected.
        startTransport();
        return;
    }
    Receivers table;
    {
        std::lock_guard lock(mutex_);
        if (!receivers_) return;
        table = *receivers_;
    }
    const std::weak_ptr<SACNReceiverDelegate> delegate = std::static_pointer_cast<SACNReceiverDelegate>(shared_from_this());
    auto ready = connection->universesReady();
    std::optional<QString> firstFailure;
    for (const auto& [universe, receiver] : table) {
        receiver->setDelegate(delegate);
        try {
            receiver->start();
            ready.insert(universe);
        } catch (const std::exception& error) {
            // Only the first failure of a start is told; the others still start.
            if (!firstFailure) firstFailure = QString::fromStdString(error.what());
        }
    }
    connection->setUniversesReady(std::move(ready));
    if (firstFailure) {
        const auto status = ConnectionStatus::disconnected(*firstFailure);
        if (connection->info().status() != status) {
            connection->info().setStatus(status);
            reportStatus(false, *firstFailure, true);
        }
    }
    if (anyReceiverListening()) {
        connection->info().setStatus(ConnectionStatus::listening());
        reportStatus(true, std::nullopt, true);
    }
}

void CueLightConnectionHandler::stop() {
    stopTransport();
    Receivers table;
    {
        std::lock_guard lock(mutex_);
        if (receivers_) table = *receivers_;
    }
    if (table.empty()) return;
    for (const auto& entry : table) entry.second->stop();
    if (const auto connection = typedConnection()) {
        auto ready = connection->universesReady();
        for (const auto& entry : table) ready.erase(entry.first);
        connection->setUniversesReady(std::move(ready));
    }
}

void CueLightConnectionHandler::pushSettings(const Connection& edited) {
    const auto connection = typedConnection();
    if (&edited != connection.get()) return;
    setInterface(connection->interface());
    setAddresses(connection->resolvedAddresses(), connection->method());
    applyBundleTimeTagSetting(*connection);
}

void CueLightConnectionHandler::revive() {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled() || connection->method() != method_) return;
    if (method_ == Method::sACN ? anyReceiverIdle() : !isTransportRunning()) start();
}

void CueLightConnectionHandler::setInterface(const QString& interface) {
    if (interface == interface_) return;
    interface_ = interface;
    Receivers table;
    {
        std::lock_guard lock(mutex_);
        if (receivers_) table = *receivers_;
    }
    for (const auto& entry : table) {
        try {
            entry.second->setInterfaces(interfaceSet(interface));
        } catch (const std::system_error& error) {
            Log::sacnInterfaceChangeFailed(error.code().message());
        } catch (const std::exception&) {
        }
    }
}

void CueLightConnectionHandler::setAddresses(const std::vector<std::optional<CueLightConnectionAddress>>& resolved,
                                             Method method) {
    const auto connection = typedConnection();
    const bool enabled = connection && connection->enabled();
    queue()->async([weak = weak_from_this(), resolved] {
        const auto self = weak.lock();
        if (!self) return;
        CueLightChanges changes;
        {
            std::lock_guard lock(self->mutex_);
            self->lights_ = cuelightlevels::rebuilt(self->lights_, resolved);
            changes = cuelightlevels::all(self->lights_);
        }
        self->deliver(changes, false);
    });
    if (method == Method::sACN) reconcileReceivers(cuelightlevels::universes(resolved), enabled);
}

void CueLightConnectionHandler::reconcileReceivers(const std::set<std::uint16_t>& wanted, bool enabled) {
    Receivers dropped;
    std::vector<std::pair<std::uint16_t, std::shared_ptr<SACNReceiver>>> added;
    {
        std::lock_guard lock(mutex_);
        if (!receivers_) return;
        for (auto it = receivers_->begin(); it != receivers_->end();) {
            if (wanted.contains(it->first)) {
                ++it;
                continue;
            }
            dropped.insert(*it);
            it = receivers_->erase(it);
        }
    }
    for (const auto universe : wanted) {
        {
            std::lock_guard lock(mutex_);
            if (receivers_->contains(universe)) continue;
        }
        if (auto receiver = makeReceiver(universe)) added.emplace_back(universe, std::move(receiver));
    }
    for (const auto& entry : dropped) entry.second->stop();
    const auto connection = typedConnection();
    auto ready = connection ? connection->universesReady() : std::set<std::uint16_t>{};
    // A universe no light uses any more is not ready either.
    for (const auto& entry : dropped) ready.erase(entry.first);
    const std::weak_ptr<SACNReceiverDelegate> delegate = std::static_pointer_cast<SACNReceiverDelegate>(shared_from_this());
    for (const auto& [universe, receiver] : added) {
        if (enabled) {
            receiver->setDelegate(delegate);
            try {
                receiver->start();
                ready.insert(universe);
            } catch (const std::exception&) {
            }
        }
        std::lock_guard lock(mutex_);
        receivers_->emplace(universe, receiver);
    }
    if (!connection) return;
    connection->setUniversesReady(std::move(ready));
    if (connection->info().status() != ConnectionStatus::listening() && anyReceiverListening()) {
        connection->info().setStatus(ConnectionStatus::listening());
        reportStatus(true, std::nullopt, true);
    }
}

// ---- levels, class queue ----

CueLightLights CueLightConnectionHandler::lights() const {
    std::lock_guard lock(mutex_);
    return lights_;
}

void CueLightConnectionHandler::refreshWidgets() {
    queue()->async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        CueLightChanges changes;
        {
            std::lock_guard lock(self->mutex_);
            changes = cuelightlevels::all(self->lights_);
        }
        self->deliver(changes, true);
    });
}

void CueLightConnectionHandler::handleOSCMessage(const OSCMessage& message) {
    const auto key = cuelightlevels::oscKey(message.address);
    if (!key) return;
    const auto level = cuelightlevels::oscLevel(message);
    if (!level) return;
    CueLightChanges changes;
    {
        std::lock_guard lock(mutex_);
        changes = cuelightlevels::applyOSC(lights_, *key, *level);
    }
    deliver(changes, false);
}

void CueLightConnectionHandler::receiverMergedData(SACNReceiver&, std::uint16_t universe, const sacn::Levels& levels) {
    CueLightChanges changes;
    {
        std::lock_guard lock(mutex_);
        changes = cuelightlevels::applyUniverse(lights_, universe, levels);
    }
    deliver(changes, false);
}

void CueLightConnectionHandler::deliver(const CueLightChanges& changes, bool redraw) const {
    if (changes.empty() || !feeds_ || !networkModel()) return;
    postToFeeds<WidgetCueLightHandler>(feeds_, connectionId(), [changes, redraw](const auto& widget) {
        const auto& shown = widget->lightIndexes();
        if (std::any_of(changes.begin(), changes.end(), [&](const auto& c) { return shown.contains(c.first); }))
            widget->update(changes, redraw);
    });
}

// ---- statuses, main thread ----

void CueLightConnectionHandler::receiverSocketClosed(SACNReceiver&, const std::optional<std::string>&,
                                                     const std::optional<std::error_code>& error) {
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    const std::weak_ptr<CueLightConnectionHandler> weak = weak_from_this();
    postToMain(weak, [weak, text] {
        if (const auto self = weak.lock()) self->receiverClosedOnMain(text);
    });
}

void CueLightConnectionHandler::receiverClosedOnMain(const std::optional<QString>& error) {
    // Stale while some receiver of the table still listens.
    if (method_ != Method::sACN || anyReceiverListening()) return;
    statusOnMain(ConnectionStatus::disconnected(error));
}

void CueLightConnectionHandler::postConnectionStatus(const ConnectionStatus& status) {
    const std::weak_ptr<CueLightConnectionHandler> weak = weak_from_this();
    postToMain(weak, [weak, status] {
        if (const auto self = weak.lock()) self->statusOnMain(status);
    });
}

void CueLightConnectionHandler::statusOnMain(const ConnectionStatus& status) {
    const auto connection = typedConnection();
    if (!connection) return;
    const bool same = connection->info().status() == status;
    const auto statusCase = status.statusCase();
    if (statusCase == ConnectionStatus::Case::connected || statusCase == ConnectionStatus::Case::listening) {
        // A client is reported only when it was not connected; every start of a server is.
        if (same && statusCase == ConnectionStatus::Case::connected) return;
        connection->info().setStatus(status);
        reportStatus(true, std::nullopt, true);
        return;
    }
    // A failure the status already carries is not reported again, nor one
    // of a socket before the transport that runs now.
    if (same || isTransportRunning()) return;
    if (!status.error()) {
        if (!connection->enabled()) return;
        connection->info().setStatus(status);
        reportStatus(false, std::nullopt, true);
        return;
    }
    if (connection->enabled()) connection->info().setStatus(status);
    reportStatus(false, status.error(), connection->enabled());
}

void CueLightConnectionHandler::reportStatus(bool success, const std::optional<QString>& error, bool post) {
    const auto connection = typedConnection();
    if (!connection) return;
    const std::string kind = kindTitle();
    const std::string host = connection->hostname().toStdString();
    const auto status = plainText(connection->info().status());
    const auto method = connection->method();
    if (success) {
        if (method == Method::oscTcpClient)
            Log::oscVariableConnectedTCP(kind, host, status, connection->id());
        else
            Log::udpListeningStarted(kind, status, connection->id());
    } else if (error) {
        Log::udpDisconnectedWithError(kind, error->toStdString(), status, host, connection->id());
    } else if (method == Method::sACN || method == Method::oscUdp) {
        Log::udpListeningStopped(kind, status, connection->id());
    } else {
        Log::oscVariableDisconnectedTCP(kind, host, status, connection->id());
    }
    if (!post || !networkModel()) return;
    const QString shown = connection->info().name();
    if (success)
        postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionConnected(shown));
    else if (error)
        postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                  Texts::eventMessageConnectionDisconnectedError(shown, *error));
    else
        postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionDisconnected(shown));
}

void CueLightConnectionHandler::reportTCPConnection(bool connected, const std::string& address) {
    const auto connection = typedConnection();
    if (!connection) return;
    Log::oscVariableClient(kindTitle(), address, connected, plainText(connection->info().status()),
                           connection->id());
    if (!networkModel()) return;
    const QString peer = QString::fromStdString(address);
    const QString name = connection->info().name();
    postEvent(AppEventSeverity::info, AppEventCategory::connection,
              connected ? Texts::eventMessageConnectionClientConnected(peer, name)
                        : Texts::eventMessageConnectionClientDisconnected(peer, name));
}

void CueLightConnectionHandler::clientDidConnect(const asio::ip::tcp::endpoint& peer) {
    const std::weak_ptr<CueLightConnectionHandler> weak = weak_from_this();
    postToMain(weak, [weak, host = peer.address().to_string()] {
        if (const auto self = weak.lock()) self->reportTCPConnection(true, host);
    });
}

void CueLightConnectionHandler::clientDidDisconnect(const asio::ip::tcp::endpoint& peer) {
    const std::weak_ptr<CueLightConnectionHandler> weak = weak_from_this();
    postToMain(weak, [weak, host = peer.address().to_string()] {
        if (const auto self = weak.lock()) self->reportTCPConnection(false, host);
    });
}

void CueLightConnectionHandler::clientConnectionsCoalesced(const std::string& sender, std::uint64_t connections) {
    const std::weak_ptr<CueLightConnectionHandler> weak = weak_from_this();
    postToMain(weak, [weak, sender, connections] {
        if (const auto self = weak.lock()) self->reportTCPConnections(sender, connections);
    });
}

void CueLightConnectionHandler::reportTCPConnections(const std::string& address, std::uint64_t connections) {
    const auto connection = typedConnection();
    if (!connection) return;
    const QString name = connection->info().name();
    Log::oscVariableClientsCoalesced(kindTitle(), address, connections, name.toStdString(), connection->id());
    if (!networkModel()) return;
    const auto count = static_cast<std::int64_t>(connections);
    postEvent(AppEventSeverity::info, AppEventCategory::connection,
              address.empty() ? Texts::eventMessageConnectionOtherClientsConnectionsCoalesced(name, count)
                              : Texts::eventMessageConnectionClientConnectionsCoalesced(
                                    name, QString::fromStdString(address), count));
}

} // namespace kestrin
