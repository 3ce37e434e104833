#include "models/network/NetworkModel.h"

#include "foundation/MainQueue.h"
#include "foundation/QueueLabels.h"
#include "models/network/NetworkLog.h"

#include <QTimer>

#include <algorithm>
#include <map>

namespace kestrin {

NetworkModel::NetworkModel(QObject* parent)
    : QObject(parent), heartbeatQueue_(SerialQueue::make(heartbeatQueueLabel)),
      delegateQueue_(SerialQueue::make(delegateQueueLabel)),
      showHandlers_(*this, allConnectionKinds(), [this](ConnectionKind kind) { Q_EMIT handlersChanged(kind); }),
      actionsHandlers_(*this, {actionsConnectionKindVisitOrder.begin(), actionsConnectionKindVisitOrder.end()},
                       [this](ActionsConnectionKind kind) { Q_EMIT handlersChanged(kind); }) {}

NetworkModel::~NetworkModel() {
    running_.store(false);
    heartbeatQueue_->sync([this] {
        std::lock_guard lock(heartbeatMutex_);
        if (heartbeatTask_) heartbeatTask_->cancel();
    });
}

void NetworkModel::setEnvironment(Environment environment) {
    std::lock_guard lock(environmentMutex_);
    environment_ = std::move(environment);
}

NetworkModel::Environment NetworkModel::environment() const {
    std::lock_guard lock(environmentMutex_);
    return environment_;
}

void NetworkModel::setRunningService(std::type_index type, std::shared_ptr<NetworkService> service) {
    const auto same = std::find_if(runningServices_.begin(), runningServices_.end(),
                                   [&](const auto& entry) { return entry.first == type; });
    if (same != runningServices_.end()) {
        if (service) {
            same->second = std::move(service);
        } else {
            runningServices_.erase(same);
        }
    } else if (service) {
        runningServices_.emplace_back(type, std::move(service));
    }
}

void NetworkModel::startServices(NetworkService::Starts when) {
    // A copy: a service may provide another as it starts.
    const auto services = runningServices_;
    for (const auto& [type, service] : services)
        if (service->starts() == when) service->startWithNetwork(*this);
}

void NetworkModel::setDocument(ConnectionDocument* document) {
    document_ = document;
}

void NetworkModel::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged();
}

void NetworkModel::setInterfaces(std::vector<NetworkInterface> interfaces) {
    const bool same = interfaces == interfaces_;
    interfaces_ = std::move(interfaces);
    if (!same) Q_EMIT interfacesChanged();
}

void NetworkModel::setHandlers(ConnectionKind kind, Handlers handlers) {
    showHandlers_.setHandlers(kind, std::move(handlers));
}

void NetworkModel::setHandlers(ActionsConnectionKind kind, ActionsHandlers handlers) {
    actionsHandlers_.setHandlers(kind, std::move(handlers));
}

template <class F>
void NetworkModel::withHandlerSet(const std::shared_ptr<ConnectionBase>& connection, F&& f) {
    if (auto show = std::dynamic_pointer_cast<Connection>(connection)) {
        f(showHandlers_, show);
    } else if (auto source = std::dynamic_pointer_cast<ActionsConnection>(connection)) {
        f(actionsHandlers_, source);
    }
}

void NetworkModel::updateDiscoveredDevicesCount() {
    postToMain(this, [this] {
        std::int64_t count = 0;
        for (const auto& [type, service] : runningServices_) count += service->discoveredDevicesCount();
        if (count == discoveredDevicesCount_) return;
        discoveredDevicesCount_ = count;
        Q_EMIT discoveredDevicesCountChanged();
    });
}

std::shared_ptr<WorkItem> NetworkModel::heartbeatTask() const {
    std::lock_guard lock(heartbeatMutex_);
    return heartbeatTask_;
}

QUuid NetworkModel::componentIdentifier() const {
    if (auto f = environment().componentIdentifier) return f();
    return fallbackComponentIdentifier_;
}

std::string NetworkModel::deviceDisplayName(std::size_t maxBytes) const {
    return kestrin::deviceDisplayName(document_ ? document_->deviceName() : QString(), maxBytes);
}

HandlerContext NetworkModel::handlerContext(std::optional<std::size_t> deviceNameMaxBytes) const {
    HandlerContext context;
    context.deviceName = deviceDisplayName(deviceNameMaxBytes.value_or(0));
    context.componentIdentifier = componentIdentifier();
    if (document_) context.actionsId = document_->effectiveOSCActionsId();
    return context;
}

// Start and stop

void NetworkModel::scheduleStart(bool delayed) {
    if (!delayed) {
        start();
        return;
    }
    const auto token = startToken_;
    QTimer::singleShot(timing_.delayedStart, this, [this, token] {
        if (token == startToken_) start();
    });
}

void NetworkModel::start() {
    auto* document = document_.data();
    if (!document) return;
    const auto env = environment();

    // Before the handlers are made: a grandMA2 handler adds its MIDI input
    // as it is made, and would otherwise find the MIDI service not started.
    startServices(NetworkService::Starts::beforeHandlers);
    if (status_ == Status::uninitialized) {
        // A new document: its own connections are counted.
        allowedConnections_ = connectionsWithinLimits();
        // One added before this start already has its handler.
        for (const auto& element : document->connections())
            if (element.connection && mayRun(element.connection->id()) && !hasHandler(*element.connection))
                showHandlers_.add(element.connection);
        for (const auto& connection : document->actionsConnections()) actionsHandlers_.add(connection);
        if (env.makeSACNService) {
            sACNService_ = env.makeSACNService(document->sACNOutputConnection(), *this, componentIdentifier(),
                                               deviceDisplayName(SACNService::maxSourceNameBytes));
            Q_EMIT sACNServiceChanged();
        }
    }

    showHandlers_.startAll();
    actionsHandlers_.startAll();
    if (sACNService_) sACNService_->start();
    startServices(NetworkService::Starts::afterHandlers);
    running_.store(true);
    // The heartbeat queue never waits for the main thread, so this cannot deadlock.
    heartbeatQueue_->sync([this] { startHeartbeat(false); });
    setStatus(Status::initialized);
    Q_EMIT runningChanged();
}

void NetworkModel::stop(bool removeHandlers) {
    // A delayed start still pending belongs to the run this stop ends.
    ++startToken_;
    if (status_ == Status::initialized) {
        running_.store(false);
        ++runGeneration_;
        heartbeatQueue_->sync([this] {
            std::lock_guard lock(heartbeatMutex_);
            if (heartbeatTask_) heartbeatTask_->cancel();
        });
        if (removeHandlers) {
            showHandlers_.removeAll();
            actionsHandlers_.removeAll();
        } else {
            showHandlers_.stopAll();
            actionsHandlers_.stopAll();
        }
        if (sACNService_) {
            sACNService_->stopSource();
            auto service = sACNService_;
            service->heartbeatQueue()->sync([service] { service->cancelHeartbeat(); });
        }
        const auto services = runningServices_;
        for (const auto& [type, service] : services) service->stopWithNetwork();
    }
    Q_EMIT runningChanged();
}

// Factory

void NetworkModel::addHandler(const std::shared_ptr<ConnectionBase>& connection) {
    if (std::dynamic_pointer_cast<Connection>(connection)) {
        // The new connection counts where the document holds it.
        allowedConnections_ = connectionsWithinLimits();
        if (!mayRun(connection->id())) return;
    }
    withHandlerSet(connection, [](auto& set, const auto& typed) { set.add(typed); });
}

// Connection limits

std::set<QUuid> NetworkModel::connectionsWithinLimits() const {
    std::set<QUuid> allowed;
    if (!document_) return allowed;
    std::map<ConnectionKind, std::size_t> ofKind;
    for (const auto& element : document_->connections()) {
        if (!element.connection) continue;
        if (allowed.size() >= maxConnections) break;
        auto& count = ofKind[element.connection->kind()];
        if (count >= maxConnectionsOfKind) continue;
        ++count;
        allowed.insert(element.connection->id());
    }
    return allowed;
}

bool NetworkModel::hasHandler(const Connection& connection) const {
    for (const auto& handler : handlers(connection.kind())) {
        const auto held = handler->connection();
        if (held && held->id() == connection.id()) return true;
    }
    return false;
}

void NetworkModel::applyConnectionLimits() {
    allowedConnections_ = connectionsWithinLimits();
    if (!running_.load() || !document_) return;
    for (const auto& element : document_->connections()) {
        const auto& connection = element.connection;
        if (!connection) continue;
        const bool handled = hasHandler(*connection);
        if (mayRun(connection->id()) && !handled) {
            showHandlers_.add(connection);
            // Started, stopped or left as its settings say.
            showHandlers_.applySettings(*connection);
        } else if (!mayRun(connection->id()) && handled) {
            showHandlers_.remove(*connection);
        }
    }
}

void NetworkModel::removeHandler(const std::shared_ptr<ConnectionBase>& connection) {
    withHandlerSet(connection, [](auto& set, const auto& typed) { set.remove(*typed); });
}

// Settings

void NetworkModel::applyConnectionSettings(const std::shared_ptr<ConnectionBase>& connection) {
    withHandlerSet(connection, [](auto& set, const auto& typed) { set.applySettings(*typed); });
}

void NetworkModel::applySACNOutputSettings(SACNOutputConnection& connection) {
    if (!sACNService_) return;
    if (!connection.enabled()) connection.setStatus(ConnectionStatus::disabled());
    sACNService_->setInterface(connection);
    sACNService_->applySettings(connection);
    auto* held = sACNService_->connection();
    if (!held || (!held->enabled() && sACNService_->isTransmitting())) {
        sACNService_->stopSource();
        auto service = sACNService_;
        service->heartbeatQueue()->sync([service] { service->cancelHeartbeat(); });
    }
    held = sACNService_->connection();
    if (held && held->enabled() && !sACNService_->isTransmitting()) sACNService_->start();
}

void NetworkModel::applyDeviceName(const QString& name) {
    // The operator's text as it is, an empty one too: the application's title
    // stands in only where the service and the handlers are first made. What
    // a wire field cannot hold is cut where the packet is written.
    const std::string typed = name.toStdString();
    if (sACNService_) sACNService_->setSourceName(typed);
    for (auto kind : showHandlers_.kinds())
        for (const auto& handler : Handlers(handlers(kind))) handler->applyDeviceName(typed);
}

// Widgets and heartbeat

void NetworkModel::refreshWidgets(const std::set<QUuid>& connectionIds) {
    if (connectionIds.empty()) return;
    for (auto kind : showHandlers_.kinds()) {
        const auto& list = handlers(kind);
        if (list.empty()) continue;
        auto d = ConnectionHandlerFactory::descriptor(kind);
        if (!d) continue;
        for (const auto& handler : list) {
            auto connection = handler->connection();
            if (!connection || !connectionIds.count(connection->id())) continue;
            if (d->queue)
                d->queue->async([handler] { handler->refreshWidgets(); });
            else
                handler->refreshWidgets();
        }
    }
}

void NetworkModel::startHeartbeat(bool refreshInterfacesFirst) {
    if (refreshInterfacesFirst) {
        const auto generation = runGeneration_.load();
        refreshInterfaces([this, generation] {
            // A stop (or a stop and a new start) since this tick: the revival is not ours.
            if (generation == runGeneration_.load()) reviveHandlers();
        });
    }
    auto task = heartbeatQueue_->asyncAfter(timing_.heartbeat, [this] { startHeartbeat(true); });
    std::lock_guard lock(heartbeatMutex_);
    // One heartbeat chain at a time: a second start must not leave an earlier
    // chain running where no stop or destructor can reach it.
    if (heartbeatTask_) heartbeatTask_->cancel();
    heartbeatTask_ = std::move(task);
}

void NetworkModel::refreshInterfaces(std::function<void()> completion) {
    const auto env = environment();
    auto list = env.listInterfaces ? env.listInterfaces : std::function(hostInterfaceAddresses);
    auto prefixes = env.interfaceNamePrefixes;
    // Taken here, where the model is alive (the heartbeat queue is drained
    // before it goes): the listing may outlast it, and `this` is used only once
    // the post to the main thread found it alive.
    QPointer<NetworkModel> self(this);
    // Listing can be slow; it never runs on the main thread or the heartbeat queue.
    static const auto listingQueue = SerialQueue::named(QueueLabels::networkInterfaces);
    listingQueue->async([this, self, list = std::move(list), prefixes = std::move(prefixes),
                         completion = std::move(completion)]() mutable {
        std::vector<NetworkInterface> found;
        for (const auto& report : list())
            if (isSelectable(report, prefixes)) found.push_back(makeNetworkInterface(report));
        postToMain(self, [this, found = std::move(found), completion = std::move(completion)]() mutable {
            if (found != interfaces_) {
                setInterfaces(std::move(found));
                Log::interfacesDiscovered(interfaces_);
            }
            if (completion) completion();
        });
    });
}

void NetworkModel::reviveHandlers() {
    if (!running_.load()) return;
    showHandlers_.reviveAll();
    actionsHandlers_.reviveAll();
    if (sACNService_ && document_) {
        // A source transmits; asking whether it listens would restart a healthy output.
        auto* output = sACNService_->connection();
        if (output && output->enabled() && !sACNService_->isTransmitting()) sACNService_->start();
    }
}

} // namespace kestrin
