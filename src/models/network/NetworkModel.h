#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/ConnectionDocument.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionHandlerSet.h"
#include "models/network/discovery/DiscoveryService.h"
#include "models/network/NetworkInterface.h"
#include "models/network/services/NetworkService.h"
#include "models/network/services/SACNService.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <typeindex>
#include <unordered_map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrin {

// Owns the handler of every connection and actions source of the settings
// document, in one handler set for the show connections and one for the
// actions sources: creates them through the kind registry, starts and stops
// them with the application, applies edited settings, revives dead transports
// on its heartbeat and refreshes widgets. It never names a connection family.
//
// Everything here runs on the main thread unless stated otherwise; handler
// queues post their status there. The heartbeat lives on its own queue.
class NetworkModel : public QObject {
    Q_OBJECT

public:
    enum class Status { uninitialized, initialized };

    using ShowHandlerSet = ConnectionHandlerSet<ConnectionKind, Connection, ConnectionHandler>;
    using ActionsHandlerSet = ConnectionHandlerSet<ActionsConnectionKind, ActionsConnection, ActionsConnectionHandler>;
    using Handlers = ShowHandlerSet::Handlers;
    using ActionsHandlers = ActionsHandlerSet::Handlers;

    static constexpr const char* heartbeatQueueLabel = QueueLabels::networkHeartbeat;
    static constexpr const char* delegateQueueLabel = QueueLabels::networkDelegate;

    // The waits; tests shorten them.
    struct Timing {
        std::chrono::milliseconds delayedStart{5000};
        std::chrono::milliseconds heartbeat{5000};
    };

    // What the model uses of its surroundings; empty members take the
    // system's. The families' services come through provide<T>.
    struct Environment {
        std::function<std::vector<InterfaceAddressReport>()> listInterfaces;
        std::vector<std::string> interfaceNamePrefixes = defaultInterfaceNamePrefixes();
        std::function<QUuid()> componentIdentifier;
        SACNServiceFactory makeSACNService;
        // For the advertisements of the OSC actions servers.
        DiscoveryService::Environment discovery;
    };

    explicit NetworkModel(QObject* parent = nullptr);
    // Ends the heartbeat; handlers close their transports as they go.
    ~NetworkModel() override;

    // Before the first start.
    void setEnvironment(Environment environment);
    Environment environment() const;
    void setTiming(Timing timing) { timing_ = timing; }
    Timing timing() const { return timing_; }

    // The settings document whose connections the model serves; nothing
    // starts without one. The document outlives the model's handlers.
    ConnectionDocument* document() const { return document_.data(); }
    void setDocument(ConnectionDocument* document);

    // Objects the coordinator hands to the families' handlers, by type (the
    // actions processors, for one); none when not provided. A second one of
    // the same type replaces the first. One that is a NetworkService also runs
    // with the model (started with each run, stopped at each stop, its found
    // devices counted), in the order provided. Main thread, before the start
    // that should use it.
    template <class T>
    void provide(std::shared_ptr<T> service) {
        const std::type_index type(typeid(T));
        std::shared_ptr<NetworkService> running;
        if constexpr (std::is_base_of_v<NetworkService, T>) running = service;
        setRunningService(type, std::move(running));
        services_[type] = std::move(service);
    }
    template <class T>
    std::shared_ptr<T> service() const {
        const auto found = services_.find(std::type_index(typeid(T)));
        return found == services_.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }

    Status status() const { return status_; }
    void setStatus(Status status);

    const std::vector<NetworkInterface>& interfaces() const { return interfaces_; }
    // Stored silently when equal element by element (name, address, family).
    void setInterfaces(std::vector<NetworkInterface> interfaces);

    // The live handlers of one kind, in creation order.
    const Handlers& handlers(ConnectionKind kind) const { return showHandlers_.handlers(kind); }
    const ActionsHandlers& handlers(ActionsConnectionKind kind) const { return actionsHandlers_.handlers(kind); }
    // Stored silently when the same handler ids stand in the same order.
    void setHandlers(ConnectionKind kind, Handlers handlers);
    void setHandlers(ActionsConnectionKind kind, ActionsHandlers handlers);

    std::int64_t discoveredDevicesCount() const { return discoveredDevicesCount_; }
    // Any thread: recomputed on the main thread.
    void updateDiscoveredDevicesCount();

    SACNService* sACNService() const { return sACNService_.get(); }

    const std::shared_ptr<SerialQueue>& heartbeatQueue() const { return heartbeatQueue_; }
    const std::shared_ptr<SerialQueue>& delegateQueue() const { return delegateQueue_; }
    // The pending heartbeat (a cancelled one stays stored); any thread.
    std::shared_ptr<WorkItem> heartbeatTask() const;
    // Between the end of a start and the next stop.
    bool isRunning() const { return running_.load(); }

    // Now, or after the delayed-start wait; a stop in between cancels it.
    void scheduleStart(bool delayed);
    void start();
    void stop(bool removeHandlers);

    // ---- Connection limits ----
    // At most this many show connections run, and this many of one kind,
    // counted in document order; the later ones get no handler.
    static constexpr std::size_t maxConnections = 100;
    static constexpr std::size_t maxConnectionsOfKind = 10;
    // Marks which of the document's show connections may run. While the
    // model runs, a connection that may run now and has no handler gets one
    // (started as its settings say), and one that may no longer run loses its
    // handler.
    void applyConnectionLimits();
    // As last marked.
    bool mayRun(const QUuid& connectionId) const { return allowedConnections_.count(connectionId) != 0; }
    // ---- End of connection limits ----

    // Each takes a show connection or an actions source; a show connection
    // beyond the limits gets no handler.
    void addHandler(const std::shared_ptr<ConnectionBase>& connection);
    // Stops every handler of the connection (duplicates too) and drops them.
    void removeHandler(const std::shared_ptr<ConnectionBase>& connection);
    void applyConnectionSettings(const std::shared_ptr<ConnectionBase>& connection);
    void applySACNOutputSettings(SACNOutputConnection& connection);
    // The typed name, or the computer's when empty, to the sACN source and
    // every family that carries it, each cut to its field.
    void applyDeviceName(const QString& name);

    // One work item per matching handler on its kind's queue.
    void refreshWidgets(const std::set<QUuid>& connectionIds);

    // Heartbeat queue only.
    void startHeartbeat(bool refreshInterfacesFirst);
    // Any thread; lists the interfaces off the main thread, publishes them on
    // it, then runs the completion there.
    void refreshInterfaces(std::function<void()> completion = {});
    // Restarts the transports of enabled connections that are down; does
    // nothing once the model has stopped.
    void reviveHandlers();

    // The device's display name for a field of maxBytes (0: uncut).
    std::string deviceDisplayName(std::size_t maxBytes = 0) const;
    // What a new handler of a kind with that name field is made with.
    HandlerContext handlerContext(std::optional<std::size_t> deviceNameMaxBytes) const;

Q_SIGNALS:
    // isRunning() changed: after a start completed, and at a stop.
    void runningChanged();
    void statusChanged();
    void interfacesChanged();
    // The handler list of a kind changed.
    void handlersChanged(kestrin::ConnectionKind kind);
    void handlersChanged(kestrin::ActionsConnectionKind kind);
    void discoveredDevicesCountChanged();
    void sACNServiceChanged();

private:
    // Runs f with the handler set of the object's class and the object as
    // that class; nothing for an object of neither.
    template <class F>
    void withHandlerSet(const std::shared_ptr<ConnectionBase>& connection, F&& f);
    QUuid componentIdentifier() const;
    // The document's show connections that may run, counted in document order.
    std::set<QUuid> connectionsWithinLimits() const;
    bool hasHandler(const Connection& connection) const;
    // Replaces the running service provided as that type, or drops it (none).
    void setRunningService(std::type_index type, std::shared_ptr<NetworkService> service);
    void startServices(NetworkService::Starts when);

    QPointer<ConnectionDocument> document_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    // The provided services that run with the model, in the order provided.
    std::vector<std::pair<std::type_index, std::shared_ptr<NetworkService>>> runningServices_;
    std::shared_ptr<SerialQueue> heartbeatQueue_;
    std::shared_ptr<SerialQueue> delegateQueue_;
    mutable std::mutex heartbeatMutex_;
    std::shared_ptr<WorkItem> heartbeatTask_;
    std::vector<NetworkInterface> interfaces_;
    Status status_ = Status::uninitialized;
    ShowHandlerSet showHandlers_;
    ActionsHandlerSet actionsHandlers_;
    std::set<QUuid> allowedConnections_;
    std::int64_t discoveredDevicesCount_ = 0;
    std::shared_ptr<SACNService> sACNService_;

    mutable std::mutex environmentMutex_;
    Environment environment_;
    Timing timing_;
    QUuid fallbackComponentIdentifier_ = QUuid::createUuid();

    // A delayed start runs only while no stop came after it was scheduled.
    std::uint64_t startToken_ = 0;
    // Counts stops; a heartbeat tick's revival belongs to the run it started in.
    std::atomic<std::uint64_t> runGeneration_{0};
    std::atomic<bool> running_{false};
};

} // namespace kestrin
