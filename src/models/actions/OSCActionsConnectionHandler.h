#pragma once

#include "models/network/ActionsConnectionHandler.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/discovery/DiscoveryService.h"
#include "models/network/osc/OSCBundleCapableHandler.h"
#include "models/network/osc/OSCConnectionTransport.h"
#include "models/network/transport/OSCTCPDelegate.h"
#include "models/network/transport/UDPServer.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

// The live half of an OSC actions source: one transport by method (UDP
// server, TCP server or TCP client), a bundle processor, and for the servers
// a service advertisement. Its servers bind to the chosen interface's address
// only, UDP included (this port starts and stops recordings and can shut the
// computer down), and are advertised on that interface only. Operations are
// called on the main thread; socket work and callbacks run on the class queue.
class OSCActionsConnectionHandler : public ActionsConnectionHandler,
                                    public OSCBundleCapableHandler,
                                    public UDPServerDelegate,
                                    public OSCTCPDelegate,
                                    public std::enable_shared_from_this<OSCActionsConnectionHandler> {
public:
    static constexpr const char* queueLabel = "app.kestrinhq.Kestrin.OSCActionsConnectionHandler";
    // A repeat of the same address within this time is dropped.
    static constexpr std::chrono::milliseconds repeatInterval{100};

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

    std::optional<std::int64_t> actionsId() const { return actionsId_; }
    OSCActionsConnection::Method method() const;
    OSCTCPClient* tcpClient() const;
    OSCTCPServer* tcpServer() const;
    UDPServer* udpServer() const;
    DiscoveryService* discoveryService() const { return discoveryService_.get(); }
    // Listening (servers) or connected (client).
    bool isListening() const;

    OSCBundleProcessor& bundleProcessor() override { return *bundleProcessor_; }

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override;
    void didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint& peer) override;
    void didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint& peer) override;
    void didConnect(const asio::ip::tcp::endpoint& peer) override;
    void didDisconnect(const asio::ip::tcp::endpoint& peer, const std::optional<std::error_code>& error) override;

protected:
    std::shared_ptr<SerialQueue> oscHandlerQueue() const override { return queue(); }
    void handleOSCMessage(const OSCMessage& message) override;

private:
    struct LastMessage {
        std::string addressPattern;
        std::chrono::steady_clock::time_point received;
    };

    OSCActionsConnectionHandler(const std::shared_ptr<OSCActionsConnection>& connection, NetworkModel* model,
                                std::optional<std::int64_t> actionsId, DiscoveryService::Environment discovery,
                                OSCActionsProcessor::Sink sink);
    void buildTransport(const OSCActionsConnection& connection);
    std::shared_ptr<OSCConnectionTransport> transport() const;
    void postStatus(const ConnectionStatus& status);
    std::string connectionName() const;

    const QUuid id_;
    NetworkModel* const networkModel_;
    const std::weak_ptr<OSCActionsConnection> connection_;
    const QUuid connectionId_;
    std::atomic<bool> hasReceivedData_{false};
    // Replaced on the main thread by a restart while the queue may read it.
    mutable std::mutex transportMutex_;
    std::shared_ptr<OSCConnectionTransport> transport_;
    std::string startedName_; // the name at the last start, for log lines
    std::shared_ptr<DiscoveryService> discoveryService_;
    const std::optional<std::int64_t> actionsId_;
    std::unique_ptr<OSCBundleProcessor> bundleProcessor_;
    // On the class queue.
    std::optional<LastMessage> lastMessage_;
    bool clientConnected_ = false;
    const DiscoveryService::Environment discoveryEnvironment_;
    const OSCActionsProcessor::Sink sink_;
};

} // namespace kestrin
