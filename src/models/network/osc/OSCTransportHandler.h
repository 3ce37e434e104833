#pragma once

#include "foundation/LogRepeatFilter.h"
#include "foundation/SerialQueue.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/osc/OSCBundleCapableHandler.h"
#include "models/network/osc/OSCConnectionTransport.h"
#include "models/network/transport/OSCTCPDelegate.h"
#include "models/network/transport/TCPConnectionCoalescer.h"
#include "models/network/transport/UDPServer.h"

#include <exception>
#include <functional>
#include <cstdint>
#include <string>
#include <string_view>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

namespace kestrin {

// The live side every connection that receives plain OSC over one
// OSCConnectionTransport shares: it builds, starts and stops the transport,
// is its delegate, hands what decodes to the bundle processor, and posts the
// statuses all such families show (listening, connected, disconnected with
// the error, port out of range). A family adds its connection, its log lines
// and events through the hooks, and what it does with each message.
//
// Threads: the transport is built, replaced and closed from the main thread
// and held behind a mutex, since the class queue reads it too. It is started
// and calls back on the class queue, where the hooks run; nothing here waits
// on that queue. The client's connected flag lives on the queue.
class OSCTransportHandler : public OSCBundleCapableHandler, public UDPServerDelegate, public OSCTCPDelegate {
public:
    ~OSCTransportHandler() override = default;

    OSCTCPClient* tcpClient() const;
    OSCTCPServer* tcpServer() const;
    UDPServer* udpServer() const;
    // Listening (servers) or connected (client).
    bool isTransportRunning() const;

    OSCBundleProcessor& bundleProcessor() final { return *bundleProcessor_; }

    // The transport's callbacks, on the class queue.
    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) final;
    void didFinishBurst(UDPServer& server) final;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) final;
    void didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint& peer) final;
    void didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint& peer) final;
    void didConnect(const asio::ip::tcp::endpoint& peer) final;
    void didDisconnect(const asio::ip::tcp::endpoint& peer, const std::optional<std::error_code>& error) final;
    void didStopListening(OSCTCPServer& server, const std::optional<std::error_code>& error) final;

protected:
    // udpOnInterface: the UDP server binds to the interface's address, as the
    // TCP server does, instead of every interface. tcpClientOnInterface: the
    // TCP client connects from it.
    OSCTransportHandler(std::shared_ptr<SerialQueue> queue, bool ignoreBundleTimeTags, bool udpOnInterface,
                        bool tcpClientOnInterface = false);

    // Once the handler is owned, before its first transport: the bundle
    // processor and the transports call back through this reference.
    void attachTransportHandler(std::weak_ptr<OSCTransportHandler> self);

    // On the main thread. Replaces the transport with an idle one for the
    // settings and closes the one before; that one's close is not told.
    void buildTransport(const OSCTransportSettings& settings);
    // Whether the settings need another transport than the current one.
    bool transportDiffersFrom(const OSCTransportSettings& settings) const;
    // Starts the current transport on the class queue; returns at once. A
    // server shows listening once bound, the client follows its connection.
    void startTransport();
    // Closes the current transport; never waits. Its close is told.
    void stopTransport();
    // Releases the current transport, closed and untold (a method that needs none).
    void dropTransport();
    std::shared_ptr<OSCConnectionTransport> transport() const;

    std::shared_ptr<SerialQueue> oscHandlerQueue() const final { return queue_; }
    // On the class queue, while a lone message is handled: the address of
    // the peer it came from; empty for the messages of a held bundle.
    const std::string& currentSender() const noexcept { return currentSender_; }

    // How often repeated parse failures from one sender are summarised in the
    // log (LogRepeatFilter::defaultInterval unless changed). On the class queue.
    void setParseFailureSummaryInterval(LogRepeatFilter::Clock::duration interval);

    // The family's connection: sets the status there later on the main
    // thread, unless the connection is gone by then. Any thread.
    virtual void postConnectionStatus(const ConnectionStatus& status) = 0;

    // Hooks on the class queue, each called before the status the base posts
    // for the same event. They do nothing unless the family has its own part.
    // A server is bound (its port is the bound one).
    virtual void transportDidStartListening(const OSCConnectionTransport& transport) {}
    // The transport could not start, other than for a port out of range.
    virtual void transportDidFailToStart(const std::exception& error) {}
    // The datagrams of one wake-up of the UDP socket have all been handled.
    virtual void transportDidFinishBurst() {}
    // A server's socket (UDP, or the TCP server's listening one) closed on an error.
    virtual void transportDidClose(const std::error_code& error) {}
    // A client came to the server, or left it. A sender that connects
    // faster than a few times a second is told here only for its first
    // connections; the rest come as clientConnectionsCoalesced.
    virtual void clientDidConnect(const asio::ip::tcp::endpoint& peer) {}
    virtual void clientDidDisconnect(const asio::ip::tcp::endpoint& peer) {}
    // Connections from one sender in the last second that clientDidConnect
    // did not hear of; an empty sender stands for the addresses beyond the
    // coalescer's table.
    virtual void clientConnectionsCoalesced(const std::string& sender, std::uint64_t connections) {}
    // The client reached its server, or lost or could not reach it; called
    // after the disconnected status is posted. wasConnected tells a lost
    // connection from a failed attempt.
    virtual void didConnectToServer(const OSCConnectionTransport& transport) {}
    virtual void didDisconnectFromServer(const OSCConnectionTransport& transport,
                                         const std::optional<std::error_code>& error, bool wasConnected) {}

    // A received packet that did not decode, on the class queue (data that
    // is no OSC at all is dropped before). Whether its text is logged at all,
    // asked before the rate limits apply; by default when it differs from the
    // last failure told, which it then becomes.
    virtual bool parseFailureIsNews(const std::string& detail);
    // The lines for it and for the repeats summarised; by default the shared
    // OSC category's.
    virtual void logParseFailed(std::string_view detail);
    virtual void logParseFailuresRepeated(std::uint64_t count, std::string_view kind, std::string_view source);

private:
    const std::shared_ptr<SerialQueue> queue_;
    const bool udpOnInterface_;
    const bool tcpClientOnInterface_;
    const std::unique_ptr<OSCBundleProcessor> bundleProcessor_;
    std::weak_ptr<OSCTransportHandler> self_; // set once, before any transport
    mutable std::mutex transportMutex_;
    std::shared_ptr<OSCConnectionTransport> transport_;
    // On the class queue.
    bool clientConnected_ = false;
    LogRepeatFilter parseFailures_;
    std::optional<std::string> lastParseFailure_;
    std::string currentSender_;
    TCPConnectionCoalescer clientConnections_;
    bool clientSummariesScheduled_ = false;
    std::uint64_t clientSummariesGeneration_ = 0; // a stop ends the summaries scheduled before it

    void serverStopped(const std::optional<std::error_code>& error);
    // On the class queue after a close: the summaries still held back.
    void transportClosed();
    void scheduleClientSummaries();
    void tellClientSummaries(std::vector<TCPConnectionCoalescer::Summary> summaries);
    void parseFailed(OSCParseError::Kind kind, const std::string& detail, const std::string& source);
};

} // namespace kestrin
