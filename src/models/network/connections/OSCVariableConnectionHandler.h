#pragma once

#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/osc/OSCAddressVariable.h"
#include "models/network/osc/OSCBundleCapableHandler.h"
#include "models/network/osc/OSCConnectionTransport.h"
#include "models/network/transport/OSCTCPDelegate.h"
#include "models/network/transport/UDPServer.h"
#include "models/network/connections/OSCVariableConnection.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrin {

// The live half of an OSC variable connection: one transport by method, a
// bundle processor and the received values of each address variable.
// Operations are called on the main thread; the transport calls back on the
// class queue, shared by every handler of the family.
template <class Family>
class OSCVariableConnectionHandler : public ConnectionHandlerOf<OSCVariableConnection<Family>>,
                                     public OSCBundleCapableHandler,
                                     public UDPServerDelegate,
                                     public OSCTCPDelegate,
                                     public std::enable_shared_from_this<OSCVariableConnectionHandler<Family>> {
public:
    using VariableConnection = OSCVariableConnection<Family>;
    using Arguments = typename Family::Arguments;
    using AddressVariableArguments = std::unordered_map<OSCAddressVariable, Arguments>;

    static constexpr const char* queueLabel = Family::queueLabel;
    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    // Idle: the transport for the method exists, nothing is bound or dialled.
    static std::shared_ptr<OSCVariableConnectionHandler> make(const std::shared_ptr<VariableConnection>& connection,
                                                              NetworkModel* model);

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    void refreshWidgets() override;
    void pushSettings(const Connection& edited) override;
    void revive() override;

    // On the class queue: the table again, every value empty.
    void setVariables(const std::vector<OSCAddressVariable>& variables);
    AddressVariableArguments addressVariableArguments() const;

    // The last message handled, lone or from a due bundle.
    std::optional<OSCMessage> lastMessage() const;

    OSCTCPClient* tcpClient() const;
    OSCTCPServer* tcpServer() const;
    UDPServer* udpServer() const;
    // Listening (servers) or connected (client).
    bool isTransportRunning() const;

    OSCBundleProcessor& bundleProcessor() override { return *bundleProcessor_; }

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override;
    void didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint& peer) override;
    void didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint& peer) override;
    void didConnect(const asio::ip::tcp::endpoint& peer) override;
    void didDisconnect(const asio::ip::tcp::endpoint& peer, const std::optional<std::error_code>& error) override;

    OSCVariableConnectionHandler(const std::shared_ptr<VariableConnection>& connection, NetworkModel* model);

protected:
    std::shared_ptr<SerialQueue> oscHandlerQueue() const override { return queue(); }
    void handleOSCMessage(const OSCMessage& message) override;

private:
    void buildTransport(const VariableConnection& connection);
    std::shared_ptr<OSCConnectionTransport> transport() const;
    void postStatus(const ConnectionStatus& status);
    static AddressVariableArguments emptyTable(const std::vector<OSCAddressVariable>& variables);

    std::unique_ptr<OSCBundleProcessor> bundleProcessor_;
    mutable std::mutex mutex_;
    std::shared_ptr<OSCConnectionTransport> transport_;
    AddressVariableArguments addressVariableArguments_;
    std::optional<OSCMessage> lastMessage_;
};

} // namespace kestrin
