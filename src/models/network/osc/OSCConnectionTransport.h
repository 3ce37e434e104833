#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/transport/OSCStreamFraming.h"
#include "models/network/transport/OSCTCPClient.h"
#include "models/network/transport/OSCTCPDelegate.h"
#include "models/network/transport/OSCTCPServer.h"
#include "models/network/transport/UDPServer.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrin {

// How a connection that receives plain OSC reaches its peer.
enum class OSCTransportMethod { tcpClient, tcpServer, udp };

// The settings a transport is built from; a change of any of them needs a
// new transport.
struct OSCTransportSettings {
    OSCTransportMethod method = OSCTransportMethod::udp;
    QString interface; // TCP server (and UDP or the client when bound to it) only
    QString hostname;  // TCP client only
    std::int64_t port = 0;
    OSCStreamFraming streamFraming = OSCStreamFraming::plh; // TCP only

    // The fields the method reads, so an edit of an unused one restarts nothing.
    OSCTransportSettings relevant(bool udpOnInterface, bool tcpClientOnInterface = false) const;
    friend bool operator==(const OSCTransportSettings&, const OSCTransportSettings&) = default;
};

// Exactly one OSC transport of a connection, made for its method and idle
// until started: a TCP client, a TCP server or a UDP server, calling back on
// the handler class's queue. A port outside 0 to 65535 makes no transport;
// starting then fails with portOutOfRange.
//
// Threads: made on the main thread and never changed after; started on the
// handler class's queue. The state queries read the servers' and the
// client's atomics, and close only posts, so no caller waits on the queue.
class OSCConnectionTransport {
public:
    struct PortOutOfRange : std::runtime_error {
        PortOutOfRange() : std::runtime_error("port out of range") {}
    };

    // udpOnInterface: the UDP server binds to the interface's address, as the
    // TCP server does, instead of every interface. tcpClientOnInterface: the
    // client connects from the interface's address rather than the system's
    // choice.
    OSCConnectionTransport(const OSCTransportSettings& settings, std::shared_ptr<SerialQueue> queue,
                           std::weak_ptr<UDPServerDelegate> udpDelegate, std::weak_ptr<OSCTCPDelegate> tcpDelegate,
                           bool udpOnInterface, bool tcpClientOnInterface = false);
    OSCConnectionTransport(const OSCConnectionTransport&) = delete;
    OSCConnectionTransport& operator=(const OSCConnectionTransport&) = delete;

    const OSCTransportSettings& settings() const noexcept { return settings_; }
    // Whether the current settings need another transport than this one.
    bool differsFrom(const OSCTransportSettings& settings) const;

    OSCTCPClient* tcpClient() const noexcept { return tcpClient_.get(); }
    OSCTCPServer* tcpServer() const noexcept { return tcpServer_.get(); }
    UDPServer* udpServer() const noexcept { return udpServer_.get(); }

    // Servers bind and listen (std::system_error when they cannot); the client
    // begins connecting and returns at once. Does nothing while running. On
    // the handler class's queue.
    void start();
    // Closes whichever transport there is; never throws or waits.
    void close() noexcept;
    // Listening (servers) or connected (client).
    bool isRunning() const;
    bool isServer() const noexcept { return settings_.method != OSCTransportMethod::tcpClient; }
    // The port bound while listening.
    std::optional<std::uint16_t> boundPort() const;

private:
    OSCTransportSettings settings_;
    bool udpOnInterface_;
    bool tcpClientOnInterface_;
    std::unique_ptr<OSCTCPClient> tcpClient_;
    std::unique_ptr<OSCTCPServer> tcpServer_;
    std::shared_ptr<UDPServer> udpServer_;
};

} // namespace kestrin
