#include "models/network/NetworkModel.h"

#include "foundation/MainQueue.h"
#include "models/network/NetworkLog.h"
#include "models/network/services/EosDiscoveryService.h"
#include "models/network/services/MIDIService.h"
#include "models/network/services/QLabService.h"
#include "platform/ComputerName.h"

#include <QTimer>

#include <algorithm>

namespace kestrin {

namespace {

std::size_t index(ConnectionKind kind) { return static_cast<std::size_t>(rawValue(kind)); }
std::size_t index(ActionsConnectionKind kind) { return kind == ActionsConnectionKind::osc ? 0 : 1; }

template <class HandlerList>
bool sameIds(const HandlerList& a, const HandlerList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x && y && x->id() == y->id(); });
}

// The first handler whose connection is alive and has the id.
template <class HandlerList>
typename HandlerList::value_type findHandler(const HandlerList& handlers, const QUuid& connectionId) {
    for (const auto& handler : handlers) {
        auto connection = handler->connection();
        if (connection && connection->id() == connectionId) return handler;
    }
    return nullptr;
}

template <class Descriptor, class Handler>
void stopStep(const Descriptor& d, Handler& handler) {
    if (d.stop)
        d.stop(handler);
    else
        handler.stop();
}

template <class Descriptor, class Handler>
void restartStep(const Descriptor& d, Handler& handler) {
    if (d.restart)
        d.restart(handler);
    else
        handler.restart();
}

// The settings step shared by the show connections and the actions sources.
template <class Descriptor, class HandlerList, class ConnectionT>
void applySettingsStep(NetworkModel& model, const Descriptor& d, const HandlerList& handlers,
                       ConnectionT& connection) {
    if (d.accepts && !d.accepts(connection)) return;
    auto handler = findHandler(handlers, connection.id());
    if (!handler) return;
    if (d.applySettings) {
        d.applySettings(model, *handler, connection);
        return;
    }
    if (!connection.enabled()) connection.info().setStatus(ConnectionStatus::disabled());
    if (d.pushSettings) d.pushSettings(*handler, connection);
    const bool stopRequired = d.isStopRequired ? d.isStopRequired(*handler) : handler->isStopRequired();
    if (stopRequired) stopStep(d, *handler);
    if (handler->isRestartRequired() || handler->isStartRequired()) {
        restartStep(d, *handler);
    } else if (d.settingsApplied) {
        d.settingsApplied(*handler, connection);
    }
}

// Stops every handler of the connection, duplicates included, so none keeps
// a socket or an input after it leaves the model; then drops them at once.
template <class Descriptor, class HandlerList>
bool removeStep(const Descriptor& d, HandlerList& handlers, const QUuid& connectionId) {
    if (!findHandler(handlers, connectionId)) return false;
    HandlerList kept;
    HandlerList removed;
    for (const auto& handler : handlers) {
        auto connection = handler->connection();
        (connection && connection->id() == connectionId ? removed : kept).push_back(handler);
    }
    for (const auto& handler : removed) stopStep(d, *handler);
    handlers = std::move(kept);
    return true;
}

template <class Descriptor, class HandlerList>
void startStep(NetworkModel& model, const Descriptor& d, const HandlerList& handlers) {
    if (d.startAll) {
        d.startAll(model, handlers);
        return;
    }
    for (const auto& handler : handlers) handler->start();
}

template <class Descriptor, class HandlerList>
void reviveStep(NetworkModel& model, const Descriptor& d, const HandlerList& handlers) {
    if (d.reviveAll) {
        d.reviveAll(model, handlers);
        return;
    }
    if (!d.revive) return;
    for (const auto& handler : handlers) {
        auto connection = handler->connection();
        if (connection && connection->enabled()) d.revive(model, *handler, *connection);
    }
}


} // namespace

NetworkModel::NetworkModel(QObject* parent)
    : QObject(parent), heartbeatQueue_(SerialQueue::make(heartbeatQueueLabel)),
      delegateQueue_(SerialQueue::make(delegateQueueLabel)) {}

NetworkModel::~NetworkModel() {
    running_.store(false);
    heartbeatQueue_->sync([this] {
        std::lock_guard lock(heartbeatMutex_);
        if (heartbeatTask_) heartbeatTask_->cancel();
    });
    life_.reset();
}

void NetworkModel::setEnvironment(Environment environment) {
    std::lock_guard lock(environmentMutex_);
    environment_ = std::move(environment);
}

NetworkModel::Environment NetworkModel::environment() const {
    std::lock_guard lock(environmentMutex_);
    return environment_;
}

MIDIService* NetworkModel::midiService() const {
    std::lock_guard lock(environmentMutex_);
    return environment_.midiService.get();
}

QLabService* NetworkModel::qLabService() const {
    std::lock_guard lock(environmentMutex_);
    return environment_.qLabService.get();
}

void NetworkModel::setDocument(ConnectionDocument* document) {
    if (document_ == document) return;
    document_ = document;
    Q_EMIT documentChanged();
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

const NetworkModel::Handlers& NetworkModel::handlers(ConnectionKind kind) const { return handlers_[index(kind)]; }
NetworkModel::Handlers& NetworkModel::mutableHandlers(ConnectionKind kind) { return handlers_[index(kind)]; }

void NetworkModel::setHandlers(ConnectionKind kind, Handlers handlers) {
    auto& current = mutableHandlers(kind);
    const bool same = sameIds(current, handlers);
    current = std::move(handlers);
    if (!same) Q_EMIT handlersChanged(kind);
}

const NetworkModel::ActionsHandlers& NetworkModel::actionsHandlers(ActionsConnectionKind kind) const {
    return actionsHandlers_[index(kind)];
}
NetworkModel::ActionsHandlers& NetworkModel::mutableActionsHandlers(ActionsConnectionKind kind) {
    return actionsHandlers_[index(kind)];
}

void NetworkModel::setActionsHandlers(ActionsConnectionKind kind, ActionsHandlers handlers) {
    auto& current = mutableActionsHandlers(kind);
    const bool same = sameIds(current, handlers);
    current = std::move(handlers);
    if (!same) Q_EMIT actionsHandlersChanged(kind);
}

void NetworkModel::updateDiscoveredDevicesCount() {
    postToMain([this, life = std::weak_ptr<int>(life_)] {
        if (life.expired()) return;
        const auto env = environment();
        std::int64_t count = 0;
        if (env.eosDiscoveryService) count += env.eosDiscoveryService->discoveredConsolesCount();
        if (env.qLabService) count += env.qLabService->discoveredWorkspacesCount();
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

std::string NetworkModel::computerName() const {
    if (auto f = environment().computerName) return f();
    return ComputerName::system()->current();
}

std::string NetworkModel::deviceDisplayName(std::size_t maxBytes) const {
    return kestrin::deviceDisplayName(document_ ? document_->deviceName() : QString(), computerName(), maxBytes);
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

    if (status_ == Status::uninitialized) {
        for (const auto& element : document->connections()) addHandler(element.connection);
        for (const auto& connection : document->actionsConnections()) addActionsHandler(connection);
        if (env.makeSACNService) {
            sACNService_ = env.makeSACNService(document->sACNOutputConnection(), *this, componentIdentifier(),
                                               deviceDisplayName(SACNService::maxSourceNameBytes));
            Q_EMIT sACNServiceChanged();
        }
    }

    if (env.midiService) env.midiService->start();
    if (env.qLabService) {
        env.qLabService->setNetworkModel(this);
        env.qLabService->start();
    }
    for (auto kind : allConnectionKinds()) {
        if (auto d = ConnectionHandlerFactory::descriptor(kind)) startStep(*this, *d, Handlers(handlers(kind)));
    }
    for (auto kind : actionsConnectionKindVisitOrder) {
        if (auto d = ConnectionHandlerFactory::actionsDescriptor(kind))
            startStep(*this, *d, ActionsHandlers(actionsHandlers(kind)));
    }
    if (sACNService_) sACNService_->start();
    if (env.eosDiscoveryService) {
        env.eosDiscoveryService->setNetworkModel(this);
        env.eosDiscoveryService->start();
    }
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
            for (auto kind : allConnectionKinds()) {
                for (const auto& handler : Handlers(handlers(kind)))
                    if (auto connection = handler->connection()) removeHandler(connection);
            }
            for (auto kind : actionsConnectionKindVisitOrder) {
                for (const auto& handler : ActionsHandlers(actionsHandlers(kind)))
                    if (auto connection = handler->connection()) removeActionsHandler(connection);
            }
        } else {
            for (auto kind : allConnectionKinds()) {
                auto d = ConnectionHandlerFactory::descriptor(kind);
                if (!d) continue;
                for (const auto& handler : Handlers(handlers(kind))) stopStep(*d, *handler);
            }
            for (auto kind : actionsConnectionKindVisitOrder) {
                auto d = ConnectionHandlerFactory::actionsDescriptor(kind);
                if (!d) continue;
                for (const auto& handler : ActionsHandlers(actionsHandlers(kind))) stopStep(*d, *handler);
            }
        }
        const auto env = environment();
        if (env.midiService) {
            auto service = env.midiService;
            service->heartbeatQueue()->sync([service] { service->cancelHeartbeat(); });
        }
        if (sACNService_) {
            sACNService_->stopSource();
            auto service = sACNService_;
            service->heartbeatQueue()->sync([service] { service->cancelHeartbeat(); });
        }
        if (env.qLabService) {
            env.qLabService->setNetworkModel(nullptr);
            env.qLabService->stop();
        }
        if (env.eosDiscoveryService) {
            env.eosDiscoveryService->setNetworkModel(nullptr);
            env.eosDiscoveryService->stop();
        }
    }
    Q_EMIT runningChanged();
}

// Factory

void NetworkModel::addHandler(const std::shared_ptr<Connection>& connection) {
    if (!document_ || !connection) return;
    auto d = ConnectionHandlerFactory::descriptor(connection->kind());
    if (!d || !d->make) return;
    if (d->accepts && !d->accepts(*connection)) return;
    HandlerContext context;
    context.deviceName = deviceDisplayName(d->deviceNameMaxBytes.value_or(0));
    context.componentIdentifier = componentIdentifier();
    auto handler = d->make(connection, *this, context);
    if (!handler) return;
    mutableHandlers(connection->kind()).push_back(std::move(handler));
    Q_EMIT handlersChanged(connection->kind());
}

void NetworkModel::addActionsHandler(const std::shared_ptr<ActionsConnection>& connection) {
    if (!document_ || !connection) return;
    auto d = ConnectionHandlerFactory::actionsDescriptor(connection->kind());
    if (!d || !d->make) return;
    if (d->accepts && !d->accepts(*connection)) return;
    HandlerContext context;
    context.deviceName = deviceDisplayName(d->deviceNameMaxBytes.value_or(0));
    context.componentIdentifier = componentIdentifier();
    context.actionsId = document_->effectiveOSCActionsId();
    auto handler = d->make(connection, *this, context);
    if (!handler) return;
    mutableActionsHandlers(connection->kind()).push_back(std::move(handler));
    Q_EMIT actionsHandlersChanged(connection->kind());
}

void NetworkModel::removeHandler(const std::shared_ptr<Connection>& connection) {
    if (!connection) return;
    auto d = ConnectionHandlerFactory::descriptor(connection->kind());
    if (!d || (d->accepts && !d->accepts(*connection))) return;
    if (removeStep(*d, mutableHandlers(connection->kind()), connection->id())) Q_EMIT handlersChanged(connection->kind());
}

void NetworkModel::removeActionsHandler(const std::shared_ptr<ActionsConnection>& connection) {
    if (!connection) return;
    auto d = ConnectionHandlerFactory::actionsDescriptor(connection->kind());
    if (!d || (d->accepts && !d->accepts(*connection))) return;
    if (removeStep(*d, mutableActionsHandlers(connection->kind()), connection->id()))
        Q_EMIT actionsHandlersChanged(connection->kind());
}

// Settings

void NetworkModel::applyConnectionSettings(const std::shared_ptr<Connection>& connection) {
    if (!connection) return;
    auto d = ConnectionHandlerFactory::descriptor(connection->kind());
    if (!d) return;
    applySettingsStep(*this, *d, Handlers(handlers(connection->kind())), *connection);
}

void NetworkModel::applyActionsConnectionSettings(const std::shared_ptr<ActionsConnection>& connection) {
    if (!connection) return;
    auto d = ConnectionHandlerFactory::actionsDescriptor(connection->kind());
    if (!d) return;
    applySettingsStep(*this, *d, ActionsHandlers(actionsHandlers(connection->kind())), *connection);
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
    const std::string computer = computerName();
    if (sACNService_) sACNService_->setSourceName(kestrin::deviceDisplayName(name, computer, SACNService::maxSourceNameBytes));
    for (auto kind : allConnectionKinds()) {
        auto d = ConnectionHandlerFactory::descriptor(kind);
        if (!d || !d->applyDeviceName) continue;
        const std::string cut = kestrin::deviceDisplayName(name, computer, d->deviceNameMaxBytes.value_or(0));
        for (const auto& handler : Handlers(handlers(kind))) d->applyDeviceName(*handler, cut);
    }
}

// Widgets and heartbeat

void NetworkModel::refreshWidgets(const std::set<QUuid>& connectionIds) {
    if (connectionIds.empty()) return;
    for (auto kind : allConnectionKinds()) {
        const auto& list = handlers(kind);
        if (list.empty()) continue;
        auto d = ConnectionHandlerFactory::descriptor(kind);
        if (!d) continue;
        for (const auto& handler : list) {
            auto connection = handler->connection();
            if (!connection || !connectionIds.count(connection->id())) continue;
            if (d->refreshWidgets)
                d->refreshWidgets(handler);
            else if (d->queue)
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
    std::weak_ptr<int> life = life_;
    // Listing can be slow; it never runs on the main thread or the heartbeat queue.
    static const auto listingQueue = SerialQueue::named("app.kestrinhq.Kestrin.networkInterfaces");
    listingQueue->async([this, life, list = std::move(list), prefixes = std::move(prefixes),
                         completion = std::move(completion)]() mutable {
        std::vector<NetworkInterface> found;
        for (const auto& report : list())
            if (isSelectable(report, prefixes)) found.push_back(makeNetworkInterface(report));
        postToMain([this, life, found = std::move(found), completion = std::move(completion)]() mutable {
            if (life.expired()) return;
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
    for (auto kind : allConnectionKinds()) {
        if (handlers(kind).empty()) continue;
        if (auto d = ConnectionHandlerFactory::descriptor(kind)) reviveStep(*this, *d, Handlers(handlers(kind)));
    }
    for (auto kind : actionsConnectionKindVisitOrder) {
        if (actionsHandlers(kind).empty()) continue;
        if (auto d = ConnectionHandlerFactory::actionsDescriptor(kind))
            reviveStep(*this, *d, ActionsHandlers(actionsHandlers(kind)));
    }
    if (sACNService_ && document_) {
        // A source transmits; asking whether it listens would restart a healthy output.
        auto* output = sACNService_->connection();
        if (output && output->enabled() && !sACNService_->isTransmitting()) sACNService_->start();
    }
}

} // namespace kestrin
