#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/osc/OSCPacket.h"
#include "models/network/transport/UDPServer.h"

#include <asio/ip/udp.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace kestrin {

class DiGiCoOSCPeer;

// Called on the peer's queue.
class DiGiCoOSCPeerDelegate {
public:
    virtual ~DiGiCoOSCPeerDelegate() = default;
    virtual void peerDidReceive(DiGiCoOSCPeer& peer, std::span<const std::uint8_t> datagram,
                                const asio::ip::udp::endpoint& sender) = 0;
    virtual void peerDidClose(DiGiCoOSCPeer& peer, const std::optional<std::error_code>& error) = 0;
};

// OSC over UDP with one console: listens on the local port (on the named
// interface, else on every one), bound exclusively so that a port already
// taken fails to start, and sends to the remote host and port from a socket
// of its own. A host name is resolved off the queue, once per name; sends
// before it resolved fail.
//
// Threads: everything on the queue given at creation, where the delegate is
// called too.
class DiGiCoOSCPeer : public UDPServerDelegate, public std::enable_shared_from_this<DiGiCoOSCPeer> {
public:
    static std::shared_ptr<DiGiCoOSCPeer> make(std::optional<std::string> interfaceName, std::string remoteHost,
                                               std::uint16_t localPort, std::uint16_t remotePort,
                                               std::weak_ptr<DiGiCoOSCPeerDelegate> delegate,
                                               std::shared_ptr<SerialQueue> queue);
    ~DiGiCoOSCPeer() override;

    bool isRunning() const;
    const std::string& remoteHost() const { return remoteHost_; }
    std::uint16_t remotePort() const { return remotePort_; }
    const std::optional<std::string>& interface() const { return interface_; }
    std::uint16_t localPort() const { return localPort_; }
    // The port bound while running (the asked one, or the system's pick for 0).
    std::optional<std::uint16_t> boundPort() const { return server_->boundPort(); }

    void setRemoteHost(std::string host);
    void setRemotePort(std::uint16_t port) { remotePort_ = port; }

    // Throws std::system_error when the port cannot be bound.
    void start();
    void stop();
    // Throws std::system_error (or std::length_error) when it cannot be sent.
    void send(const OSCMessage& message);

    // UDPServerDelegate
    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override;

    DiGiCoOSCPeer(std::optional<std::string> interfaceName, std::string remoteHost, std::uint16_t localPort,
                  std::uint16_t remotePort, std::weak_ptr<DiGiCoOSCPeerDelegate> delegate,
                  std::shared_ptr<SerialQueue> queue);

private:
    void resolve();

    const std::optional<std::string> interface_;
    const std::uint16_t localPort_;
    std::string remoteHost_;
    std::uint16_t remotePort_;
    const std::weak_ptr<DiGiCoOSCPeerDelegate> delegate_;
    const std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<UDPServer> server_;
    std::optional<asio::ip::udp::socket> sender_;
    // The remote host's address once known.
    std::optional<asio::ip::address> remoteAddress_;
    std::string resolving_;
};

} // namespace kestrin
