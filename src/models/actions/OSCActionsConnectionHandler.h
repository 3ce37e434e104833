#pragma once

#include "foundation/LogRepeatFilter.h"
#include "foundation/QueueLabels.h"
#include "models/actions/ActionsLog.h"
#include "models/network/ActionsConnectionHandler.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/discovery/DiscoveryService.h"
#include "models/network/osc/OSCTransportHandler.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The live half of an OSC actions source: one transport by method (UDP
// server, TCP server or TCP client) with a bundle processor, from the shared
// OSC transport base, and for the servers a service advertisement. Its
// servers bind to the chosen interface's address only, UDP included (this
// port starts and stops recordings and can shut the computer down), and are
// advertised on that interface only; what is its own are the advertisement
// and the log lines and events. Every message under the root goes to the
// sink: repeats are the processor's to judge, over every source at once.
//
// Threads: operations are called on the main thread, which owns the
// advertisement service; socket work and callbacks run on the class queue. What a start captured for the queue (the name and the
// advertisement) sits behind a mutex.
class OSCActionsConnectionHandler : public ActionsConnectionHandler,
                                    public OSCTransportHandler,
                                    public std::enable_shared_from_this<OSCActionsConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::oscActionsConnectionHandler;
    // Shared by every handler of the class; made on first use.
    static const std::shared_ptr<SerialQueue>& queue();
    // The family's entry in the kind registry.
    static ActionsKindDescriptor descriptor();

    // Idle: the transport for the method exists but nothing is bound or
    // published; the status reads initialized or disabled. Received messages
    // go to the sink (the network model's actions processor when none is given).
    static std::shared_ptr<OSCActionsConnectionHandler> make(const std::shared_ptr<OSCActionsConnection>& connection,
                                                            NetworkModel* model,
                                                            std::optional<std::int64_t> actionsId,
                                                            DiscoveryService::Environment discovery = {},
                                                            OSCActionsProcessor::Sink sink = {});
    ~OSCActionsConnectionHandler() override;

    QUuid id() const override { return id_; }
    NetworkModel* networkModel() const override { return networkModel_; }
    std::shared_ptr<ActionsConnection> connection() const override { return connection_.lock(); }
    QUuid connectionId() const override { return connectionId_; }
    // Never noted by this handler: false, as the last restart left it.
    bool hasReceivedData() const { return hasReceivedData_.load(); }

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    void pushSettings(const ActionsConnection& edited) override;
    void settingsApplied(const ActionsConnection& edited) override;
    void revive() override;

    std::optional<std::int64_t> actionsId() const;
    // The actions id filter changed: the next start announces it, and a
    // published advertisement announcing another id is published again.
    void setActionsId(std::optional<std::int64_t> actionsId);
    OSCActionsConnection::Method method() const;
    DiscoveryService* discoveryService() const { return discoveryService_.get(); }
    // Listening (servers) or connected (client).
    bool isListening() const { return isTransportRunning(); }

    void handleBundleMessages(std::vector<OSCMessage> messages) override;

protected:
    void handleOSCMessage(const OSCMessage& message) override;
    void handleOSCMessageView(const OSCMessageView& message) override;
    void postConnectionStatus(const ConnectionStatus& status) override;
    void transportDidStartListening(const OSCConnectionTransport& transport) override;
    void transportDidFinishBurst() override;
    void clientDidConnect(const asio::ip::tcp::endpoint& peer) override;
    void clientDidDisconnect(const asio::ip::tcp::endpoint& peer) override;
    void clientConnectionsCoalesced(const std::string& sender, std::uint64_t connections) override;
    void didConnectToServer(const OSCConnectionTransport& transport) override;
    // What the source cannot read is dropped without a line.
    bool parseFailureIsNews(const std::string&) override { return false; }

private:
    // Read at the last start on the main thread, for the class queue.
    struct Started {
        std::string name; // for log lines
        std::string interfaceName;
        std::shared_ptr<DiscoveryService> discovery;
    };

    OSCActionsConnectionHandler(const std::shared_ptr<OSCActionsConnection>& connection, NetworkModel* model,
                                std::optional<std::int64_t> actionsId, DiscoveryService::Environment discovery,
                                OSCActionsProcessor::Sink sink);
    void buildTransport(const OSCActionsConnection& connection);
    Started started() const;
    void finishBurst();
    // The transport a down status came from, as it was on the class queue.
    struct Lost {
        bool client = false;
        std::string host;
    };
    // Main thread.
    void statusOnMain(const ConnectionStatus& status, const Lost& lost);
    std::string connectionName() const;

    // Class queue: a client that reconnects in a loop gets one line (and
    // event) per address and interval, then a summary.
    LogRepeatFilter clientLines_;

    const QUuid id_;
    NetworkModel* const networkModel_;
    const std::weak_ptr<OSCActionsConnection> connection_;
    const QUuid connectionId_;
    std::atomic<bool> hasReceivedData_{false};
    mutable std::mutex startedMutex_;
    Started started_;
    std::shared_ptr<DiscoveryService> discoveryService_;
    // Behind startedMutex_: written on the main thread, read at a start on the class queue.
    std::optional<std::int64_t> actionsId_;
    // The lone datagram messages of the current burst, handed to the sink in
    // one burst at its end: the processor's queue then takes them in one turn
    // instead of being woken for each.
    std::vector<OSCMessage> burst_;
    const DiscoveryService::Environment discoveryEnvironment_;
    const OSCActionsProcessor::Sink sink_;
    // Shared with the processor's origin; written on the main thread.
    std::shared_ptr<std::atomic<bool>> systemCommandsEnabled_;
};

} // namespace kestrin
