#pragma once

#include "models/actions/ActionsConnectionHandler.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/DiscoveryService.h"
#include "models/network/UDPServer.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace kestrin {

// The live half of an OSC actions source. Its UDP server binds to the chosen
// interface's address only (this port starts and stops recordings and can
// shut the computer down), and the server is advertised on that interface
// only. Operations are called on the main thread; socket work runs on the
// class queue.
class OSCActionsConnectionHandler : public ActionsConnectionHandler,
                                    public UDPServerDelegate,
                                    public std::enable_shared_from_this<OSCActionsConnectionHandler> {
public:
    static constexpr const char* queueLabel = "app.kestrinhq.Kestrin.OSCActionsConnectionHandler";
    // Shared by every handler of the class; made on first use.
    static const std::shared_ptr<SerialQueue>& queue();
    // The family's entry in the kind registry.
    static ActionsKindDescriptor descriptor();

    // Idle: the transport for the method exists but nothing is bound or
    // published; the status reads initialized or disabled.
    static std::shared_ptr<OSCActionsConnectionHandler> make(const std::shared_ptr<OSCActionsConnection>& connection,
                                                            NetworkModel* model,
                                                            std::optional<std::int64_t> actionsId,
                                                            DiscoveryService::Environment discovery = {});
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

    std::optional<std::int64_t> actionsId() const { return actionsId_; }
    OSCActionsConnection::Method method() const { return built_.method; }
    UDPServer* udpServer() const { return udpServer_.get(); }
    DiscoveryService* discoveryService() const { return discoveryService_.get(); }
    bool isListening() const;

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override;

private:
    struct Built {
        OSCActionsConnection::Method method = OSCActionsConnection::Method::udp;
        QString interface;
        std::int64_t port = 0;
        friend bool operator==(const Built&, const Built&) = default;
    };

    OSCActionsConnectionHandler(const std::shared_ptr<OSCActionsConnection>& connection, NetworkModel* model,
                                std::optional<std::int64_t> actionsId, DiscoveryService::Environment discovery);
    void buildTransport(const OSCActionsConnection& connection);
    void postStatus(const ConnectionStatus& status);

    const QUuid id_;
    NetworkModel* const networkModel_;
    const std::weak_ptr<OSCActionsConnection> connection_;
    const QUuid connectionId_;
    std::atomic<bool> hasReceivedData_{false};
    std::shared_ptr<UDPServer> udpServer_;
    std::shared_ptr<DiscoveryService> discoveryService_;
    const std::optional<std::int64_t> actionsId_;
    const DiscoveryService::Environment discoveryEnvironment_;
    Built built_;
};

} // namespace kestrin
